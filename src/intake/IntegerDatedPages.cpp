#include "intake/IntegerDatedPages.h"

QCoro::Task<bool> readIntegerDatedPages(CourtMessageDataSource &source, std::optional<MessagesReadCursor> after,
                                        std::function<void(const QList<RawMessageRecord> &)> take,
                                        std::stop_token stopToken)
{
    bool integerDates = true;
    // Built in its own statement: GCC 12 destroys a capturing lambda twice inside a co_await expression.
    QCoro::Task<> reading = source.fetchMessagePages(std::move(after), [&](const MessagesPage &page) {
        if (stopToken.stop_requested())
            return false;
        integerDates = page.integerDates;
        if (integerDates)
            take(page.records);
        return integerDates;
    });
    co_await reading;
    co_return integerDates;
}
