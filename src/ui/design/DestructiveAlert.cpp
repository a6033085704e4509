#include "ui/design/DestructiveAlert.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace {

constexpr int minimumTextWidth = 420;

} // namespace

DestructiveAlert::DestructiveAlert(const QString &question, const QString &message, const QString &actionTitle,
                                   QWidget *parent)
    : QMessageBox(QMessageBox::Warning, QStringLiteral("泰萨伦"), question, QMessageBox::NoButton, parent)
{
    setWindowModality(Qt::WindowModal);
    setTextFormat(Qt::PlainText);
    setInformativeText(message);
    m_cancel = addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // The affirmative place: after "取消" in the application's button order (AppStyle).
    m_action = addButton(actionTitle, QMessageBox::AcceptRole);
    m_action->setObjectName(QStringLiteral("confirmButton"));
    m_action->setProperty("destructive", true);
    // A focused auto-default button takes Return over from the default one; the action never does.
    m_action->setAutoDefault(false);
    setDefaultButton(m_cancel);
    setEscapeButton(m_cancel);
    // Wide enough that a Chinese sentence is not broken every dozen characters.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addItem(new QSpacerItem(minimumTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    connect(this, &QDialog::finished, this, [this] {
        if (clickedButton() == m_action)
            Q_EMIT confirmed();
        else
            Q_EMIT cancelled();
    });
}
