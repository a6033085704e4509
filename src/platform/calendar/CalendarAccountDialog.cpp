#include "CalendarAccountDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CalendarAccountDialog::CalendarAccountDialog(const CalDAVAccount &suggested, QWidget *parent)
    : QDialog(parent)
    , m_server(new QLineEdit(suggested.serverURL, this))
    , m_user(new QLineEdit(suggested.userName, this))
    , m_password(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("允许访问日历"));
    m_password->setEchoMode(QLineEdit::Password);
    m_user->setPlaceholderText(QStringLiteral("Apple ID"));
    m_password->setPlaceholderText(QStringLiteral("在 appleid.apple.com 生成的 App 专用密码"));

    auto *explanation = new QLabel(QStringLiteral("Tessarune 需要完全访问你的 iCloud 日历，才能查重并写入开庭日程。"
                                                  "密码只保存在系统钥匙串中。"),
                                   this);
    explanation->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器"), m_server);
    form->addRow(QStringLiteral("账户"), m_user);
    form->addRow(QStringLiteral("App 专用密码"), m_password);

    auto *buttons = new QDialogButtonBox(this);
    m_allow = buttons->addButton(QStringLiteral("允许"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("不允许"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit *field : {m_server, m_user, m_password})
        connect(field, &QLineEdit::textChanged, this, &CalendarAccountDialog::updateAcceptButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(buttons);
    updateAcceptButton();
}

CalDAVAccount CalendarAccountDialog::account() const
{
    return CalDAVAccount {
        .serverURL = m_server->text().trimmed(),
        .userName = m_user->text().trimmed(),
        .password = m_password->text(),
    };
}

void CalendarAccountDialog::updateAcceptButton()
{
    m_allow->setEnabled(!m_server->text().trimmed().isEmpty() && !m_user->text().trimmed().isEmpty()
                        && !m_password->text().isEmpty());
}
