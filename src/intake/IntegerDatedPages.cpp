#include "intake/IntegerDatedPages.h"

QCoro::Task<bool> readIntegerDatedPages(CourtMessageDataSource &source, std::optional<MessagesReadCursor> after,
                                        std::function<void(const QList<RawMessageRecord> &)> take)
{
    bool integerDates = true;
    // Built in its own statement: GCC 12 destroys a capturing lambda twice inside a co_await expression.
    QCoro::Task<> reading = source.fetchMessagePages(std::move(after), [&](const MessagesPage &page) {
        integerDates = page.integerDates;
        if (integerDates)
            take(page.records);
        return integerDates;
    });
    co_await reading;
    co_return integerDates;
}
