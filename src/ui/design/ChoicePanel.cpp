#include "ui/design/ChoicePanel.h"

#include "platform/files/PathLook.h"
#include "ui/design/AppPalette.h"
#include "ui/design/SharedDialogMemory.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// The explanation shown over the top of `window` while the desktop's chooser stands before it.
QLabel *messageBand(QWidget *window, const QString &message)
{
    auto *band = new QLabel(message, window);
    band->setObjectName(QStringLiteral("choicePanelMessage"));
    band->setTextFormat(Qt::PlainText);
    band->setWordWrap(true);
    band->setMargin(12);
    band->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; }")
                            .arg(AppPalette::color(AppPalette::surface).name(),
                                 AppPalette::color(AppPalette::textPrimary).name(),
                                 AppPalette::color(AppPalette::border).name()));
    const int width = qMin(window->width() - 48, 560);
    band->setFixedWidth(width);
    band->adjustSize();
    band->move((window->width() - width) / 2, 24);
    band->show();
    band->raise();
    return band;
}

// The first dialog of a launch opens in the folder Qt saved at the end of the last launch, which may be on
// a mount that no longer answers: it opens in the home folder instead.
void rememberHomeFolderOnce()
{
    [[maybe_unused]] static const bool remembered = [] {
        QSettings qtSettings(QSettings::UserScope, QStringLiteral("QtProject"));
        qtSettings.setValue(QStringLiteral("FileDialog/lastVisited"), QUrl::fromLocalFile(QDir::homePath()).toString());
        return true;
    }();
}

// An empty folder of the program's own: reading it waits for no mount.
QString emptyFolder()
{
    static const QString folder = [] {
        const QString path =
            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tessarune-empty");
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

// A finished panel leaves its window, leaves Qt's memory at the home folder and goes once its reader has
// read an empty folder asked for last, that is once everything asked before it has returned. It follows no
// changes meanwhile, so nothing is asked after.
void letGo(QFileDialog *panel)
{
    panel->setParent(nullptr, panel->windowFlags());
    auto *model = panel->findChild<QFileSystemModel *>();
    if (model)
        model->setOption(QFileSystemModel::DontWatchForChanges);
    panel->setDirectory(QDir::homePath());
    if (!model || !QFileInfo(emptyFolder()).isDir()) {
        panel->deleteLater();
        return;
    }
    QModelIndex empty = model->index(emptyFolder());
    // None when the way there passes a hidden folder the panel has listed: the model is rooted there instead,
    // which also reads it. Qt's memory of the last folder stays at the one set above.
    if (!empty.isValid())
        empty = model->setRootPath(emptyFolder());
    else
        model->fetchMore(empty);
    const QString listed = model->filePath(empty);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, panel, [panel, listed](const QString &path) {
        if (path == listed)
            panel->deleteLater();
    });
}

// Set on a parent while one of its panels waits for the look at where it begins: a second press meanwhile
// opens no second panel.
const char *const openingProperty = "choicePanelOpening";

// A panel on its way from the press to the screen.
struct PanelOpening {
    QPointer<QWidget> parent {};
    QString startPath {};
    std::function<QFileDialog *(QWidget *)> make {};
    std::function<void(QFileDialog *, const QFileInfo &)> place {};
    QString message {};
    // Where it begins and the places Qt's dialog memory names: those whose look has not answered yet, and
    // those whose look has. A place that has not answered when the panel opens stays out of its sight.
    QSet<QString> unanswered {};
    QSet<QString> answered {};
    std::optional<QFileInfo> start {};
    QPointer<QFileDialog> panel {};
    bool isOpen = false;
    // What the panel showed as it opened without its start; the start is not forced on a panel the user used.
    QString openedIn {};
    QString typedName {};
};

QString typedNameOf(const QFileDialog *panel)
{
    const auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return name ? name->text() : QString();
}

void openPanel(PanelOpening &opening)
{
    if (std::exchange(opening.isOpen, true) || !opening.parent)
        return;
    opening.parent->setProperty(openingProperty, false);
    opening.panel = SharedDialogMemory::makeSeeing(opening.answered, [&opening] {
        QFileDialog *panel = opening.make(opening.parent);
        if (opening.start)
            opening.place(panel, *opening.start);
        openChoicePanel(panel, opening.message);
        return panel;
    });
    opening.openedIn = opening.panel->directory().absolutePath();
    opening.typedName = typedNameOf(opening.panel);
}

// A look of the opening has answered: the panel opens once all have, and moves to its start if that answered
// only after the panel opened without it, while the panel still shows what it opened with.
void lookAnswered(PanelOpening &opening, const QString &path, const QFileInfo &found)
{
    opening.unanswered.remove(path);
    opening.answered.insert(path);
    const bool isStart = path == opening.startPath;
    if (isStart)
        opening.start = found;
    if (!opening.isOpen) {
        if (opening.unanswered.isEmpty())
            openPanel(opening);
        return;
    }
    QFileDialog *panel = opening.panel;
    if (isStart && panel && panel->isVisible() && panel->directory().absolutePath() == opening.openedIn
        && typedNameOf(panel) == opening.typedName)
        opening.place(panel, found);
}

} // namespace

void openChoicePanelAt(QWidget *parent, const QString &start, const std::function<QFileDialog *(QWidget *)> &make,
                       const std::function<void(QFileDialog *, const QFileInfo &)> &place, const QString &message)
{
    if (!parent || parent->property(openingProperty).toBool())
        return;
    const auto opening = std::make_shared<PanelOpening>(
        PanelOpening{.parent = parent, .startPath = start, .make = make, .place = place, .message = message});
    const QStringList places = SharedDialogMemory::places();
    opening->unanswered = QSet<QString>(places.cbegin(), places.cend());
    if (!start.isEmpty())
        opening->unanswered.insert(start);
    if (opening->unanswered.isEmpty()) {
        openPanel(*opening);
        return;
    }
    parent->setProperty(openingProperty, true);
    // One look per path: the start may be one of the places.
    for (const QString &path : QSet<QString>(opening->unanswered))
        PathLook::start(path, parent, [opening, path](const QFileInfo &found) { lookAnswered(*opening, path, found); });
    QTimer::singleShot(choicePanelLookWait, parent, [opening] { openPanel(*opening); });
}

bool isDesktopChoicePanel(const QFileDialog *panel)
{
    // Qt keeps its own widgets off the screen while a desktop chooser stands in for them.
    return panel->isVisible() && panel->testAttribute(Qt::WA_DontShowOnScreen);
}

QFileDialog *makeChoicePanel(QWidget *parent, const QString &caption)
{
    rememberHomeFolderOnce();
    return new QFileDialog(parent, caption, QDir::homePath());
}

void openChoicePanel(QFileDialog *panel, const QString &message)
{
    // After the handlers of whoever opened it, which read the choice.
    QObject::connect(panel, &QDialog::finished, panel, [panel] { letGo(panel); });
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
    if (message.isEmpty())
        return;
    if (isDesktopChoicePanel(panel)) {
        QWidget *parent = panel->parentWidget();
        if (!parent)
            return;
        QLabel *band = messageBand(parent->window(), message);
        QObject::connect(panel, &QDialog::finished, band, &QObject::deleteLater);
        QObject::connect(panel, &QObject::destroyed, band, &QObject::deleteLater);
        return;
    }
    addChoicePanelMessage(panel, message);
}

void addChoicePanelMessage(QFileDialog *panel, const QString &message)
{
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    if (!grid)
        return;
    auto *label = new QLabel(message, panel);
    label->setObjectName(QStringLiteral("choicePanelMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    label->setVisible(true); // the panel may be up already
}
