/*
 * Passes reads on to the wrapped source unchanged and holds back just the access check, so a
 * caller gets control back while its load is still pending.
 */
#include "LaterMessagesSource.h"

#include <QCoroTimer>

#include <chrono>

QCoro::Task<MessagesAccess> LaterMessagesSource::checkAccess()
{
    // Even a zero wait needs the timer to fire, so the coroutine suspends here before asking the
    // source.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return co_await m_source->checkAccess();
}

QCoro::Task<QList<RawMessageRecord>> LaterMessagesSource::fetchMessages(std::optional<int> limit,
                                                                        std::optional<MessagesReadCursor> after)
{
    return m_source->fetchMessages(limit, after);
}

QCoro::Task<> LaterMessagesSource::fetchMessagePages(std::optional<MessagesReadCursor> after,
                                                     std::function<bool(const MessagesPage &)> takePage)
{
    return m_source->fetchMessagePages(std::move(after), std::move(takePage));
}

QCoro::Task<QList<RawMessageRecord>> LaterMessagesSource::fetchMessages(QList<qint64> ids)
{
    return m_source->fetchMessages(std::move(ids));
}
