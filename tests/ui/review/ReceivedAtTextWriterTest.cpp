/*
 * Checks that the receipt time writer, which keeps state between calls, gives exactly the text of
 * the stateless receivedAtText rule. Each row yields a long run of instants that one writer
 * formats in turn, so an offset kept too long shows up as a differing line. The runs cross clock
 * changes, midnights and year ends in several orders. A last test fixes literal texts for times
 * given in other zones and compares the result for a missing time.
 */
#include "common/TestSupport.h"
#include "ui/review/ReceivedAtTextWriter.h"
#include "ui/review/ReviewQueueRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// A run of receipt times in one zone: `count` instants `stepMinutes` apart from `first`, written in
// the given order, since the writer keeps the span of the last offset it looked up.
struct SpanRow {
    const char *name;
    const char *zone; // empty: a fixed offset of `fixedOffset` seconds
    int fixedOffset;
    QDateTime first;
    int stepMinutes;
    int count;
    enum class Order { ascending, descending, shuffled } order;
};

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// The runs are placed so that something changes within them. For example, newYorkSpringForward
// takes 3,000 steps of one minute, about 50 hours from 9 March 2024, and so passes the clock
// change on the 10th. yearsOutsideFourDigits starts at 20:00 Shanghai time on the last day of 9999
// and also runs about 50 hours, into year 10000.
const SpanRow spanRows[] = {
    {"shanghaiToday", "Asia/Shanghai", 0, utc(2026, 11, 28), 7, 2'000, SpanRow::Order::descending},
    {"shanghaiSummerTimeYears", "Asia/Shanghai", 0, utc(1986, 1, 1), 6 * 60 + 1, 2'000, SpanRow::Order::shuffled},
    {"shanghaiLocalMeanTime", "Asia/Shanghai", 0, utc(1899, 12, 31, 10), 1, 1'000, SpanRow::Order::ascending},
    {"newYorkSpringForward", "America/New_York", 0, utc(2024, 3, 9), 1, 3'000, SpanRow::Order::ascending},
    {"newYorkFallBack", "America/New_York", 0, utc(2024, 11, 2), 1, 3'000, SpanRow::Order::descending},
    {"newYorkYears", "America/New_York", 0, utc(2023, 1, 1), 97, 20'000, SpanRow::Order::shuffled},
    {"lordHoweHalfHour", "Australia/Lord_Howe", 0, utc(2024, 4, 6), 1, 3'000, SpanRow::Order::shuffled},
    {"londonBefore1970", "Europe/London", 0, utc(1968, 1, 1), 6 * 60, 3'000, SpanRow::Order::shuffled},
    {"beyondTheZoneFile", "Europe/Berlin", 0, utc(2040, 1, 1), 13 * 60, 3'000, SpanRow::Order::descending},
    {"utcZone", "UTC", 0, utc(2026, 12, 31, 22), 3, 1'000, SpanRow::Order::ascending},
    {"fixedOffsetWithSeconds", "", 8 * 3600 + 343, utc(2026, 6, 30, 15), 1, 1'000, SpanRow::Order::shuffled},
    {"fixedOffsetWest", "", -(9 * 3600 + 30 * 60), utc(1970, 1, 1), 1, 1'000, SpanRow::Order::descending},
    {"yearsOutsideFourDigits", "Asia/Shanghai", 0, utc(9999, 12, 31, 12), 3, 1'000, SpanRow::Order::ascending},
    {"earlyYears", "Asia/Shanghai", 0, utc(999, 12, 31, 12), 3, 1'000, SpanRow::Order::shuffled},
};

// Without this, a failing test would print the row as raw bytes.
void PrintTo(const SpanRow &row, std::ostream *stream)
{
    *stream << row.name;
}

class ReceivedAtTextWriterTest : public testing::TestWithParam<SpanRow> {};

TEST_P(ReceivedAtTextWriterTest, WritesWhatTheLocaleWrites)
{
    const SpanRow &row = GetParam();
    // An empty zone name selects the fixed offset, which is in seconds: 8 * 3600 + 343 makes
    // 29,143, or 8:05:43 ahead of UTC.
    const QTimeZone zone = *row.zone ? QTimeZone(row.zone) : QTimeZone(row.fixedOffset);
    ASSERT_TRUE(zone.isValid());
    QList<QDateTime> instants;
    // The added index % 60 moves the instants off whole minutes. At a step of 7 minutes, index 61
    // lies 61 * 420 + 1 = 25,621 seconds after the first.
    for (int index = 0; index < row.count; ++index)
        instants.append(row.first.addSecs(qint64(index) * row.stepMinutes * 60 + index % 60));
    if (row.order == SpanRow::Order::descending)
        std::reverse(instants.begin(), instants.end());
    // The fixed seed gives the same order on each run with the same library, so a failure can be
    // repeated.
    if (row.order == SpanRow::Order::shuffled)
        std::shuffle(instants.begin(), instants.end(), std::mt19937(43));

    // One writer serves the whole run; a new one per instant would never reuse a kept span and
    // would test nothing of it.
    ReceivedAtTextWriter writer(zone);
    for (const QDateTime &instant : std::as_const(instants))
        ASSERT_EQ(writer.text(instant), ReviewQueueRules::receivedAtText(instant, zone))
            << instant.toString(Qt::ISODate).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ReceivedAtTextWriterTest, testing::ValuesIn(spanRows),
                         [](const testing::TestParamInfo<SpanRow> &info) { return info.param.name; });

TEST(ReceivedAtTextWriterTest, TimesGivenInOtherZonesAndNoTime)
{
    const QTimeZone shanghai("Asia/Shanghai");
    ReceivedAtTextWriter writer(shanghai);
    // 00:30 in Tokyo is 15:30 UTC on the day before, hence 23:30 in Shanghai on 1 January.
    const QDateTime inTokyo(QDate(2024, 1, 2), QTime(0, 30), QTimeZone("Asia/Tokyo"));
    // 00:30 at five hours behind UTC is 05:30 UTC, hence 13:30 in Shanghai on the same date.
    const QDateTime withOffset(QDate(2024, 1, 2), QTime(0, 30), QTimeZone(-5 * 3600));
    EXPECT_EQ(writer.text(inTokyo), QStringLiteral("2024年1月1日 下午11:30"));
    EXPECT_EQ(writer.text(withOffset), QStringLiteral("2024年1月2日 下午1:30"));
    EXPECT_EQ(writer.text(QDateTime()), ReviewQueueRules::receivedAtText(QDateTime(), shanghai));
}

} // namespace
