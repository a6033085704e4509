/*
 * Modal form that asks for a calendar server, user name and password, starting from a suggested
 * account with the password left blank. Edits flow through textChanged: a change to any field
 * decides again whether the allow button is enabled, and a change of server also rewrites the
 * hints and labels. The caller reads the result from account(), which copies the fields as they
 * stand at that moment.
 */
#include "CalendarAccountDialog.h"

#include "platform/calendar/CalendarAccountDialogTexts.h"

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
    , m_explanation(new QLabel(this))
    , m_passwordLabel(new QLabel(this))
{
    setWindowTitle(QStringLiteral("允许访问日历"));
    m_server->setObjectName(QStringLiteral("calendarServerField"));
    m_user->setObjectName(QStringLiteral("calendarUserField"));
    m_password->setObjectName(QStringLiteral("calendarPasswordField"));
    m_explanation->setObjectName(QStringLiteral("calendarAccountExplanation"));
    m_passwordLabel->setObjectName(QStringLiteral("calendarPasswordLabel"));
    m_password->setEchoMode(QLineEdit::Password);
    m_explanation->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器"), m_server);
    form->addRow(QStringLiteral("账户"), m_user);
    // The label is a member, not a plain string as in the rows above, because its text changes
    // with the server.
    form->addRow(m_passwordLabel, m_password);

    auto *buttons = new QDialogButtonBox(this);
    // Must be set before updateAcceptButton() first runs, since that dereferences it.
    m_allow = buttons->addButton(QStringLiteral("允许"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("不允许"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit *field : {m_server, m_user, m_password})
        connect(field, &QLineEdit::textChanged, this, &CalendarAccountDialog::updateAcceptButton);
    connect(m_server, &QLineEdit::textChanged, this, &CalendarAccountDialog::updateAccountTexts);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_explanation);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The suggested texts were set before the signals were connected, so both updates need one
    // explicit run here.
    updateAccountTexts();
    updateAcceptButton();
}

CalDAVAccount CalendarAccountDialog::account() const
{
    // The password is kept exactly as typed, since spaces may belong to it.
    return CalDAVAccount {
        .serverURL = m_server->text().trimmed(),
        .userName = m_user->text().trimmed(),
        .password = m_password->text(),
    };
}

void CalendarAccountDialog::updateAccountTexts()
{
    const CalendarAccountDialogTexts texts = CalendarAccountDialogTexts::forServer(m_server->text());
    m_user->setPlaceholderText(texts.userPlaceholder);
    m_passwordLabel->setText(texts.passwordLabel);
    m_password->setPlaceholderText(texts.passwordPlaceholder);
    m_explanation->setText(texts.explanation);
}

void CalendarAccountDialog::updateAcceptButton()
{
    // Tests only for presence, trimming as account() does: a user name of two spaces keeps the
    // button disabled, a password of two spaces does not.
    m_allow->setEnabled(!m_server->text().trimmed().isEmpty() && !m_user->text().trimmed().isEmpty()
                        && !m_password->text().isEmpty());
}
