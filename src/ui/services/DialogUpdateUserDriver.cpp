/*
 * Shows the updater's results and its one question as message boxes that open without waiting.
 * Plain messages are fire and forget. The install question is a coroutine that stays suspended on
 * a future until its box is answered or goes away.
 */
#include "DialogUpdateUserDriver.h"

#include <QApplication>
#include <QCoroFuture>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>

#include <memory>

namespace {

const QString title = QStringLiteral("软件更新");

void showMessage(QMessageBox::Icon icon, const QString &text)
{
    // With no active window the box has no parent, so WA_DeleteOnClose is what frees it in either
    // case.
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void DialogUpdateUserDriver::showNotConfigured()
{
    showMessage(QMessageBox::Information, QStringLiteral("此版本未配置官网更新源，无法检查更新。"));
}

void DialogUpdateUserDriver::showUpToDate(QString currentVersion)
{
    showMessage(QMessageBox::Information, QStringLiteral("当前已是最新版本（v%1）。").arg(currentVersion));
}

void DialogUpdateUserDriver::showFailure(QString message)
{
    showMessage(QMessageBox::Warning, message);
}

QCoro::Task<bool> DialogUpdateUserDriver::askToInstall(UpdateRelease release)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, QStringLiteral("发现新版本 v%1。").arg(release.version),
                                QMessageBox::NoButton, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(release.notes.isEmpty() ? QStringLiteral("此版本没有版本说明。") : release.notes);
    QPushButton *install = box->addButton(QStringLiteral("下载并安装"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("以后再说"), QMessageBox::RejectRole);
    // The box deletes itself when it closes, clicked or not: its end answers, and only the install button
    // says yes.
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    // Several signals can arrive for one box, and the first one decides. A click on install
    // settles true through buttonClicked, and the false from finished and destroyed that follows
    // is dropped. Closing the box without install settles false.
    const auto settle = [answer](bool installing) {
        if (answer->future().isFinished())
            return;
        answer->addResult(installing);
        answer->finish();
    };
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [install, settle](QAbstractButton *clicked) { settle(clicked == install); });
    QObject::connect(box, &QDialog::finished, box, [settle] { settle(false); });
    // Covers a box destroyed along with its parent window without ever finishing; otherwise the
    // coroutine would wait forever. It has no context object, since the box is already being torn
    // down.
    QObject::connect(box, &QObject::destroyed, [settle] { settle(false); });
    QFuture<bool> answered = answer->future();
    box->open();
    // The box may be deleted by the time this resumes, so nothing after the wait may touch it.
    co_return co_await answered;
}

void DialogUpdateUserDriver::showInstallerOpened(QString packagePath)
{
    showMessage(QMessageBox::Information,
                QStringLiteral("安装包已通过签名校验，并已交给系统安装程序：%1\n安装完成后请重新启动泰萨伦。").arg(packagePath));
}
