#pragma once

#include "intake/CourtMessageDataSource.h"

#include <memory>

// A real Messages source answering its access check only on a later turn of the event loop, so a load or a
// sync is still under way when its caller looks, however fast the read is.
class LaterMessagesSource final : public CourtMessageDataSource
{
public:
    explicit LaterMessagesSource(std::shared_ptr<CourtMessageDataSource> source) : m_source(std::move(source)) {}

    QCoro::Task<MessagesAccess> checkAccess() override;
    QCoro::Task<QList<RawMessageRecord>> fetchMessages(std::optional<int> limit,
                                                       std::optional<MessagesReadCursor> after) override;
    QCoro::Task<> fetchMessagePages(std::optional<MessagesReadCursor> after,
                                    std::function<bool(const MessagesPage &)> takePage) override;
    QCoro::Task<QList<RawMessageRecord>> fetchMessages(QList<qint64> ids) override;
    QString databasePath() const override { return m_source->databasePath(); }

private:
    std::shared_ptr<CourtMessageDataSource> m_source;
};
