#pragma once

#include "platform/calendar/CalDAVAccount.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The access prompt: asks for the calendar account and its app-specific password.
class CalendarAccountDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit CalendarAccountDialog(const CalDAVAccount &suggested, QWidget *parent = nullptr);

    CalDAVAccount account() const;

private:
    void updateAcceptButton();
    // The words follow the server: iCloud's only for an iCloud server.
    void updateAccountTexts();

    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_explanation;
    QLabel *m_passwordLabel;
    QPushButton *m_allow = nullptr;
};
