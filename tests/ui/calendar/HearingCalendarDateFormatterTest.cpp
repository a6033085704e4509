/*
 * Checks that the hearing date formatters give Beijing time in Chinese whatever zone the machine
 * is set to. The rows pair a formatter with a UTC instant and the expected text. The test runs a
 * row under two values of TZ, set and restored by a scope object, so a formatter that used local
 * time would fail under New York.
 */
#include "ui/calendar/HearingCalendarDateFormatter.h"

#include "common/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct FormatterRow {
    const char *name;
    // A function and not the formatter itself, so the test asks for the formatter while the
    // changed zone is in force.
    const HearingCalendarDateFormatter &(*formatter)();
    QDateTime date;
    const char *expected;
};

// Instants are given in UTC so the table does not depend on the machine's zone. Beijing is eight
// hours ahead: 16:15 on 8 January becomes 00:15 on the 9th, which the rows after midnight expect.
QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// 09:30 in Beijing on 1 March is still 29 February in New York; 00:15 on 9 January is 8 January there.
const FormatterRow formatterRows[] = {
    {"timestampMorning", &HearingCalendarDateFormatter::timestampFormatter, utc(2024, 3, 1, 1, 30), "2024年3月1日 09:30"},
    {"rowDateMorning", &HearingCalendarDateFormatter::rowDateFormatter, utc(2024, 3, 1, 1, 30), "2024年3月1日 周五 09:30"},
    {"hearingDateMorning", &HearingCalendarDateFormatter::hearingDateFormatter, utc(2024, 3, 1, 1, 30),
     "2024年3月1日 星期五 09:30"},
    {"monthSingleDigit", &HearingCalendarDateFormatter::monthFormatter, utc(2024, 3, 1, 1, 30), "3月"},
    {"daySingleDigit", &HearingCalendarDateFormatter::dayFormatter, utc(2024, 3, 1, 1, 30), "1"},
    {"timestampAfternoon", &HearingCalendarDateFormatter::timestampFormatter, utc(2024, 12, 25, 6, 5),
     "2024年12月25日 14:05"},
    {"rowDateAfternoon", &HearingCalendarDateFormatter::rowDateFormatter, utc(2024, 12, 25, 6, 5),
     "2024年12月25日 周三 14:05"},
    {"hearingDateAfternoon", &HearingCalendarDateFormatter::hearingDateFormatter, utc(2024, 12, 25, 6, 5),
     "2024年12月25日 星期三 14:05"},
    {"monthTwoDigits", &HearingCalendarDateFormatter::monthFormatter, utc(2024, 12, 25, 6, 5), "12月"},
    {"dayTwoDigits", &HearingCalendarDateFormatter::dayFormatter, utc(2024, 12, 25, 6, 5), "25"},
    {"rowDateAfterMidnight", &HearingCalendarDateFormatter::rowDateFormatter, utc(2024, 1, 8, 16, 15),
     "2024年1月9日 周二 00:15"},
    {"hearingDateAfterMidnight", &HearingCalendarDateFormatter::hearingDateFormatter, utc(2024, 1, 8, 16, 15),
     "2024年1月9日 星期二 00:15"},
    {"dayAfterMidnight", &HearingCalendarDateFormatter::dayFormatter, utc(2024, 1, 8, 16, 15), "9"},
    {"monthAfterMidnight", &HearingCalendarDateFormatter::monthFormatter, utc(2024, 1, 8, 16, 15), "1月"},
};

// Sets the process's time zone for the scope and puts the earlier one back.
class MachineTimeZone
{
public:
    // The initialisers read the old value before the body overwrites it. TZ belongs to the whole
    // process, so nested objects must end in reverse order, as scopes do.
    explicit MachineTimeZone(const QByteArray &zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
    }
    ~MachineTimeZone()
    {
        // The flag is needed because qgetenv gives an empty value both for an unset variable and
        // for one set to nothing; only the first case should be unset again.
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
    }

private:
    bool m_hadZone;
    QByteArray m_previous;
};

class HearingCalendarDateFormatterTest : public testing::TestWithParam<FormatterRow> {};

TEST_P(HearingCalendarDateFormatterTest, GivesBeijingTextWhateverTheMachineZone)
{
    const FormatterRow &row = GetParam();
    for (const QByteArray &zone : {QByteArrayLiteral("America/New_York"), QByteArrayLiteral("Asia/Shanghai")}) {
        SCOPED_TRACE(zone.constData());
        // Lives for one pass of the loop, so the earlier zone is back before the next one is set.
        // It needs a name, since an unnamed temporary would end on this line.
        const MachineTimeZone machineZone(zone);
        // The machine's zone really is the one set.
        EXPECT_EQ(row.date.toLocalTime().offsetFromUtc(), QTimeZone(zone).offsetFromUtc(row.date));
        // One expected text serves both zones; under Shanghai alone a formatter using local time
        // would pass unnoticed.
        EXPECT_EQ(row.formatter().string(row.date), QString::fromUtf8(row.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HearingCalendarDateFormatterTest, testing::ValuesIn(formatterRows),
                         [](const testing::TestParamInfo<FormatterRow> &info) { return info.param.name; });

} // namespace
