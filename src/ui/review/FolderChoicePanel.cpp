/*
 * Asks for a folder without blocking and reports the answer through a callback.
 * chooseFolderWithPanel() passes a factory to openChoicePanelAt(); the factory builds the panel
 * and attaches the handler that will judge the choice. The check is made after the choice because
 * the panel's options alone cannot rule out a folder that was just created.
 */
#include "ui/review/FolderChoicePanel.h"

#include "ui/design/ChoicePanel.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

bool isAcceptableChosenFolder(const QString &path, const QDateTime &panelOpenedAt)
{
    const QFileInfo folder(path);
    if (!folder.isDir())
        return false;
    // The desktop's chooser offers "new folder"; a folder born while the panel was open was made there.
    const QDateTime born = folder.birthTime();
    // Where the file system records no birth time the date is invalid and the folder is accepted.
    // The comparison is strict: a panel opened at 10:00:00 refuses a folder born at 10:00:00 or
    // later.
    return !born.isValid() || born < panelOpenedAt;
}

QFileDialog *makeFolderChoicePanel(QWidget *parent, const FolderPanelRequest &request)
{
    auto *panel = makeChoicePanel(parent);
    panel->setObjectName(QStringLiteral("folderChoicePanel"));
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setOption(QFileDialog::ReadOnly); // no new folders, where the chooser honours it
    panel->setFileMode(QFileDialog::Directory);
    panel->setWindowTitle(request.title);
    panel->setLabelText(QFileDialog::Accept, request.prompt);
    return panel;
}

namespace {

// Hands the choice to `done` once the panel finishes: an existing folder older than the panel, else nothing.
void answerWhenFinished(QFileDialog *panel, std::function<void(std::optional<QString>)> done)
{
    // Taken before the panel is returned for opening, so a folder made inside it has a later birth
    // time.
    const QDateTime openedAt = QDateTime::currentDateTime();
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, openedAt, done = std::move(done)](int result) {
        const QStringList selected = panel->selectedFiles();
        if (result != QDialog::Accepted || selected.size() != 1) {
            done(std::nullopt);
            return;
        }
        if (!isAcceptableChosenFolder(selected.first(), openedAt)) {
            // Without a parent there is no window to be modal over, and the refusal gives no
            // message. open() does not block, so `done` receives its empty answer while the
            // message is still showing.
            if (QWidget *owner = panel->parentWidget()) {
                auto *refusal = new QMessageBox(QMessageBox::Information, QStringLiteral("泰萨伦"),
                                                QStringLiteral("请选择已有的文件夹。"),
                                                QMessageBox::Ok, owner);
                refusal->setObjectName(QStringLiteral("folderChoiceRefusal"));
                refusal->setInformativeText(QStringLiteral("不能使用不存在的文件夹，也不能使用在选择窗口中新建的文件夹。"));
                refusal->setAttribute(Qt::WA_DeleteOnClose);
                refusal->setWindowModality(Qt::WindowModal);
                refusal->open();
            }
            done(std::nullopt);
            return;
        }
        done(selected.first());
    });
}

} // namespace

void placeFolderChoicePanel(QFileDialog *panel, const QFileInfo &startFolder)
{
    if (startFolder.isDir())
        panel->setDirectory(startFolder.absoluteFilePath());
}

void chooseFolderWithPanel(QWidget *parent, const FolderPanelRequest &request,
                           std::function<void(std::optional<QString>)> done)
{
    // The lambda keeps its own request and callback, because the panel may be made after this
    // function has returned; each panel's handler gets a copy of `done`.
    const auto make = [request, done = std::move(done)](QWidget *owner) {
        QFileDialog *panel = makeFolderChoicePanel(owner, request);
        answerWhenFinished(panel, done);
        return panel;
    };
    openChoicePanelAt(parent, request.startFolder, make, placeFolderChoicePanel, request.message);
}
