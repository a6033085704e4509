#include "ui/design/DestructiveAlert.h"

#include <QPushButton>

DestructiveAlert::DestructiveAlert(const QString &question, const QString &message, const QString &actionTitle,
                                   QWidget *parent)
    : QMessageBox(QMessageBox::Warning, QStringLiteral("泰萨伦"), question, QMessageBox::NoButton, parent)
{
    setWindowModality(Qt::WindowModal);
    setTextFormat(Qt::PlainText);
    setInformativeText(message);
    m_cancel = addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // The affirmative place in the desktop's button order: after "取消" on GNOME.
    m_action = addButton(actionTitle, QMessageBox::AcceptRole);
    m_action->setObjectName(QStringLiteral("confirmButton"));
    m_action->setProperty("destructive", true);
    // A focused auto-default button takes Return over from the default one; the action never does.
    m_action->setAutoDefault(false);
    setDefaultButton(m_cancel);
    setEscapeButton(m_cancel);
    connect(this, &QDialog::finished, this, [this] {
        if (clickedButton() == m_action)
            Q_EMIT confirmed();
        else
            Q_EMIT cancelled();
    });
}
