/*
 * Checks the conversions between dates and their text or number forms: strict reading of ISO 8601,
 * writing in UTC, seconds counted from the reference date, and the Shanghai offset. Reading runs
 * as a table in which a negative expected value stands for refusal, so a moment before 1970 cannot
 * be listed there.
 */
#include "platform/core/DateFormats.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

struct ParseRow {
    const char *name;
    const char *text;
    qint64 expectedSeconds; // since the Unix epoch; -1 means refused
};

// The first two rows name the same moment: 15:08:09 at +08:00 is 07:08:09 in UTC.
const ParseRow parseRows[] = {
    {.name = "utc", .text = "2024-05-06T07:08:09Z", .expectedSeconds = 1714979289},
    {.name = "offset", .text = "2024-05-06T15:08:09+08:00", .expectedSeconds = 1714979289},
    {.name = "fractionRefused", .text = "2024-05-06T07:08:09.5Z", .expectedSeconds = -1},
    {.name = "missingZoneRefused", .text = "2024-05-06T07:08:09", .expectedSeconds = -1},
    {.name = "invalidDayRefused", .text = "2024-02-30T07:08:09Z", .expectedSeconds = -1},
    {.name = "fullWidthDigitsRefused", .text = "２０24-05-06T07:08:09Z", .expectedSeconds = -1},
};

class Iso8601ParseTest : public testing::TestWithParam<ParseRow> {};

TEST_P(Iso8601ParseTest, ReadsStrictly)
{
    const ParseRow &row = GetParam();
    const std::optional<QDateTime> parsed = DateFormats::parseIso8601(QString::fromUtf8(row.text));
    if (row.expectedSeconds < 0) {
        EXPECT_FALSE(parsed.has_value());
        return;
    }
    // Stops the test here, since reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->toSecsSinceEpoch(), row.expectedSeconds);
}

INSTANTIATE_TEST_SUITE_P(Rows, Iso8601ParseTest, testing::ValuesIn(parseRows),
                         [](const testing::TestParamInfo<ParseRow> &info) { return info.param.name; });

TEST(DateFormatsTest, WritesWholeSecondsInUtc)
{
    // The 999 ms are dropped, not rounded up, and Shanghai's 15:08:09 is written as 07:08:09Z.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1714979289999, DateFormats::shanghai());
    EXPECT_EQ(DateFormats::iso8601(date), QStringLiteral("2024-05-06T07:08:09Z"));
    // Goes to the earlier second: -1.5 s becomes -2, hence 23:59:58.
    EXPECT_EQ(DateFormats::iso8601(QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc())),
              QStringLiteral("1969-12-31T23:59:58Z"));
}

TEST(DateFormatsTest, ReferenceSecondsRoundTrip)
{
    EXPECT_EQ(DateFormats::referenceDate().toSecsSinceEpoch(), 978307200);
    // A quarter second is exactly 250 ms, so millisecond storage loses nothing on the way back.
    const QDateTime date = DateFormats::dateFromReferenceSeconds(700000000.25);
    EXPECT_DOUBLE_EQ(DateFormats::secondsSinceReferenceDate(date), 700000000.25);
}

TEST(DateFormatsTest, ShanghaiIsUtcPlusEight)
{
    const QDateTime date(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(DateFormats::shanghai().offsetFromUtc(date), 8 * 3600);
}
