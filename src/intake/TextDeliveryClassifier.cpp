/*
 * Turns a message body into a document title by trying rules from the most explicit to the vaguest
 * and returning at the first that fits. Whitespace is collapsed first, so the later tests all see
 * the same one-line text. Then come the keyword table, wording of an execution result, wording of
 * a summons, and last a generic title that needs four signs together. A body that fits none of
 * them yields no title.
 */
#include "TextDeliveryClassifier.h"

#include "intake/CourtMessageParser.h"
#include "platform/core/TextRules.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// The title may differ from the keyword that selects it: 告知书 gives 法院告知书.
struct TitleRule {
    const char *keyword;
    const char *title;
};

// Longer keywords stand before the shorter ones they contain, so the most specific title wins.
constexpr std::array<TitleRule, 24> titleRules {{
    {"执行结果告知书", "执行结果告知书"},
    {"民事传票", "民事传票"},
    {"刑事传票", "刑事传票"},
    {"行政传票", "行政传票"},
    {"开庭传票", "开庭传票"},
    {"开庭通知书", "开庭通知书"},
    {"开庭通知", "开庭通知"},
    {"执行通知书", "执行通知书"},
    {"报告财产令", "报告财产令"},
    {"限制消费令", "限制消费令"},
    {"受理案件通知书", "受理案件通知书"},
    {"应诉通知书", "应诉通知书"},
    {"举证通知书", "举证通知书"},
    {"缴费通知书", "缴费通知书"},
    {"交纳诉讼费用通知书", "交纳诉讼费用通知书"},
    {"执行裁定书", "执行裁定书"},
    {"民事裁定书", "民事裁定书"},
    {"民事判决书", "民事判决书"},
    {"调解书", "调解书"},
    {"裁定书", "裁定书"},
    {"判决书", "判决书"},
    {"告知书", "法院告知书"},
    {"通知书", "法院通知书"},
    {"传票", "传票"},
}};

// Words must be parted by exactly one space: a doubled space would give an empty word, which every
// body contains, so countContained would count it.
QStringList words(const char *spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(QLatin1Char(' '));
}

// Counts the candidates that occur, not their occurrences: a phrase repeated three times still
// adds one.
int countContained(const QString &body, const QStringList &candidates)
{
    return static_cast<int>(std::count_if(candidates.cbegin(), candidates.cend(),
                                          [&](const QString &word) { return body.contains(word); }));
}

} // namespace

std::optional<QString> TextDeliveryClassifier::documentTitle(const QString &messageBody)
{
    static const QStringList executionResultPhrases = words("现将执行情况告知 执行情况如下 执行结果如下");
    static const QStringList summonsDetails = words("应到时间 开庭时间 应到处所 开庭地点 传唤事由 审判庭");
    static const QStringList schedulingWords = words("定于 兹定于");
    static const QStringList noticePhrases = words("现告知如下 特此告知 通知如下 送达如下");
    static const QStringList actionWords = words("执行 开庭 到庭 履行 裁定 判决 举证 应诉 缴费 期限 传唤 送达");
    thread_local const QRegularExpression collapse = TextRules::unicodeRegex(QStringLiteral("\\s+"));

    QString body = messageBody;
    body.replace(collapse, QStringLiteral(" "));
    body = TextRules::trimmed(body);
    if (body.isEmpty())
        return std::nullopt;

    for (const TitleRule &rule : titleRules) {
        if (body.contains(QString::fromUtf8(rule.keyword)))
            return QString::fromUtf8(rule.title);
    }

    const QString executionResultTitle = QStringLiteral("执行结果告知书");
    if (body.contains(QStringLiteral("执行结果")))
        return executionResultTitle;
    if (body.contains(QStringLiteral("执行")) && countContained(body, executionResultPhrases) > 0)
        return executionResultTitle;

    const QString summonsTitle = QStringLiteral("传票");
    // One detail alone is too weak: 开庭时间 with 开庭地点 counts 2 and makes a summons, while 开庭时间 by
    // itself counts 1 and falls through.
    if (countContained(body, summonsDetails) >= 2)
        return summonsTitle;
    if (countContained(body, schedulingWords) > 0 && body.contains(QStringLiteral("开庭")))
        return summonsTitle;

    const bool namesCourtOrCase =
        body.contains(QStringLiteral("法院")) || CourtMessageParser::caseNumberPattern().match(body).hasMatch();
    // The length is taken from the collapsed body, so runs of blanks cannot lift a short message
    // to 50.
    if (TextRules::graphemeCount(body) >= 50 && namesCourtOrCase && countContained(body, noticePhrases) > 0
        && countContained(body, actionWords) > 0)
        return QStringLiteral("法院短信送达文书");
    return std::nullopt;
}
