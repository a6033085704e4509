/*
 * Checks what choosing a case root changes in the store, its settings and its files. The first two
 * tests offer a symbolic link, once with no root in use and once over a working one, and compare
 * the state before and after the refusal. The others cover the summary text, the progress shown
 * while documents are read, and the life of the index cache file. Progress is observed through the
 * store's changed signal, so the listener is connected before a root is chosen.
 */
#include "StoreTestSupport.h"
#include "common/AwaitTask.h"
#include "common/TestSupport.h"

#include "model/JSONDeliveryTaskStore.h"
#include "platform/bookmark/Bookmark.h"

#include "matching/CaseDirectoryIndexCache.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(CaseRootSelectionTest, LinkedRootIsRefusedBeforeAnyTaskIsRematchedOrSaved)
{
    StoreFolders folders;
    const DeliveryTask downloaded = makeTask(1, DeliveryTaskStatus::downloaded);
    const QString realRoot = folders.root() + QStringLiteral("/案件");
    // The folder carries the task's own case number, so a link that was let through would offer
    // the task a match and could change it.
    ASSERT_TRUE(QDir().mkpath(realRoot + QLatin1Char('/') + *downloaded.caseNumber + QStringLiteral("张三诉李四")));
    const QString linkedRoot = folders.root() + QStringLiteral("/案件链接");
    ASSERT_TRUE(QFile::link(realRoot, linkedRoot));
    awaitTask(JSONDeliveryTaskStore(folders.taskFile()).save({downloaded}));
    // The raw bytes are kept so that a rewrite with different content shows up, even if it would
    // load as the same task.
    const QByteArray savedBefore = readTestFile(folders.taskFile());
    const auto store = folders.makeStore({downloaded});

    awaitTask(store->chooseCaseRoot(linkedRoot, true));

    EXPECT_EQ(store->caseDirectoryConnectionState(),
              ServiceConnectionState::failed(
                  BookmarkError(BookmarkError::Case::symbolicLink, linkedRoot).message()));
    EXPECT_EQ(readTestFile(folders.taskFile()), savedBefore);
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{downloaded});
    EXPECT_FALSE(store->caseRootURL());
    // No bookmark may be left behind, or a refused root could come back from the saved settings.
    EXPECT_FALSE(folders.defaults()->contains(QStringLiteral("caseRootSecurityScopedBookmark")));
}

TEST(CaseRootSelectionTest, LinkRefusedOverARootInUseKeepsThatRootAvailable)
{
    StoreFolders folders;
    const QString realRoot = folders.root() + QStringLiteral("/案件");
    // Gives the index a case folder to find, so the comparison of candidates after the refusal has
    // something to lose.
    ASSERT_TRUE(QDir().mkpath(realRoot + QStringLiteral("/（2024）京0105民初1号张三诉李四")));
    const QString linkedRoot = folders.root() + QStringLiteral("/案件链接");
    ASSERT_TRUE(QFile::link(realRoot, linkedRoot));
    const auto store = folders.makeStore();
    awaitTask(store->chooseCaseRoot(realRoot, true));
    ASSERT_EQ(store->caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::available);
    const QVariant savedBookmark = folders.defaults()->value(QStringLiteral("caseRootSecurityScopedBookmark"));
    const QList<CaseCandidate> candidates = store->caseCandidates();

    // The refusal must leave path, candidates, setting and bookmark as they were. The state stays
    // available and carries the reason for the refusal in its message, followed by a note that the
    // earlier root is still used.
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
    // Two undecodable paths and no case folders give the counts 2 and 0. With nothing skipped, the
    // second expectation shows the middle clause left out instead of reporting a zero.
    const CaseDirectoryIndex index {.undecodablePaths = {QStringLiteral("/案件/a"), QStringLiteral("/案件/b")}};
    EXPECT_EQ(DeliveryStore::indexSummaryMessage(index),
              QStringLiteral("已索引 0 个案件目录；已跳过 2 个名称无法识别的目录；案号优先，歧义仍需确认"));
    EXPECT_EQ(DeliveryStore::indexSummaryMessage({}), QStringLiteral("已索引 0 个案件目录；案号优先，歧义仍需确认"));
}

// The live reader, slowed down so that a run lasts long enough for its progress to be seen.
class SlowReader final : public CaseDirectoryDocumentEvidenceReading
{
public:
    DocumentEvidenceResult readEvidence(const QString &filePath, bool allowOCR) const override
    {
        // Delays each document by 400 ms and then returns the live reader's own result, so timing
        // is the one thing that differs.
        QThread::msleep(400);
        return LocalCaseDirectoryDocumentEvidenceReader().readEvidence(filePath, allowOCR);
    }
};

TEST(CaseRootSelectionTest, AChosenRootShowsItsReadCountsAndKeepsItsIndexUntilLocalRecordsAreCleared)
{
    StoreFolders folders;
    const QString root = folders.root() + QStringLiteral("/案件");
    // One document in each of three case folders, which is where the totalCount of 3 below comes
    // from. The content is no valid PDF; the test looks at counts and not at recognized text.
    for (const QString &name : {QStringLiteral("张三案/起诉状.pdf"), QStringLiteral("李四案/传票.pdf"),
                                QStringLiteral("王五案/判决书.pdf")})
        writeTestFile(root + QLatin1Char('/') + name, "not a pdf");
    QThread::msleep(20);
    DeliveryStoreServices services = folders.services();
    // Reader and cache are replaced before the services are moved into the store. The cache is
    // given the live reader's signature, as the slow reader passes on that reader's results.
    services.caseDirectoryIndexer.documentEvidenceReader = std::make_shared<SlowReader>();
    // The files were written just now; they are not written again.
    auto cache = std::make_shared<CaseDirectoryIndexCache>(folders.indexCacheFile(),
                                                           LocalCaseDirectoryDocumentEvidenceReader().readingSignature());
    cache->settlingMilliseconds = 0;
    services.caseDirectoryIndexer.indexCache = cache;
    DeliveryStore store({}, AppSafetySettings{}, std::move(services), true);
    QList<std::optional<CaseRootIndexingProgress>> seen;
    // Each change signal adds the progress at that moment, and nullopt when there is none to show.
    QObject::connect(&store, &DeliveryStore::changed, [&] { seen.append(store.caseRootIndexingProgress()); });

    awaitTask(store.chooseCaseRoot(root, true));
    ASSERT_EQ(store.caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::available);
    // Looks for the opening count, before the first document is read; the counts that follow are
    // not pinned down. Once the call has returned, the progress must be gone again.
    EXPECT_TRUE(seen.contains(CaseRootIndexingProgress{.readCount = 0, .totalCount = 3}));
    EXPECT_FALSE(store.caseRootIndexingProgress());
    EXPECT_TRUE(QFile::exists(folders.indexCacheFile()));

    // The start-up re-index shows no counts.
    seen.clear();
    awaitTask(store.rematchWithCurrentIndex());
    // Needed for the next check: on an empty list, zero nullopt entries would equal a size of zero
    // and the test would pass without having seen a signal.
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.count(std::nullopt), seen.size());

    // The cache file is derived from the user's case folders, so clearing local records has to
    // remove it too.
    awaitTask(store.clearLocalRecords());
    EXPECT_FALSE(QFile::exists(folders.indexCacheFile()));
}

} // namespace
