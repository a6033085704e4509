#pragma once

#include <QException>

// The caller asked the operation to stop, and it stopped at its next check. Not a failure of the
// operation itself; deriving from QException lets it cross to an awaiting coroutine.
class CancellationError final : public QException
{
public:
    const char *what() const noexcept override { return "the operation was cancelled"; }
    void raise() const override { throw *this; }
    CancellationError *clone() const override { return new CancellationError(*this); }
};
