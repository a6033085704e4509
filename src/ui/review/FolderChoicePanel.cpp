#include "ui/review/FolderChoicePanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

void chooseFolderWithPanel(QWidget *parent, const FolderPanelRequest &request,
                           std::function<void(std::optional<QString>)> done)
{
    auto *panel = new QFileDialog(parent);
    panel->setObjectName(QStringLiteral("folderChoicePanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setOption(QFileDialog::ReadOnly); // no new folders
    panel->setFileMode(QFileDialog::Directory);
    panel->setWindowTitle(request.title);
    panel->setLabelText(QFileDialog::Accept, request.prompt);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout())) {
        auto *message = new QLabel(request.message, panel);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, done = std::move(done)](int result) {
        std::optional<QString> chosen;
        const QStringList selected = panel->selectedFiles();
        if (result == QDialog::Accepted && selected.size() == 1 && QFileInfo(selected.first()).isDir())
            chosen = selected.first();
        done(chosen);
    });
    panel->open();
}
