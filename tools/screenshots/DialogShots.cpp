/*
 * Registers screenshots of the dialogs: the folder chooser, two destructive alerts and the
 * calendar account form. Each factory returns the dialog without running it, so nothing waits for
 * an answer and no action behind a button is carried out. Only the folder chooser reads the store,
 * for its starting folder.
 */
#include "ScreenshotRegistry.h"

#include "app/QuitWarning.h"
#include "platform/calendar/CalendarAccountDialog.h"
#include "store/DeliveryStore.h"
#include "ui/design/ChoicePanel.h"
#include "ui/design/DestructiveAlert.h"
#include "ui/review/FolderChoicePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Qt's own folder dialog as the case-root choice shows it where the desktop offers no chooser.
const ScreenshotRegistration folderChoiceShot(
    QStringLiteral("folderChoicePanel"), ScreenshotFrame::natural,
    [](DeliveryStore &store, LayoutMetricsSource &) -> QWidget * {
        QFileDialog *panel = makeFolderChoicePanel(
            nullptr, {.title = QStringLiteral("选择案件根目录"),
                      .prompt = QStringLiteral("选择并扫描"),
                      .message = QStringLiteral("仅在本机索引已有案件文件夹及其中 PDF 的案号证据，不会上传、新建或移动案件目录。")});
        // Set before the panel is sized or extended: a native dialog is drawn by the desktop and
        // would leave no Qt widgets to picture or to add the message to.
        panel->setOption(QFileDialog::DontUseNativeDialog);
        // Starts in the stored case root, or in the home folder when none is set.
        placeFolderChoicePanel(panel, QFileInfo(store.caseRootURL().value_or(QDir::homePath())));
        panel->setMinimumSize(720, 480);
        addChoicePanelMessage(panel, QStringLiteral("仅在本机索引已有案件文件夹及其中 PDF 的案号证据，不会上传、新建或移动案件目录。"));
        return panel;
    });

const ScreenshotRegistration fullResetAlertShot(
    QStringLiteral("fullResetAlert"), ScreenshotFrame::natural, [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
        return new DestructiveAlert(
            QStringLiteral("清除全部本地记录？"),
            QStringLiteral("将清除应用内任务、恢复副本、审计记录、短信读取游标和案件目录授权。此后无法使用“重新选择目录并归档”。"
                           "已经归档到案件文件夹的文书及系统日历不会被删除。"),
            QStringLiteral("清除本机记录"));
    });

const ScreenshotRegistration quitQuestionShot(
    QStringLiteral("quitQuestion"), ScreenshotFrame::natural, [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
        // The result is dereferenced unchecked, so a running download must always produce a
        // warning. Taking the words from quitWarning keeps the picture in step with the real
        // question.
        const QuitWarning warning = *quitWarning({.isDownloading = true});
        return new DestructiveAlert(warning.question, warning.message, warning.actionTitle);
    });

// The calendar account dialog before any account (iCloud's server and words), and on another server.
const ScreenshotRegistration calendarAccountShot(
    QStringLiteral("calendarAccountDialog"), ScreenshotFrame::natural, [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
        return new CalendarAccountDialog(
            {.serverURL = QStringLiteral("https://caldav.icloud.com/"), .userName = {}, .password = {}});
    });

const ScreenshotRegistration calendarAccountOtherServerShot(
    QStringLiteral("calendarAccountDialogOtherServer"), ScreenshotFrame::natural,
    [](DeliveryStore &, LayoutMetricsSource &) -> QWidget * {
        // A user name is filled in here, unlike in the shot above, while the password stays empty
        // in both.
        return new CalendarAccountDialog({.serverURL = QStringLiteral("https://dav.example.org/remote.php/dav/"),
                                          .userName = QStringLiteral("zhangsan"),
                                          .password = {}});
    });

} // namespace
