/*
 * Finds party names with patterns and word lists, then brings them to one comparable spelling.
 * Notice text goes through three capture patterns and folder names through a lawsuit pattern or a
 * step-by-step stripping of case number, brackets and role label. Both routes end in
 * normalizedPartyNames, which splits, cleans, filters and removes duplicates, with nameNormalForm
 * deciding the final spelling. The compiled patterns are kept per thread and the word lists are
 * constant, so no call affects the result of another.
 */
#include "PartyNameExtraction.h"

#include "model/CaseNumberExtraction.h"
#include "platform/core/TextRules.h"

#include <QSet>

#include <array>

// \p{sc=Han} is the Han script alone: PCRE2's \p{Han} would also take 、。【】 and similar marks.
// (*ANY) gives "." and "$" the same line ends as the ICU patterns these rules were written in.

namespace {

// Compiled once per thread: QRegularExpression is reentrant but not thread-safe, so threads must
// not share one object.
const QRegularExpression &whitespacePattern()
{
    thread_local const QRegularExpression pattern = TextRules::unicodeRegex(QStringLiteral("\\s+"));
    return pattern;
}

// The spelling that names are compared in: "张三 (北京)" becomes "张三（北京）". Inner blanks go too, so a
// name broken by a line end still equals the unbroken one.
QString nameNormalForm(const QString &name)
{
    QString normalized = name;
    normalized.replace(QLatin1Char('('), QStringLiteral("（")).replace(QLatin1Char(')'), QStringLiteral("）"));
    normalized.remove(whitespacePattern());
    return TextRules::trimmed(normalized);
}

bool containsAny(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

bool endsWithAny(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (text.endsWith(word))
            return true;
    }
    return false;
}

// Searches like any match; it covers the whole text just because the patterns passed in are
// anchored with ^ and $. A new pattern needs both anchors.
bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

// Looked up as substrings, so a word added here rejects every folder name that contains it
// anywhere.
const QStringList &categoryWords()
{
    static const QStringList words = QString::fromUtf8(
        "案件 材料 资料 证据 文书 判决 裁定 传票 送达 归档 卷宗 开庭 庭审 执行 保全 诉讼 合同 附件 原件 复印件 "
        "扫描 照片 录音 视频 清单 目录 回单 票据 流水 记录 说明 其他 待办 已办 在办 已结 网立 身份 代理 一审 "
        "二审 再审 上诉 仲裁 调解 事故 客户 民事 刑事 行政 商事 阶段 年度 年份 类别 备份").split(QLatin1Char(' '));
    return words;
}

// Compared with the end of a name, so the single characters at the end of the list also accept
// short names such as "某某店".
const QStringList &organisationSuffixes()
{
    static const QStringList suffixes = QString::fromUtf8(
        "公司 集团 银行 支行 合作社 事务所 委员会 政府 中心 医院 学校 协会 基金会 商行 商店 经营部 工作室 "
        "厂 店 局 院 所 站 村").split(QLatin1Char(' '));
    return suffixes;
}

} // namespace

QStringList PartyNameExtraction::regexCaptures(const QRegularExpression &pattern, const QString &text)
{
    QStringList captures;
    if (!pattern.isValid())
        return captures;
    // Both tests skip a match in which group 1 took no part; a group that matched empty text is
    // still returned as an empty string.
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text)) {
        if (match.lastCapturedIndex() < 1 || !match.hasCaptured(1))
            continue;
        captures.append(match.captured(1));
    }
    return captures;
}

QStringList PartyNameExtraction::parentheticalPartyNames(const QString &text)
{
    thread_local const QRegularExpression pattern =
        TextRules::unicodeRegex(QStringLiteral("[（(]([\\p{sc=Han}·]{2,20})[）)]"));
    // Compared with the whole capture: "（保证）" is dropped, while "（保证人）" is kept as a name.
    static const QStringList stopWords = QString::fromUtf8("死亡 已故 保证 信用 线上 线下").split(QLatin1Char(' '));
    QStringList names;
    for (const QString &capture : regexCaptures(pattern, text)) {
        if (!stopWords.contains(capture))
            names.append(capture);
    }
    return names;
}

// For example, "与张三（李四）、王五等人" splits into two pieces and gives 张三, 李四, 王五.
QStringList PartyNameExtraction::normalizedPartyNames(const QStringList &rawNames)
{
    thread_local const QRegularExpression separators = TextRules::unicodeRegex(QStringLiteral("[、，,；;\\n]"));
    thread_local const QRegularExpression leadingJoiners = TextRules::unicodeRegex(QStringLiteral("^(?:与|和|及)+"));
    thread_local const QRegularExpression trailingEtc = TextRules::unicodeRegex(QStringLiteral("(*ANY)(?:等人|等)$"));
    thread_local const QRegularExpression parenthesised =
        TextRules::unicodeRegex(QStringLiteral("（[^（）]{1,20}）|\\([^()]{1,20}\\)"));
    thread_local const QRegularExpression nameCharacters =
        TextRules::unicodeRegex(QStringLiteral("^[\\p{sc=Han}A-Za-z0-9·（）()]+$"));
    static const QStringList notNames = QString::fromUtf8("人民法院 法院 法官 律师 案件").split(QLatin1Char(' '));

    QStringList result;
    QSet<QString> taken;
    for (const QString &rawName : rawNames) {
        for (const QString &rawPiece : rawName.split(separators)) {
            QString piece = TextRules::trimmed(rawPiece);
            piece.remove(leadingJoiners);
            piece.remove(trailingEtc);
            // Must run before the parentheses are removed below, or the names inside them would be
            // lost.
            const QStringList parenthetical = parentheticalPartyNames(piece);
            piece.remove(parenthesised);
            for (const QString &candidate : QStringList {piece} + parenthetical) {
                const QString name = nameNormalForm(candidate);
                const int length = TextRules::graphemeCount(name);
                // Length is counted in visible characters after normalising. Words from notNames
                // reject a name wherever they occur in it, and taken spans all raw names, so a
                // repeat in a later entry is dropped too.
                if (length < 2 || length > 60 || !matchesWhole(nameCharacters, name) || containsAny(name, notNames)
                    || taken.contains(name))
                    continue;
                taken.insert(name);
                result.append(name);
            }
        }
    }
    return result;
}

// Accepts 2023, 2023年 and 2023年度; normalising first lets "2023 年" match as well.
bool PartyNameExtraction::isCategoryOrYearFolderName(const QString &folderName)
{
    thread_local const QRegularExpression yearFolder = TextRules::unicodeRegex(QStringLiteral("(*ANY)^\\d{4}年?(?:度)?$"));
    const QString name = nameNormalForm(folderName);
    return containsAny(name, categoryWords()) || matchesWhole(yearFolder, name);
}

QStringList PartyNameExtraction::partyNamesFromCaseFolderName(const QString &folderName)
{
    thread_local const QRegularExpression lawsuit = TextRules::unicodeRegex(
        QStringLiteral("(*ANY)诉(.+?)(?:金融借款合同纠纷|借款合同纠纷|买卖合同纠纷|合同纠纷|纠纷)"));
    thread_local const QRegularExpression endBrackets =
        TextRules::unicodeRegex(QStringLiteral("(*ANY)^[【\\[\\s]+|[】\\]\\s]+$"));
    thread_local const QRegularExpression roleLabel =
        TextRules::unicodeRegex(QStringLiteral("^(?:原告|被告|申请人|被申请人|申请执行人|被执行人)[：:]"));
    thread_local const QRegularExpression personalName = TextRules::unicodeRegex(QStringLiteral("^[\\p{sc=Han}A-Za-z·]+$"));

    // The lazy capture ends at the first listed cause, so "张三诉李四买卖合同纠纷" gives 李四. The side before
    // 诉 is not captured, and a hit here skips the category and length checks below.
    const QStringList sued = normalizedPartyNames(regexCaptures(lawsuit, folderName));
    if (!sued.isEmpty())
        return sued;

    // The order matters: removing the case number first exposes the outer brackets, and the role
    // label is matched at the very start, so "【被告：张三】" must lose its brackets before the label can
    // go.
    QString remainder = folderName;
    remainder.remove(CaseNumberExtraction::structuredPattern());
    remainder.remove(CaseNumberExtraction::loosePattern());
    remainder.remove(endBrackets);
    remainder.remove(roleLabel);
    remainder = TextRules::trimmed(remainder);

    QStringList accepted;
    for (const QString &name : normalizedPartyNames({remainder})) {
        // Tested before the suffixes, so that "执行局" is rejected for containing 执行 although it ends
        // in 局.
        if (isCategoryOrYearFolderName(name))
            continue;
        if (endsWithAny(name, organisationSuffixes())) {
            accepted.append(name);
            continue;
        }
        // Without an organisation suffix, only 2 to 6 characters with no digits or parentheses
        // pass as a person's name.
        const int length = TextRules::graphemeCount(name);
        if (length >= 2 && length <= 6 && matchesWhole(personalName, name))
            accepted.append(name);
    }
    return accepted;
}

QStringList PartyNameExtraction::partyNamesFromNoticeText(const QString &noticeText)
{
    thread_local const std::array<QRegularExpression, 3> patterns {
        TextRules::unicodeRegex(QStringLiteral(
            "(*ANY)你申请(?:执行|保全)(?:与)?(.+?)(?:财产保全|(?:金融借款合同|借款合同|买卖合同|保证合同|融资租赁合同|合同"
            "|借款|民间借贷|追偿权|劳动争议)纠纷)一案")),
        TextRules::unicodeRegex(QStringLiteral("(*ANY)被执行人(?:为)?(.+?)(?:，|。|；|已|未|名下)")),
        TextRules::unicodeRegex(QStringLiteral("(*ANY)被保全人(?:为)?(.+?)(?:，|。|；|已|未|名下)")),
    };
    // Names come out grouped by pattern, not by position in the notice. A capture may hold a list:
    // "被执行人张三、李四名下" yields "张三、李四", which normalizedPartyNames then splits.
    QStringList captures;
    for (const QRegularExpression &pattern : patterns)
        captures += regexCaptures(pattern, noticeText);
    return normalizedPartyNames(captures);
}

// Neither splits nor filters, so a one-character name survives here, unlike in
// normalizedPartyNames.
QStringList PartyNameExtraction::uniquePartyNames(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names) {
        const QString normalized = nameNormalForm(name);
        if (!normalized.isEmpty() && !result.contains(normalized))
            result.append(normalized);
    }
    return result;
}
