#include "ui/design/SharedDialogMemory.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QUrl>
#include <QVariant>

#include <vector>

namespace {

// Qt's own names: its dialogs keep their memory in the group of this file.
const char *const memoryFile = "QtProject";
const char *const memoryGroup = "FileDialog";
// The sidebar's places and the recent folders, each a list of URLs.
const char *const placeLists[] = {"shortcuts", "history"};

// The place an entry names, as Qt's dialog looks at it; nothing for an entry it never looks at (another
// scheme, or the computer itself).
QString placeOf(const QString &entry)
{
    const QUrl url(entry);
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

// A list of the memory, as the file held it while a chooser was made that did not see all of it.
struct WithheldEntries {
    const char *key = nullptr;
    QVariant stored {};
    QStringList entries {};
    QSet<QString> withheld {};
};

// What the chooser saved, with each withheld entry back after the entry it followed.
QStringList withEntriesBack(const WithheldEntries &list, QStringList saved)
{
    qsizetype at = 0;
    for (const QString &entry : list.entries) {
        if (const qsizetype found = saved.indexOf(entry); found >= 0)
            at = found + 1;
        else if (list.withheld.contains(entry))
            saved.insert(at++, entry);
    }
    return saved;
}

void putBack(const std::vector<WithheldEntries> &lists)
{
    QSettings memory(QSettings::UserScope, QString::fromLatin1(memoryFile));
    memory.beginGroup(memoryGroup);
    for (const WithheldEntries &list : lists) {
        const QStringList saved = memory.value(list.key).toStringList();
        const QStringList restored = withEntriesBack(list, saved);
        if (restored != saved)
            memory.setValue(list.key, restored);
    }
}

} // namespace

QStringList SharedDialogMemory::places()
{
    QSettings memory(QSettings::UserScope, QString::fromLatin1(memoryFile));
    memory.beginGroup(memoryGroup);
    QStringList found;
    for (const char *key : placeLists) {
        for (const QString &entry : memory.value(key).toStringList()) {
            const QString place = placeOf(entry);
            if (!place.isEmpty() && !found.contains(place))
                found.append(place);
        }
    }
    return found;
}

QFileDialog *SharedDialogMemory::makeSeeing(const QSet<QString> &answered, const std::function<QFileDialog *()> &make)
{
    // Settings objects of one process on one file see each other's changes at once, so Qt's dialog reads the
    // lists set here. Each object it makes also writes them, as a settings object syncs when made: the whole
    // lists go back, and into the file, as soon as the dialog is made, with no event loop run meanwhile.
    QSettings memory(QSettings::UserScope, QString::fromLatin1(memoryFile));
    memory.beginGroup(memoryGroup);
    std::vector<WithheldEntries> lists;
    for (const char *key : placeLists) {
        WithheldEntries list{.key = key, .stored = memory.value(key)};
        list.entries = list.stored.toStringList();
        QStringList seen;
        for (const QString &entry : std::as_const(list.entries)) {
            const QString place = placeOf(entry);
            if (place.isEmpty() || answered.contains(place))
                seen.append(entry);
            else
                list.withheld.insert(entry);
        }
        if (list.withheld.isEmpty())
            continue;
        memory.setValue(key, seen);
        lists.push_back(std::move(list));
    }
    QFileDialog *panel = make();
    for (const WithheldEntries &list : lists)
        memory.setValue(list.key, list.stored);
    memory.sync();
    // Told as the dialog goes, after it saved the lists it showed.
    if (!lists.empty())
        QObject::connect(panel, &QObject::destroyed, [lists] { putBack(lists); });
    return panel;
}
