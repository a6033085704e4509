#pragma once

#include "intake/CourtMessageDataSource.h"

#include <QCoroTask>

#include <functional>
#include <optional>

// Reads the court messages after `after` a page at a time, handing each page's rows to `take`, while every
// date is stored as an integer. Ends true when the whole read was; false when it stopped at a page that
// was not: only the database can order such dates, so the caller reads the rows whole, in its order.
// The source is not touched after the read has started.
QCoro::Task<bool> readIntegerDatedPages(CourtMessageDataSource &source, std::optional<MessagesReadCursor> after,
                                        std::function<void(const QList<RawMessageRecord> &)> take);
