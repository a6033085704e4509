#pragma once

#include "platform/calendar/CalendarStoreError.h"

#include <gtest/gtest.h>

#include <functional>

// The case of the CalendarStoreError the call throws; a call that throws none fails the test.
inline CalendarStoreError::Case errorCaseOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const CalendarStoreError &error) {
        return error.errorCase();
    }
    ADD_FAILURE() << "no CalendarStoreError was thrown";
    return CalendarStoreError::Case::notFound;
}
