#pragma once

#include "intake/CourtMessageDataSource.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

// Reads the court messages after `after` a page at a time, handing each page's rows to `take`, while every
// date is stored as an integer. Ends true when the whole read was; false when it stopped at a page that
// was not: only the database can order such dates, so the caller reads the rows whole, in its order.
// The source is not touched after the read has started. Once `stopToken` asks to stop, no page goes to
// `take` any more and the read ends at the next page: a caller that stopped waiting may be gone.
QCoro::Task<bool> readIntegerDatedPages(CourtMessageDataSource &source, std::optional<MessagesReadCursor> after,
                                        std::function<void(const QList<RawMessageRecord> &)> take,
                                        std::stop_token stopToken = {});
