#pragma once

#include "platform/core/ServiceError.h"

#include <QString>

// Why the Messages database could not be read; the message is the sentence the user sees.
class MessagesDataSourceError final : public ServiceError
{
public:
    enum class Case {
        permissionDenied,
        databaseMissing,
        openFailed,
        schemaUnsupported,
        queryFailed,
        invalidLimit,
        notAnswering, // a read of the file that a stop let go has not returned yet
        readPending, // another read of the file has not returned yet
    };

    // detail is the path for permissionDenied and databaseMissing, SQLite's message for the
    // open, schema and query failures, and empty for invalidLimit, notAnswering and readPending.
    explicit MessagesDataSourceError(Case errorCase, QString detail = {});

    Case errorCase() const { return m_case; }
    QString detail() const { return m_detail; }

    bool operator==(const MessagesDataSourceError &other) const
    {
        return m_case == other.m_case && m_detail == other.m_detail;
    }

    // Lets QtConcurrent carry the error from the pool thread to the awaiting coroutine.
    void raise() const override { throw *this; }
    MessagesDataSourceError *clone() const override { return new MessagesDataSourceError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &detail);

    Case m_case;
    QString m_detail;
};
