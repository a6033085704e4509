#include "StoreTestSupport.h"
#include "common/AwaitTask.h"
#include "common/TestSupport.h"

#include "model/JSONDeliveryTaskStore.h"
#include "platform/bookmark/Bookmark.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(CaseRootSelectionTest, LinkedRootIsRefusedBeforeAnyTaskIsRematchedOrSaved)
{
    StoreFolders folders;
    const DeliveryTask downloaded = makeTask(1, DeliveryTaskStatus::downloaded);
    const QString realRoot = folders.root() + QStringLiteral("/案件");
    ASSERT_TRUE(QDir().mkpath(realRoot + QLatin1Char('/') + *downloaded.caseNumber + QStringLiteral("张三诉李四")));
    const QString linkedRoot = folders.root() + QStringLiteral("/案件链接");
    ASSERT_TRUE(QFile::link(realRoot, linkedRoot));
    awaitTask(JSONDeliveryTaskStore(folders.taskFile()).save({downloaded}));
    const QByteArray savedBefore = readTestFile(folders.taskFile());
    const auto store = folders.makeStore({downloaded});

    awaitTask(store->chooseCaseRoot(linkedRoot, true));

    EXPECT_EQ(store->caseDirectoryConnectionState(),
              ServiceConnectionState::failed(
                  BookmarkError(BookmarkError::Case::symbolicLink, linkedRoot).message()));
    EXPECT_EQ(readTestFile(folders.taskFile()), savedBefore);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{downloaded});
    EXPECT_FALSE(store->caseRootURL());
    EXPECT_FALSE(folders.defaults()->contains(QStringLiteral("caseRootSecurityScopedBookmark")));
}

TEST(CaseRootSelectionTest, LinkRefusedOverARootInUseKeepsThatRootAvailable)
{
    StoreFolders folders;
    const QString realRoot = folders.root() + QStringLiteral("/案件");
    ASSERT_TRUE(QDir().mkpath(realRoot + QStringLiteral("/（2024）京0105民初1号张三诉李四")));
    const QString linkedRoot = folders.root() + QStringLiteral("/案件链接");
    ASSERT_TRUE(QFile::link(realRoot, linkedRoot));
    const auto store = folders.makeStore();
    awaitTask(store->chooseCaseRoot(realRoot, true));
    ASSERT_EQ(store->caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::available);
    const QVariant savedBookmark = folders.defaults()->value(QStringLiteral("caseRootSecurityScopedBookmark"));
    const QList<CaseCandidate> candidates = store->caseCandidates();

    awaitTask(store->chooseCaseRoot(linkedRoot, true));

    // The saved root is still the one in use and reachable: the row must not read as broken.
    EXPECT_EQ(store->caseDirectoryConnectionState(),
              ServiceConnectionState::available(BookmarkError(BookmarkError::Case::symbolicLink, linkedRoot).message()
                                                + QStringLiteral("；仍使用原案件根目录。")));
    EXPECT_EQ(store->caseRootURL(), realRoot);
    EXPECT_EQ(store->caseCandidates(), candidates);
    EXPECT_TRUE(store->settings().caseDirectoryAccessEnabled);
    EXPECT_EQ(folders.defaults()->value(QStringLiteral("caseRootSecurityScopedBookmark")), savedBookmark);
}

TEST(CaseRootSelectionTest, TheIndexSummaryCountsTheFoldersSkippedForTheirNames)
{
    const CaseDirectoryIndex index {.undecodablePaths = {QStringLiteral("/案件/a"), QStringLiteral("/案件/b")}};
    EXPECT_EQ(DeliveryStore::indexSummaryMessage(index),
              QStringLiteral("已索引 0 个案件目录；已跳过 2 个名称无法识别的目录；案号优先，歧义仍需确认"));
    EXPECT_EQ(DeliveryStore::indexSummaryMessage({}), QStringLiteral("已索引 0 个案件目录；案号优先，歧义仍需确认"));
}

} // namespace
