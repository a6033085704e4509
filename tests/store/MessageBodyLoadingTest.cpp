/*
 * Checks how a store obtains the text of a message for display: from the task itself, from a
 * Messages row read by its id, or joined from two rows. A test puts tasks into a store, awaits
 * loadMessageBody and then compares the load state, the row ids shown, the connection state, the
 * task list and the audit log. Loading a single row or a part under review changes no task;
 * loading an ignored second part merges it into the first, which is saved and audited once.
 */
#include "common/MessagesDatabaseFixture.h"
#include "LaterMessagesSource.h"
#include "ReviewActionSupport.h"

#include "intake/CourtMessageDataSource.h"
#include "intake/MessagesDataSourceError.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/ReviewTaskActionError.h"
#include "platform/core/DateFormats.h"

#include <QDir>

namespace {

const QDateTime firstPartAt(QDate(2024, 3, 1), QTime(9, 30), QTimeZone::utc());
const QString court = QStringLiteral("北京市朝阳区人民法院");
const QString caseNumber = QStringLiteral("（2024）京0105民初12345号");
// A long message the phone split in two; the second part repeats the court and the words before it.
const QString firstPart = QStringLiteral(
    "【北京市朝阳区人民法院】张三您好，（2024）京0105民初12345号案件，本院已向你送达起诉状副本、应诉通知书、"
    "举证通知书等诉讼文书，请你于收到本短信后及时登录人民法院在线服务平台查看。根据法律规定，"
    "电子送达与直接送达具有同等法律效力，如你对送达地址");
// The first part breaks off within a term, after 送达地址, and this one goes on with 确认书有异议 behind a
// repeated court prefix. Joined correctly, the two read on without that prefix in between.
const QString secondPart =
    QStringLiteral("【北京市朝阳区人民法院】地址确认书有异议，请在三日内与承办法官联系，联系电话010-12345678。");

// The cast drops fractions of a second; the times used here are whole seconds, so nothing is lost.
qint64 rowDate(const QDateTime &at)
{
    return qint64(DateFormats::secondsSinceReferenceDate(at));
}

// The two part tasks as synchronisation leaves them: no link, preliminarily ignored.
DeliveryTask partTask(qint64 rowID, const QDateTime &receivedAt, std::optional<QString> caseNumber)
{
    return DeliveryTask{.id = QUuid::createUuid(),
                        .messageID = rowID,
                        .receivedAt = receivedAt,
                        .sender = QStringLiteral("12368"),
                        .courtName = court,
                        .caseNumber = std::move(caseNumber),
                        .status = DeliveryTaskStatus::ignored};
}

// Rows 30 and 31 hold the two parts, sent by one handle four seconds apart. Tests that need
// another row add it under an id of their own.
class MessageBodyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        database = std::make_unique<MessagesDatabaseFixture>(folders.messagesDatabase());
        database->addHandle(1, QStringLiteral("12368"));
        database->addMessage({.rowID = 30, .handleID = 1, .date = rowDate(firstPartAt), .text = firstPart});
        database->addMessage(
            {.rowID = 31, .handleID = 1, .date = rowDate(firstPartAt.addSecs(4)), .text = secondPart});
    }

    MessageBodyLoadState loaded(const QString &text) const { return MessageBodyLoadState::loaded(text); }

    StoreFolders folders;
    // Declared after folders and therefore destroyed before it, so the database is closed while
    // its folder object still exists.
    std::unique_ptr<MessagesDatabaseFixture> database;
    DeliveryTask first = partTask(30, firstPartAt, caseNumber);
    // The text of the second part contains no case number, so its task has none and cannot be tied
    // to the first by it.
    DeliveryTask second = partTask(31, firstPartAt.addSecs(4), std::nullopt);
};

TEST_F(MessageBodyTest, StoredBodyIsShownAtOnceEvenOnAForcedReload)
{
    DeliveryTask task = makeTask(1);
    task.sourceMessageBody = QStringLiteral("  【北京市朝阳区人民法院】保存的正文\n");
    // The fixture lets go of the database before the file is deleted. With the file gone, the text
    // can only come from the task, even though the reload is forced.
    database.reset();
    QFile::remove(folders.messagesDatabase());
    const auto store = folders.makeStore({task});
    awaitTask(store->loadMessageBody(task.id, true));
    EXPECT_EQ(store->messageBodyState(task.id), loaded(*task.sourceMessageBody));
    // The two views differ: the state asked for by task gives the stored text untouched, while the
    // map holds it without the blanks and the line break at its ends.
    EXPECT_EQ(store->messageBodyStates().value(task.id), loaded(QStringLiteral("【北京市朝阳区人民法院】保存的正文")));
    // Messages was not asked at all, so its connection stays unchecked.
    EXPECT_EQ(store->messagesConnectionState().kind, ServiceConnectionState::Kind::notChecked);
}

TEST_F(MessageBodyTest, PastedTaskWithoutStoredBodyCannotBeReadAgain)
{
    DeliveryTask pasted = makeTask(1);
    // The id is negative, so it matches no row in the database, and there is nothing to read the
    // text from again.
    pasted.messageID = -42;
    pasted.source = DeliveryTaskSource::pastedText;
    const auto store = folders.makeStore({pasted});
    awaitTask(store->loadMessageBody(pasted.id, false));
    EXPECT_EQ(store->messageBodyState(pasted.id),
              MessageBodyLoadState::unavailable(QStringLiteral("该粘贴导入事项来自旧版本，原始短信正文未被保留。")));
    // An id that belongs to no task must simply return, without an exception.
    awaitTask(store->loadMessageBody(QUuid::createUuid(), false));
}

TEST_F(MessageBodyTest, SingleRowIsReadByItsIDAndOnlyShown)
{
    DeliveryTask linked = makeTask(1);
    linked.messageID = 40;
    database->addMessage({.rowID = 40,
                          .handleID = 1,
                          .date = rowDate(firstPartAt.addDays(1)),
                          .text = QStringLiteral("【北京市朝阳区人民法院】\n请查收\t文书")});
    const auto store = folders.makeStore({linked});
    awaitTask(store->loadMessageBody(linked.id, false));
    // The line break and the tab of the stored text have each become one space.
    EXPECT_EQ(store->messageBodyState(linked.id), loaded(QStringLiteral("【北京市朝阳区人民法院】 请查收 文书")));
    EXPECT_EQ(store->displayedMessageRowIDs(linked.id), QList<qint64>{40});
    EXPECT_EQ(store->messagesConnectionState(),
              ServiceConnectionState::available(QStringLiteral("已按短信行号只读加载当前事项完整正文")));
    EXPECT_TRUE(store->settings().messagesAccessEnabled);
    EXPECT_EQ(store->task(linked.id), linked); // the text is never written into the task
    // No task file has appeared, so showing the text saved nothing.
    EXPECT_FALSE(QFile::exists(folders.taskFile()));
}

TEST_F(MessageBodyTest, UnreadableTextFallsBackToTheStoredAttributedBody)
{
    DeliveryTask task = makeTask(1);
    task.messageID = 41;
    // The text column is filled, but not with a court message. The attributed body has the court
    // text behind one leading byte, and that byte must not show up in the result.
    database->addMessage({.rowID = 41,
                          .handleID = 1,
                          .date = rowDate(firstPartAt.addDays(1)),
                          .text = QStringLiteral("Hello there"),
                          .attributedBody = QByteArray("\x01") + QStringLiteral("【北京市朝阳区人民法院】存储正文").toUtf8()});
    const auto store = folders.makeStore({task});
    awaitTask(store->loadMessageBody(task.id, false));
    EXPECT_EQ(store->messageBodyState(task.id), loaded(QStringLiteral("【北京市朝阳区人民法院】存储正文")));
    EXPECT_EQ(store->displayedMessageRowIDs(task.id), QList<qint64>{41});
}

TEST_F(MessageBodyTest, DeletedRowIsNamedAndTheReloadIsTheRetry)
{
    DeliveryTask task = makeTask(1);
    // No row 77 exists at first, so the message has to name the id that was looked for.
    task.messageID = 77;
    const auto store = folders.makeStore({task});
    awaitTask(store->loadMessageBody(task.id, false));
    EXPECT_EQ(store->messageBodyState(task.id),
              MessageBodyLoadState::unavailable(QStringLiteral("在 Messages 中未找到短信记录 #77。")));

    database->addMessage({.rowID = 77, .handleID = 1, .date = rowDate(firstPartAt), .text = QStringLiteral("【某某人民法院】补回")});
    awaitTask(store->loadMessageBody(task.id, false)); // unavailable is retried without forcing
    EXPECT_EQ(store->messageBodyState(task.id), loaded(QStringLiteral("【某某人民法院】补回")));
}

TEST_F(MessageBodyTest, SecondCallWhileLoadingDoesNothing)
{
    DeliveryTask task = makeTask(1);
    task.messageID = 30;
    DeliveryStoreServices services = folders.services();
    // Without this wrapper the first load could be finished before the test looks, and there would
    // be no loading state for the second call to meet.
    services.messagesDataSource = std::make_shared<LaterMessagesSource>(services.messagesDataSource);
    const auto store = std::make_unique<DeliveryStore>(QList<DeliveryTask>{task}, AppSafetySettings{}, services, true);
    // Kept, not awaited: a QCoro task starts running when it is called and goes on until it first
    // suspends, here in the delayed access check.
    QCoro::Task<> loading = store->loadMessageBody(task.id, false);
    ASSERT_EQ(store->messageBodyState(task.id), MessageBodyLoadState::loading());
    QCoro::Task<> again = store->loadMessageBody(task.id, false);
    // Ready at once means that the second call returned without waiting for the first or starting
    // a read of its own.
    EXPECT_TRUE(again.isReady());
    // The first load is run to its end before the store and its services go out of scope.
    awaitTask(std::move(loading));
    EXPECT_EQ(store->messageBodyState(task.id).kind, MessageBodyLoadState::Kind::loaded);
}

// Stands in for a Messages database whose full disk access was revoked.
class RevokedMessagesSource final : public CourtMessageDataSource
{
public:
    QCoro::Task<MessagesAccess> checkAccess() override
    {
        throw MessagesDataSourceError(MessagesDataSourceError::Case::permissionDenied, QStringLiteral("/chat.db"));
        // Not reached, but it makes the function a coroutine. The exception is therefore stored in
        // the task and thrown where that is awaited, not at the call.
        co_return {};
    }
    QCoro::Task<QList<RawMessageRecord>> fetchMessages(std::optional<int>, std::optional<MessagesReadCursor>) override
    {
        // The reads succeed with nothing in them, so the permission error can only come from the
        // access check.
        co_return {};
    }
    QCoro::Task<> fetchMessagePages(std::optional<MessagesReadCursor>,
                                    std::function<bool(const MessagesPage &)>) override
    {
        co_return;
    }
    QCoro::Task<QList<RawMessageRecord>> fetchMessages(QList<qint64>) override { co_return {}; }
};

TEST_F(MessageBodyTest, RevokedAccessAsksForPermission)
{
    DeliveryTask task = makeTask(1);
    DeliveryStoreServices services = folders.services();
    services.messagesDataSource = std::make_shared<RevokedMessagesSource>();
    AppSafetySettings settings;
    // Switched on at the start, so that the last check can see the refused access switch it off.
    settings.messagesAccessEnabled = true;
    DeliveryStore store({task}, settings, services, true);
    awaitTask(store.loadMessageBody(task.id, false));
    // Built from the same case and path as the thrown error, so the expected text follows the
    // wording of the error class.
    const QString message = MessagesDataSourceError(MessagesDataSourceError::Case::permissionDenied,
                                                    QStringLiteral("/chat.db"))
                                .message();
    EXPECT_EQ(store.messageBodyState(task.id), MessageBodyLoadState::unavailable(message));
    EXPECT_EQ(store.messagesConnectionState(), ServiceConnectionState::permissionRequired(message));
    EXPECT_FALSE(store.settings().messagesAccessEnabled);
}

TEST_F(MessageBodyTest, ActivePartShowsTheJoinedTextWithoutChangingTheList)
{
    // Under review instead of ignored: the joined text is shown for this task, but the two tasks
    // are not merged.
    second.status = DeliveryTaskStatus::pendingReview;
    const auto store = folders.makeStore({first, second});
    awaitTask(store->loadMessageBody(second.id, false));
    const MessageBodyLoadState state = store->messageBodyState(second.id);
    ASSERT_EQ(state.kind, MessageBodyLoadState::Kind::loaded);
    EXPECT_TRUE(state.text.contains(QStringLiteral("如你对送达地址确认书有异议"))) << state.text.toStdString();
    EXPECT_EQ(store->displayedMessageRowIDs(second.id), (QList<qint64>{30, 31}));
    EXPECT_EQ(store->messagesConnectionState(),
              ServiceConnectionState::available(QStringLiteral("已按精确行号只读加载并拼接同批长短信")));
    // Given as first, second, the list comes back with the later message in front; otherwise both
    // tasks are unchanged.
    EXPECT_EQ(store->tasks(), (QList<DeliveryTask>{second, first}));
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
}

TEST_F(MessageBodyTest, IgnoredPartIsJoinedIntoTheFirstOnceAndTheJoinSurvivesARestart)
{
    const auto store = folders.makeStore({first, second});
    // The load is asked for the second part, but its result ends up at the first, which takes over
    // the text, both row ids and the selection.
    awaitTask(store->loadMessageBody(second.id, false));

    const DeliveryTask primary = *store->task(first.id);
    const DeliveryTask merged = *store->task(second.id);
    EXPECT_EQ(primary.multipartMessageIDs, (QList<qint64>{30, 31}));
    EXPECT_EQ(primary.status, DeliveryTaskStatus::ignored);
    EXPECT_EQ(primary.reviewReason, QStringLiteral("已拼接同批长短信，等待人工决定忽略或制作归档 PDF"));
    EXPECT_EQ(primary.auditNote, QStringLiteral("定点读取确认 Messages 记录 #30、#31 为同批长短信分段；"
                                                "已合并展示，未运行完整处理、未生成 PDF、未归档。"));
    EXPECT_EQ(primary.messageDocumentTitle, QStringLiteral("应诉通知书"));
    // The second task stays in the list and points to the first by its message row id, not by its
    // task id.
    EXPECT_EQ(merged.mergedIntoMessageID, 30);
    EXPECT_EQ(merged.reviewReason, QStringLiteral("该短信分段已并入记录 #30"));
    EXPECT_EQ(merged.auditNote, QStringLiteral("长短信分段已并入主记录 #30；本行仍保留用于短信去重和审计，"
                                               "不再作为独立忽略事项展示。"));
    EXPECT_EQ(store->selectedTaskID(), first.id);
    EXPECT_EQ(store->messageBodyState(first.id).kind, MessageBodyLoadState::Kind::loaded);
    // The text now belongs to the first part, so no load state is left under the merged one.
    EXPECT_FALSE(store->messageBodyStates().contains(second.id));
    EXPECT_EQ(store->displayedMessageRowIDs(first.id), (QList<qint64>{30, 31}));

    QList<AuditEvent> log = auditLogOf(folders);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().kind, AuditEventKind::deliveryMultipartMessagesJoined);
    EXPECT_EQ(log.first().outcome, AuditOutcome::succeeded);
    EXPECT_EQ(log.first().taskID, first.id);
    EXPECT_EQ(log.first().messageRowID, 30);
    EXPECT_EQ(log.first().caseNumber, caseNumber);
    // The number of parts joined, here rows 30 and 31.
    EXPECT_EQ(log.first().matchCount, 2);

    // Loading again finds the join done: nothing is saved or audited again.
    const QByteArray saved = readTestFile(folders.taskFile());
    // Both loads are forced, one through the merged part and one through the first. The file must
    // stay the same byte for byte, and the log must keep its single line.
    awaitTask(store->loadMessageBody(second.id, true));
    awaitTask(store->loadMessageBody(first.id, true));
    EXPECT_EQ(readTestFile(folders.taskFile()), saved);
    EXPECT_EQ(auditLogOf(folders).size(), 1);

    const auto restarted = restartedStore(folders);
    // Compares the whole task, so a field of the join that was not written to the file or not read
    // back would fail here.
    EXPECT_EQ(taskIn(restarted->tasks(), first.id), primary);
    EXPECT_EQ(taskIn(restarted->tasks(), second.id).mergedIntoMessageID, 30);
    // Two ignored tasks were loaded but one is listed, since the merged part no longer counts on
    // its own.
    EXPECT_TRUE(restarted->preliminarilyIgnoredTasks().size() == 1);
}

TEST_F(MessageBodyTest, JoinIsRefusedWhenTheFirstPartIsNoLongerIgnored)
{
    // Just the second part is still ignored. The join would alter the first as well, so it is
    // refused, and the user sees the reason in place of the text.
    first.status = DeliveryTaskStatus::pendingReview;
    const auto store = folders.makeStore({first, second});
    awaitTask(store->loadMessageBody(second.id, false));
    EXPECT_EQ(store->messageBodyState(second.id),
              MessageBodyLoadState::unavailable(
                  QStringLiteral("短信正文读取失败：")
                  + ReviewTaskActionError(ReviewTaskActionError::Case::taskNotAvailable).message()));
    EXPECT_EQ(store->tasks(), (QList<DeliveryTask>{second, first}));
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
}

TEST_F(MessageBodyTest, FailedSaveOfTheJoinLeavesTheListAsItWas)
{
    const auto store = folders.makeStore({first, second});
    // A directory with a file in it takes the place of the task file, so the save cannot put its
    // file there and has to fail.
    ASSERT_TRUE(QDir().mkpath(folders.taskFile()));
    writeTestFile(folders.taskFile() + QStringLiteral("/occupied"), "x");
    awaitTask(store->loadMessageBody(second.id, false));

    // The user sees why the save failed, not a sentence about work that did not happen.
    QString storeFailure;
    // Runs into the same failure directly, to learn the message the store should show instead of
    // spelling out a text that depends on the system.
    try {
        awaitTask(JSONDeliveryTaskStore(folders.taskFile()).save({first, second}));
    } catch (const ServiceError &error) {
        storeFailure = error.message();
    }
    // Had that save succeeded, there would be no message to compare with, so the test stops here.
    ASSERT_FALSE(storeFailure.isEmpty());
    EXPECT_EQ(store->messageBodyState(second.id),
              MessageBodyLoadState::unavailable(QStringLiteral("短信正文读取失败：") + storeFailure));
    // The merge must not survive in memory when it could not be saved, and an event for it must
    // not reach the log.
    EXPECT_EQ(store->tasks(), (QList<DeliveryTask>{second, first}));
    EXPECT_TRUE(auditLogOf(folders).isEmpty());
}

} // namespace
