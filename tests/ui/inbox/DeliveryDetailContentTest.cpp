/*
 * Checks the texts, symbols and choices behind the delivery detail without building a window.
 * Small helpers make a task, an archive record, a summons or a calendar record with fixed values;
 * each test then sets the few fields it is about and compares what the content functions return.
 * The expected sentences are written out in full, so a change of wording in those functions has to
 * be made here too. Tables drive the cases with many variants: parsing lines, links, calendar
 * records and calendar application messages. One test needs real folders, because it compares
 * directories through a symbolic link.
 */
#include "common/TestSupport.h"
#include "ui/inbox/CaseMatchSectionContent.h"
#include "ui/inbox/DeliveryDetailContent.h"
#include "ui/inbox/MessageSectionContent.h"
#include "ui/inbox/SummonsSectionContent.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Gives the values that expected texts repeat, such as #812 and 12368. The fields not set here
// keep their defaults, and several tests depend on that to reach the placeholder texts.
DeliveryTask taskWithStatus(DeliveryTaskStatus status)
{
    DeliveryTask task;
    task.id = QUuid::createUuid();
    task.messageID = 812;
    task.status = status;
    task.sender = QStringLiteral("12368");
    task.receivedAt = QDateTime(QDate(2026, 3, 4), QTime(1, 5), QTimeZone::utc());
    return task;
}

TEST(DetailArrangement, InitiallyIgnoredWinsThenOnlyExpansiveHasTwoColumns)
{
    // The ignored task is tried at the expansive breakpoint on purpose: width alone would give two
    // columns there, so the result proves that the status is decided first.
    EXPECT_EQ(detailArrangement(taskWithStatus(DeliveryTaskStatus::ignored), Breakpoint::expansive),
              DetailArrangement::initiallyIgnored);
    EXPECT_EQ(detailArrangement(taskWithStatus(DeliveryTaskStatus::completed), Breakpoint::expansive),
              DetailArrangement::twoColumns);
    // wide is not enough for two columns; the same completed task falls back to one.
    EXPECT_EQ(detailArrangement(taskWithStatus(DeliveryTaskStatus::completed), Breakpoint::wide),
              DetailArrangement::singleColumn);
}

TEST(RearchiveConfirmation, MessageFromTaskAndFolder)
{
    // The task has no case number, matched folder or documents, so the full message below shows
    // each fallback: 案号待确认, 当前目录记录缺失 and a count of 0.
    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::completed);
    // Without a chosen folder the message is only the hint that none was chosen, with no details
    // of the case.
    EXPECT_EQ(rearchiveConfirmationMessage(task, std::nullopt), QStringLiteral("尚未选择新的案件目录。"));
    EXPECT_EQ(rearchiveConfirmationMessage(task, QStringLiteral("/cases/新目录")),
              QStringLiteral("案件：案号待确认\n当前目录：当前目录记录缺失\n新目录：/cases/新目录\n\n将把 0 份已校验 PDF "
                             "重新归档到所选目录。原目录中的文件不会自动删除，案件仍保持“已归档”，审理及执行状态不变。"));
}

TEST(RearchiveOutcome, SentenceFromTheReArchiveState)
{
    // The closing slash must not leave the name empty: /cases/甲案/ is shown as 甲案.
    EXPECT_EQ(rearchiveOutcomeMessage(CaseArchiveState::succeeded({.documentCount = 3}), QStringLiteral("/cases/甲案/")),
              QStringLiteral("已将 3 份文书重新归档到“甲案”。原目录文件未删除，请核对后自行处理。"));
    // A failure passes its own message on unchanged and needs no folder, while an unfinished
    // archive gives no sentence at all.
    EXPECT_EQ(rearchiveOutcomeMessage(CaseArchiveState::failed(QStringLiteral("同一目录"), false), {}),
              QStringLiteral("同一目录"));
    EXPECT_EQ(rearchiveOutcomeMessage(CaseArchiveState::working(), {}), std::nullopt);
}

TEST(PartyMatchOutcome, OneSentencePerBranch)
{
    // With the flag set, the status picks the next step: downloaded documents go on to archiving
    // and a ready task goes on to its download. The sentence tells the user which of the two has
    // begun, so both values are compared together.
    EXPECT_EQ(partyMatchOutcome(DeliveryTaskStatus::downloaded, true),
              (PartyMatchOutcome {PartyMatchFollowUp::archive, QStringLiteral("已保存本地案件目录关联；正在归档已校验文书。")}));
    EXPECT_EQ(partyMatchOutcome(DeliveryTaskStatus::readyToDownload, true),
              (PartyMatchOutcome {PartyMatchFollowUp::download, QStringLiteral("已保存本地案件目录关联；正在获取法院文书。")}));
    EXPECT_EQ(partyMatchOutcome(DeliveryTaskStatus::pendingReview, false),
              (PartyMatchOutcome {PartyMatchFollowUp::none, QStringLiteral("已保存本地案件目录关联。")}));
}

TEST(MessageBody, LoadedJoinedUnavailableAndLoading)
{
    // One row id means nothing was joined, so joinLine stays empty. With three ids the line gives
    // the count and lists them in order as #812, #813 and #814.
    EXPECT_EQ(messageBodyContent(MessageBodyLoadState::loaded(QStringLiteral("正文")), {812}, 812),
              (MessageBodyContent {MessageBodyContent::Kind::loaded, std::nullopt, QStringLiteral("正文")}));
    EXPECT_EQ(messageBodyContent(MessageBodyLoadState::loaded(QStringLiteral("正文")), {812, 813, 814}, 812).joinLine,
              QStringLiteral("已安全拼接 3 条同批长短信：#812、#813、#814"));
    // The reason for the failure takes the place of the body text, and the kind tells the two
    // apart.
    EXPECT_EQ(messageBodyContent(MessageBodyLoadState::unavailable(QStringLiteral("无法读取")), {}, 812),
              (MessageBodyContent {MessageBodyContent::Kind::unavailable, std::nullopt, QStringLiteral("无法读取")}));
    const MessageBodyContent idle = messageBodyContent(MessageBodyLoadState::idle(), {}, 812);
    // A body not yet asked for looks the same as one being loaded, so the view does not change
    // when loading begins.
    EXPECT_EQ(idle, messageBodyContent(MessageBodyLoadState::loading(), {}, 812));
    EXPECT_EQ(idle.text, QStringLiteral("正在按短信记录 #812 只读加载正文…"));
}

struct ParsingRow {
    const char *name;
    std::optional<DeliveryTaskSource> source;
    QList<qint64> rowIDs;
    std::optional<QStringList> parties;
    std::optional<QString> link;
    // Matters only when there is no link: the row with both a link and a title shows just the link
    // block, and the row with a title alone gains the 送达形式 line.
    std::optional<QString> documentTitle;
    const char *expected; // "label=value" lines joined by "|", the link block as "link"
};

// A task without a source counts as one from the message database, and without row ids its
// messageID supplies #812. Two ids change the label from 短信记录 to 短信分段. A pasted task drops that
// line even though 812 is passed in. An empty party list adds no line, just like an absent one.
const ParsingRow parsingRows[] = {
    {"messagesWithOneRow", DeliveryTaskSource::messages, {812}, std::nullopt, std::nullopt, std::nullopt,
     "导入方式=信息数据库|短信记录=#812|接收时间={time}|发件人=12368"},
    {"noSourceWithoutRowsUsesMessageID", std::nullopt, {}, QStringList {}, std::nullopt, std::nullopt,
     "导入方式=信息数据库|短信记录=#812|接收时间={time}|发件人=12368"},
    {"joinedSegments", DeliveryTaskSource::messages, {812, 813}, QStringList {QStringLiteral("甲"), QStringLiteral("乙")},
     std::nullopt, std::nullopt,
     "导入方式=信息数据库|短信分段=#812、#813|接收时间={time}|发件人=12368|当事人=甲、乙"},
    {"pastedHasNoRowLine", DeliveryTaskSource::pastedText, {812}, std::nullopt, QStringLiteral("https://x"),
     QStringLiteral("通知"), "导入方式=粘贴短信|接收时间={time}|发件人=12368|link"},
    {"bodyOnlyNotice", DeliveryTaskSource::messages, {}, std::nullopt, std::nullopt, QStringLiteral("开庭通知"),
     "导入方式=信息数据库|短信记录=#812|接收时间={time}|发件人=12368|送达形式=12368 短信正文（完整生成 PDF）"},
};

class ParsingLinesTest : public testing::TestWithParam<ParsingRow> {};

TEST_P(ParsingLinesTest, MatchesTable)
{
    const ParsingRow &row = GetParam();
    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::readyToDownload);
    task.source = row.source;
    task.partyNames = row.parties;
    task.originalURL = row.link;
    task.messageDocumentTitle = row.documentTitle;
    QStringList lines;
    // Each line is flattened to one string so that order and presence are compared along with the
    // content. A link line is reduced to a bare word, so its label and value are not tested here.
    for (const ParsingLine &line : parsingLines(task, row.rowIDs))
        lines.append(line.kind == ParsingLine::Kind::deliveryLink ? QStringLiteral("link")
                                                                 : line.label + QLatin1Char('=') + line.value);
    // The task's time is fixed in UTC but shown in local time, so the text depends on the
    // machine's zone. Filling it in with receivedAtText keeps the rows valid in any zone; the
    // format itself is pinned by the test that follows.
    const QString expected = QString::fromUtf8(row.expected).replace(QStringLiteral("{time}"),
                                                                     receivedAtText(task.receivedAt));
    EXPECT_EQ(lines.join(QLatin1Char('|')), expected);
}

TEST(ReceivedAt, DateThenHoursAndMinutesInLocalTime)
{
    // A QDateTime built without a zone is already local, so 09:05 is expected wherever the test
    // runs. Month and day have no leading zero, hours and minutes do.
    EXPECT_EQ(receivedAtText(QDateTime(QDate(2026, 3, 4), QTime(9, 5))), QStringLiteral("2026年3月4日 09:05"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ParsingLinesTest, testing::ValuesIn(parsingRows),
                         [](const testing::TestParamInfo<ParsingRow> &info) { return info.param.name; });

struct LinkRow {
    const char *name;
    const char *link;
    bool mayOpen;
};

// The scheme must be https, the host must match as a whole, no user name may be present, and the
// port may be left out or be 443. The path must be /zxfw itself or lie below it, so /zxfwx/ is
// refused although it begins with the same letters. Blanks and line breaks around the link are
// ignored.
const LinkRow linkRows[] = {
    {"courtPage", "https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=1", true},
    {"surroundingBlanks", "  https://zxfw.court.gov.cn/zxfw/index \n", true},
    {"exactPath", "https://zxfw.court.gov.cn/zxfw", true},
    {"explicitPort443", "https://zxfw.court.gov.cn:443/zxfw/", true},
    {"plainHTTP", "http://zxfw.court.gov.cn/zxfw/", false},
    {"otherHost", "https://zxfw.court.gov.cn.example.com/zxfw/", false},
    {"userName", "https://user@zxfw.court.gov.cn/zxfw/", false},
    {"otherPort", "https://zxfw.court.gov.cn:8443/zxfw/", false},
    {"pathOutsideZxfw", "https://zxfw.court.gov.cn/zxfwx/", false},
};

class DeliveryLinkTest : public testing::TestWithParam<LinkRow> {};

TEST_P(DeliveryLinkTest, OnlyTrustedLinksOpen)
{
    EXPECT_EQ(mayOpenDeliveryURL(QString::fromUtf8(GetParam().link)), GetParam().mayOpen);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeliveryLinkTest, testing::ValuesIn(linkRows),
                         [](const testing::TestParamInfo<LinkRow> &info) { return info.param.name; });

// Has a test of its own because the table passes each link through a string and so cannot express
// a missing one.
TEST(DeliveryLink, AbsentLinkNeverOpens)
{
    EXPECT_FALSE(mayOpenDeliveryURL(std::nullopt));
}

// The documents exist by name only: a count of 2 gives 0.pdf and 1.pdf, and a count of 0 leaves
// the list empty. No file or folder is created on disk.
CaseArchiveDirectoryRecord recordAt(const QString &path, int documents)
{
    CaseArchiveDirectoryRecord record;
    record.id = QUuid::createUuid();
    record.directoryPath = path;
    for (int index = 0; index < documents; ++index)
        record.documents.append(DeliveryDocument {.name = QStringLiteral("%1.pdf").arg(index)});
    return record;
}

TEST(EarlierArchiveFolders, SameFolderIsNotEarlierEvenWithSlashOrLink)
{
    // The folders are real because a link can only be resolved on disk; they are removed again
    // when root goes out of scope.
    QTemporaryDir root;
    const QString current = root.filePath(QStringLiteral("甲案"));
    const QString older = root.filePath(QStringLiteral("旧目录"));
    ASSERT_TRUE(QDir().mkpath(current) && QDir().mkpath(older));
    // The first argument is the target and the second the link to create, so 链接 is another path to
    // the current folder.
    ASSERT_TRUE(QFile::link(current, root.filePath(QStringLiteral("链接"))));

    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::completed);
    task.matchedCasePath = current;
    // Five records, three of which name the current folder: with a closing slash, through the link
    // and directly. That leaves the older folder and the one that does not exist.
    task.archiveDirectoryRecords = QList<CaseArchiveDirectoryRecord> {
        recordAt(older, 2), recordAt(current + QLatin1Char('/'), 1), recordAt(root.filePath(QStringLiteral("链接")), 1),
        recordAt(current, 3), recordAt(root.filePath(QStringLiteral("不存在")), 0)};
    const QList<CaseArchiveDirectoryRecord> earlier = earlierArchiveFolders(task);
    // Has to stop the test on a mismatch, since the next lines index into the list.
    ASSERT_EQ(earlier.size(), 2);
    EXPECT_EQ(earlier[0].directoryPath, older);
    // The second entry is the folder missing from disk, so a record is listed even when its folder
    // is gone and it has no documents. Order follows the task's records.
    EXPECT_EQ(earlierArchiveFolderDetail(earlier[1]), QStringLiteral("0 份文书 · 原文件未自动删除"));
    EXPECT_EQ(earlierArchiveFoldersLabel(earlier.size()), QStringLiteral("曾用归档目录（2）"));

    // Earlier folders are shown for a completed task only; the same records give an empty list for
    // a downloaded one.
    task.status = DeliveryTaskStatus::downloaded;
    EXPECT_TRUE(earlierArchiveFolders(task).isEmpty());
    task.status = DeliveryTaskStatus::completed;
    // With no current folder there is nothing to compare against, so all five records count as
    // earlier, even those that name one folder three times. The status is set back first, as it
    // would otherwise empty the list.
    task.matchedCasePath.reset();
    EXPECT_EQ(earlierArchiveFolders(task).size(), 5);
}

TEST(CaseMatchSection, FrameLabelNoteAndReason)
{
    EXPECT_EQ(caseMatchSectionFrame(CaseMatchBasis::manualArchiveDirectory),
              (CaseMatchSectionFrame {QStringLiteral("本案归档目录"), QStringLiteral("folder.badge.person.crop")}));
    // Without a basis the section still gets a frame, with a neutral title and a question mark,
    // but the basis label is absent and not a placeholder.
    EXPECT_EQ(caseMatchSectionFrame(std::nullopt),
              (CaseMatchSectionFrame {QStringLiteral("案件匹配"), QStringLiteral("folder.badge.questionmark")}));
    EXPECT_EQ(caseMatchBasisLabel(CaseMatchBasis::caseNumberAndParty), QStringLiteral("案号与当事人共同匹配"));
    EXPECT_EQ(caseMatchBasisLabel(std::nullopt), std::nullopt);
    EXPECT_EQ(caseMatchNote(CaseMatchBasis::manualArchiveDirectory),
              QStringLiteral("该目录由您为本案单独授权；本次归档不会读取、改变或重建全局案件根目录。"));
    // No folder or reason is set on this task, which leads to the default reason and leaves
    // nothing for an open button to open.
    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::pendingReview);
    EXPECT_EQ(unmatchedReason(task), QStringLiteral("尚未形成唯一匹配"));
    EXPECT_FALSE(showsOpenArchiveFolderButton(task));
    EXPECT_EQ(archiveFolderOpenedMessage(QStringLiteral("/cases/甲案")),
              QStringLiteral("已在文件管理器中打开当前归档目录“甲案”。"));
}

// Each call gives a new id, so summonses with equal contents stay distinct and a calendar record
// can belong to just one of them. The case number is the same throughout, leaving the arguments as
// the only difference that matters.
CourtSummonsInformation summonsWith(std::optional<QDateTime> startAt, std::optional<QString> court,
                                    std::optional<QString> venue, std::optional<QString> reviewReason = {})
{
    CourtSummonsInformation summons;
    summons.id = QUuid::createUuid();
    summons.startAt = startAt;
    summons.courtName = court;
    summons.venue = venue;
    summons.reviewReason = reviewReason;
    summons.caseNumber = QStringLiteral("(2026)沪0101民初1号");
    return summons;
}

// The tie to the summons is its id alone. The record can therefore outlive the summons, which the
// header test makes use of.
HearingCalendarRecord recordFor(const CourtSummonsInformation &summons, HearingCalendarWriteStatus status,
                                const QString &detail)
{
    HearingCalendarRecord record;
    record.summonsID = summons.id;
    record.status = status;
    record.detail = detail;
    return record;
}

TEST(SummonsRows, RecordOrWaitingDetail)
{
    const QDateTime hearing(QDate(2026, 5, 6), QTime(1, 30), QTimeZone::utc()); // 09:30 in Shanghai
    const CourtSummonsInformation courtOnly = summonsWith(hearing, QStringLiteral("黄浦法院"), std::nullopt);
    const CourtSummonsInformation timeOnly = summonsWith(hearing, std::nullopt, std::nullopt);
    const CourtSummonsInformation noTime = summonsWith(std::nullopt, std::nullopt, std::nullopt);
    const CourtSummonsInformation noTimeReason = summonsWith(std::nullopt, std::nullopt, std::nullopt,
                                                             QStringLiteral("开庭时间不清晰"));
    const CourtSummonsInformation recorded = summonsWith(hearing, QStringLiteral("黄浦法院"), QStringLiteral("第3法庭"));

    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::completed);
    // The first four have no calendar record and show how the detail is built: time and court
    // joined by a dot, the time alone, a waiting sentence when both are missing, and the review
    // reason in place of that sentence when there is one.
    task.summons = QList<CourtSummonsInformation> {courtOnly, timeOnly, noTime, noTimeReason, recorded};
    // Both records belong to the same summons, and the first in the list wins: the row shows 需要授权
    // and the later created record has no effect.
    task.hearingCalendarRecords = QList<HearingCalendarRecord> {
        recordFor(recorded, HearingCalendarWriteStatus::permissionRequired, QStringLiteral("需要授权")),
        recordFor(recorded, HearingCalendarWriteStatus::created, QStringLiteral("后来的记录不显示")),
    };
    const QList<SummonsRow> rows = summonsRows(task);
    // One row for each summons, in the task's order, so index 4 is the one with records. Two
    // records do not give it two rows.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].detail, QStringLiteral("2026年5月6日 09:30 · 黄浦法院"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("2026年5月6日 09:30"));
    EXPECT_EQ(rows[2].detail, QStringLiteral("已识别传票，等待处理开庭日历。"));
    EXPECT_EQ(rows[3].detail, QStringLiteral("开庭时间不清晰"));
    EXPECT_EQ(rows[0].title, QStringLiteral("已识别传票"));
    EXPECT_EQ(rows[4].title, QStringLiteral("需要连接开庭日历"));
    EXPECT_EQ(rows[4].tint, AppPalette::brand);
    // The record's detail replaces the time, court and venue, although this summons has all three.
    EXPECT_EQ(rows[4].detail, QStringLiteral("需要授权"));

    const SummonsHeader header = summonsHeader(task, true);
    // Opening the calendar is offered for a calendarUnavailable record, and this task has none.
    EXPECT_FALSE(header.showsOpenCalendar);
    EXPECT_EQ(header.retryTitle, QStringLiteral("连接日历并重试"));
}

struct RecordRow {
    const char *name;
    HearingCalendarWriteStatus status;
    const char *symbol;
    AppPalette::Token tint;
    const char *title;
};

// created and alreadyExists look alike apart from the title, since the hearing is in the calendar
// either way. The other three share the warning symbol, and only failed has the negative tint.
// permissionRequired is covered by the test above.
const RecordRow recordRows[] = {
    {"created", HearingCalendarWriteStatus::created, "checkmark.circle.fill", AppPalette::positive, "已添加到开庭日历"},
    {"alreadyExists", HearingCalendarWriteStatus::alreadyExists, "checkmark.circle.fill", AppPalette::positive,
     "开庭日历已有日程"},
    {"needsReview", HearingCalendarWriteStatus::needsReview, "exclamationmark.triangle.fill", AppPalette::brand,
     "传票信息待核对"},
    {"calendarUnavailable", HearingCalendarWriteStatus::calendarUnavailable, "exclamationmark.triangle.fill",
     AppPalette::brand, "iCloud 日历账户不可用"},
    {"failed", HearingCalendarWriteStatus::failed, "exclamationmark.triangle.fill", AppPalette::negative,
     "日历写入未完成"},
};

class SummonsRecordRowTest : public testing::TestWithParam<RecordRow> {};

TEST_P(SummonsRecordRowTest, MatchesTable)
{
    const RecordRow &row = GetParam();
    const CourtSummonsInformation summons = summonsWith(std::nullopt, std::nullopt, std::nullopt);
    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::completed);
    task.summons = QList<CourtSummonsInformation> {summons};
    task.hearingCalendarRecords = QList<HearingCalendarRecord> {recordFor(summons, row.status, QStringLiteral("说明"))};
    // value(0) returns an empty row when the list has none, so a missing row fails the comparisons
    // instead of reading past the end.
    const SummonsRow result = summonsRows(task).value(0);
    EXPECT_EQ(result.symbol, QString::fromUtf8(row.symbol));
    EXPECT_EQ(result.tint, row.tint);
    EXPECT_EQ(result.title, QString::fromUtf8(row.title));
    EXPECT_EQ(result.detail, QStringLiteral("说明"));
}

INSTANTIATE_TEST_SUITE_P(Rows, SummonsRecordRowTest, testing::ValuesIn(recordRows),
                         [](const testing::TestParamInfo<RecordRow> &info) { return info.param.name; });

TEST(SummonsRecordRow, AnotherAccountIsNotCalledICloud)
{
    const CourtSummonsInformation summons = summonsWith(std::nullopt, std::nullopt, std::nullopt);
    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::completed);
    task.summons = QList<CourtSummonsInformation> {summons};
    task.hearingCalendarRecords = QList<HearingCalendarRecord> {
        recordFor(summons, HearingCalendarWriteStatus::calendarUnavailable, QStringLiteral("说明"))};
    // The table's title for the same status names iCloud because no account is passed there. With
    // another account the title is neutral and does not repeat the account's name.
    EXPECT_EQ(summonsRows(task, QStringLiteral("dav.example.org")).value(0).title, QStringLiteral("日历账户不可用"));
}

using OpenOutcome = CalendarApplicationOpener::Outcome;

struct CalendarApplicationRow {
    const char *name;
    OpenOutcome outcome;
    const char *accountName;
    const char *message;
};

// An opened or failed outcome puts the account's name into its message, with wording of its own
// for iCloud when the calendar was opened. The noApplication message leaves the name out and is
// the same for both accounts.
const CalendarApplicationRow calendarApplicationRows[] = {
    {"iCloudOpened", OpenOutcome::opened, "iCloud", "请确认已登录 iCloud 并开启日历同步，返回后点击重试。"},
    {"iCloudWebFailed", OpenOutcome::failed, "iCloud", "无法打开日历，请在日历账户设置中确认 iCloud 日历已开启。"},
    {"otherOpened", OpenOutcome::opened, "dav.example.org", "请确认日历账户 dav.example.org 可用并已开启日历同步，返回后点击重试。"},
    {"otherHandlerFailed", OpenOutcome::failed, "dav.example.org", "无法打开日历，请在日历账户设置中确认 dav.example.org 日历已开启。"},
    // Nothing to open is not a calendar that is switched off.
    {"otherNoApplication", OpenOutcome::noApplication, "dav.example.org", "本机未找到日历应用，请先安装日历应用后再打开。"},
    {"noAccountNoApplication", OpenOutcome::noApplication, "iCloud", "本机未找到日历应用，请先安装日历应用后再打开。"},
};

class CalendarApplicationMessageTest : public testing::TestWithParam<CalendarApplicationRow> {};

TEST_P(CalendarApplicationMessageTest, SaysWhatHappenedToTheCalendarApplication)
{
    const CalendarApplicationRow &row = GetParam();
    EXPECT_EQ(calendarApplicationMessage(row.outcome, QString::fromUtf8(row.accountName)), QString::fromUtf8(row.message));
}

INSTANTIATE_TEST_SUITE_P(Rows, CalendarApplicationMessageTest, testing::ValuesIn(calendarApplicationRows),
                         [](const testing::TestParamInfo<CalendarApplicationRow> &info) { return info.param.name; });

TEST(SummonsHeader, OpenCalendarForAnyUnavailableRecordEvenOfAGoneSummons)
{
    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::completed);
    // The summons is a temporary that is never added to the task, so the record's id matches
    // nothing and no row would show it. The header must look through the records themselves to
    // find the unavailable calendar.
    task.hearingCalendarRecords = QList<HearingCalendarRecord> {
        recordFor(summonsWith(std::nullopt, std::nullopt, std::nullopt), HearingCalendarWriteStatus::calendarUnavailable,
                  {})};
    const SummonsHeader header = summonsHeader(task, false);
    EXPECT_TRUE(header.showsOpenCalendar);
    EXPECT_FALSE(header.showsRetry);
    // The title is filled in even though the retry button is not shown.
    EXPECT_EQ(header.retryTitle, QStringLiteral("重试写入日历"));
}

// The state after a retry decides what happens next: a missing permission leads to connecting the
// account, a failure is shown, and an available calendar needs nothing more. Keeping the first two
// apart spares the user an error message when only the account is missing.
TEST(CalendarRetry, MissingAccountConnectsFailureIsAFailure)
{
    EXPECT_EQ(calendarRetryFollowUp(ServiceConnectionState::permissionRequired(QStringLiteral("未连接"))),
              CalendarRetryFollowUp::connectAccount);
    EXPECT_EQ(calendarRetryFollowUp(ServiceConnectionState::failed(QStringLiteral("写入失败"))),
              CalendarRetryFollowUp::showFailure);
    EXPECT_EQ(calendarRetryFollowUp(ServiceConnectionState::available(QStringLiteral("可用"))),
              CalendarRetryFollowUp::none);
    // Only the difference between the two messages is required here; their wording is left open.
    EXPECT_NE(calendarAccountMessage(true), calendarAccountMessage(false));
}

TEST(ProcessingTrail, EmptyNoteHasPlaceholder)
{
    // auditNote is not set yet, which gives the placeholder. Once set, the note comes back
    // unchanged, line break included.
    DeliveryTask task = taskWithStatus(DeliveryTaskStatus::completed);
    EXPECT_EQ(processingTrailNote(task), QStringLiteral("尚无处理记录"));
    task.auditNote = QStringLiteral("第一行\n第二行");
    EXPECT_EQ(processingTrailNote(task), QStringLiteral("第一行\n第二行"));
}

} // namespace
