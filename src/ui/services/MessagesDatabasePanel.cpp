/*
 * Builds the file panel for picking a Messages database and passes the picked file to the store.
 * The work is split into two callbacks for openChoicePanelAt(): one creates the panel, the other
 * points it at the file in use. Both the creation and the choice can come after this function has
 * returned, so the store is held through a QPointer.
 */
#include "ui/services/MessagesDatabasePanel.h"

#include "store/DeliveryStore.h"
#include "ui/design/ChoicePanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

void chooseMessagesDatabaseWithPanel(QWidget *parent, DeliveryStore &store)
{
    const QPointer<DeliveryStore> guardedStore(&store);
    const auto make = [guardedStore](QWidget *owner) -> QFileDialog * {
        auto *panel = makeChoicePanel(owner, QStringLiteral("选择 Messages 数据库"));
        panel->setOption(QFileDialog::ReadOnly);
        panel->setFileMode(QFileDialog::ExistingFile);
        panel->setNameFilters(
            {QStringLiteral("Messages 数据库 (chat.db sms.db *.db *.sqlite)"), QStringLiteral("所有文件 (*)")});
        QObject::connect(panel, &QFileDialog::fileSelected, panel, [guardedStore](const QString &path) {
            // The desktop's chooser may let a name through that does not exist.
            if (guardedStore && QFileInfo(path).isFile())
                guardedStore->own(guardedStore->chooseMessagesDatabase(path));
        });
        return panel;
    };
    const auto place = [](QFileDialog *panel, const QFileInfo &inUse) { panel->selectFile(inUse.filePath()); };
    openChoicePanelAt(parent, store.messagesDatabasePath(), make, place, {});
}
