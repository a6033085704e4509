#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// How a summons' fields are read from its text: the label, case-number, court and date patterns and
// their fallbacks. Pure functions, so each rule can be tested without a PDF.
class SummonsTextRules
{
public:
    // A date and time read from a text, and where it stands in that text.
    struct DateMention {
        QDateTime start {};
        qsizetype begin = 0;
        qsizetype end = 0;

        bool operator==(const DateMention &) const = default;
    };

    // For a document not named a summons: its text, blanks removed, mentions 传票 and either 应到时间
    // or 传唤事由.
    static bool looksLikeSummons(const QString &text);

    // Recognised text reads like a text layer: the colons, semicolons and parentheses that recognition
    // returns as ASCII beside Chinese text become full-width, and blanks between Chinese characters go.
    static QString normalizedRecognizedText(const QString &text);

    // The text split at every line break, inner blanks collapsed to one space, trimmed, empty lines dropped.
    static QStringList normalizedLines(const QString &text);

    // The value after "label：" on the first line that starts with the label, unless that value starts
    // with another summons label.
    static std::optional<QString> labeledValue(const QString &label, const QStringList &lines);
    // "（2024）京0105民初12345号", rebuilt without blanks from the first case number in the text.
    static std::optional<QString> caseNumber(const QString &text);
    // The shortest court name found on any line.
    static std::optional<QString> courtName(const QStringList &lines);
    // The first hearing date and time that exists in the calendar, read in the given zone. Digits
    // broken by blanks or line ends ("2026年3\n月20日", "9 时 30 分") are read whole.
    static std::optional<QDateTime> hearingDate(const QString &text, const QTimeZone &zone);
    // Every date and time of the text that exists in the calendar, in text order.
    static QList<DateMention> dateMentions(const QString &text, const QTimeZone &zone);
    // The date and time the text states as the hearing: the first after 应到时间, 开庭时间 or 定于; else
    // the first next to 开庭, 审理, 到庭 or 出庭 in its sentence. Any other date (a notice's, a
    // reception's) is never taken for the hearing.
    static std::optional<DateMention> statedHearingDate(const QString &text, const QTimeZone &zone);
    // Capture 1 of the pattern's first match, trimmed.
    static std::optional<QString> firstCapture(const QString &pattern, const QString &text);

    // The first line that is just a purpose such as 开庭.
    static std::optional<QString> hearingPurposeFallback(const QStringList &lines);
    // A line shortly after the hearing-time line, skipping contact lines.
    static std::optional<QString> venueFallback(const QStringList &lines, const QTimeZone &zone);
    // The same after a known hearing-time line. A labelled line gives its value only when the label
    // names a place (开庭地点：第三法庭); other labelled lines are passed over.
    static std::optional<QString> venueAfterLine(const QStringList &lines, qsizetype dateLine);
    // The place the hearing sentence names right after its time: "在本院第三法庭开庭审理" gives 第三法庭.
    static std::optional<QString> venueInSentence(const QString &text, qsizetype from);
    // The court a message names as its sender: "【北京市朝阳区人民法院】…".
    static std::optional<QString> senderCourt(const QStringList &lines);
    // Whom a message is addressed to: "【…人民法院】张三：" or "（2024）京0105民初1号张三：" gives 张三.
    static std::optional<QString> addressee(const QStringList &lines);
    // A line naming a dispute shortly after the case-number line; of a long line only the clause that
    // names it, and nothing when that is long too.
    static std::optional<QString> causeFallback(const QStringList &lines);
    // The longest parenthesised part of a document name that is not a year, a case reference or the
    // mark of a PDF made from a message.
    static std::optional<QString> parenthesizedValue(const QString &documentName);
};
