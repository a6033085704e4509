#pragma once

#include <QException>
#include <QString>

// Base of every service's error: carries the fixed Chinese sentence the user sees. Deriving from
// QException lets an error thrown on a pool thread reach the awaiting coroutine.
class ServiceError : public QException
{
public:
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

protected:
    explicit ServiceError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

private:
    QString m_message;
    QByteArray m_utf8;
};
