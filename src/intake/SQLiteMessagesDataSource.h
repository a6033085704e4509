#pragma once

#include "intake/CourtMessageDataSource.h"

#include <QByteArray>
#include <QUrl>

// Reads the court messages from the Messages database with SQLite, strictly read-only. It keeps
// no connection: every operation opens its own on a pool thread and closes it before returning.
class SQLiteMessagesDataSource final : public CourtMessageDataSource
{
public:
    // Rows of one page of fetchMessagePages: a record takes about 1 KiB, so a page holds a few hundred KiB,
    // while the hop to a pool thread that each page costs stays small beside reading its rows.
    static constexpr int defaultPageSize = 256;

    explicit SQLiteMessagesDataSource(QUrl databaseURL, int pageSize = defaultPageSize);

    QUrl databaseURL() const { return m_databaseURL; }

    QCoro::Task<MessagesAccess> checkAccess() override;
    QCoro::Task<QList<RawMessageRecord>> fetchMessages(std::optional<int> limit,
                                                       std::optional<MessagesReadCursor> after) override;
    QCoro::Task<> fetchMessagePages(std::optional<MessagesReadCursor> after,
                                    std::function<bool(const MessagesPage &)> takePage) override;
    QCoro::Task<QList<RawMessageRecord>> fetchMessages(QList<qint64> ids) override;
    QString databasePath() const override { return m_databaseURL.toLocalFile(); }

    // The statement whose rows fetchMessages(limit, after) returns, in its order; its parameters are bound
    // from the cursor and the limit. Without a limit the reader may read the same rows unordered and sort them.
    static QByteArray cursorStatement(const std::optional<MessagesReadCursor> &after, std::optional<int> limit);
    // The row IDs of a by-ID read, one list per statement: positive, unique, ascending, at most 400 each.
    static QList<QList<qint64>> messageIDChunks(const QList<qint64> &ids);

private:
    QUrl m_databaseURL;
    int m_pageSize = defaultPageSize;
};
