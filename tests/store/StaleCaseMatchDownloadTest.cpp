#include "DownloadStoreFixture.h"
#include "common/AwaitTask.h"

#include "common/SummonsPdfWriter.h"
#include "common/TestSupport.h"
#include "ui/dashboard/DashboardCounts.h"
#include "ui/inbox/CaseMatchSectionContent.h"
#include "ui/inbox/DetailActionBarRules.h"
#include "ui/inbox/DetailActions.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// A delivery matched to its case folder at import, whose folder the index no longer confirms by the
// time its documents are downloaded. Its filing waits, and what the detail, the lists and the task file
// say of its match is what the current index says.
class StaleCaseMatchDownloadTest : public testing::Test, public DownloadStoreFixture
{
public:
    DeliveryTask current(const DeliveryStore &store, const QUuid &id) const
    {
        const std::optional<DeliveryTask> found = store.task(id);
        EXPECT_TRUE(found.has_value());
        return found.value_or(DeliveryTask{});
    }

    // A real PDF whose text layer holds the lines, as the court serves it.
    QByteArray textPdf(const QString &name, const QStringList &lines) const
    {
        const QString path = folders.root() + QStringLiteral("/pdf/") + name;
        QDir().mkpath(QFileInfo(path).path());
        SummonsPdfWriter::writeTextLayer(path, lines);
        return readTestFile(path);
    }

    void downloadOne(DeliveryStore &store, const DeliveryTask &task, const QString &name, const QByteArray &bytes)
    {
        downloader->result = {.documents = {stageFile(task.id, name, bytes)}, .totalBytes = bytes.size()};
        awaitTask(store.download(task.id));
        ASSERT_EQ(store.downloadState(task.id).kind, CourtDownloadState::Kind::succeeded)
            << store.downloadState(task.id).detail.toStdString();
    }
};

struct StaleMatchRow {
    const char *name;
    // Changes the case folders after case A's delivery was matched to its folder; `store` holds that
    // delivery and another one, of case B. Gives the folders the index then offers for case A.
    std::function<QStringList(StaleCaseMatchDownloadTest &, DeliveryStore &, const DeliveryTask &caseB)> arrange;
    // Why the detail then shows no folder.
    QString reason;
    // The button that lets the user settle the folder, if any.
    std::optional<QString> candidatesButton;
};

const StaleMatchRow staleMatchRows[] = {
    // Case B's delivery is filed by its message's case number, though one of its documents names case
    // A; the re-index reads that document there, so case A's number has two folders.
    {"aSecondFolderClaimsTheNumber",
     [](StaleCaseMatchDownloadTest &test, DeliveryStore &store, const DeliveryTask &caseB) {
         const QByteArray ruling = test.textPdf(
             QStringLiteral("ruling.pdf"),
             {QStringLiteral("北京市朝阳区人民法院"), QStringLiteral("民事裁定书"),
              QStringLiteral("本院在审理") + *makeTask(1).caseNumber + QStringLiteral("一案中，裁定如下：")});
         test.downloadOne(store, caseB, QStringLiteral("民事裁定书.pdf"), ruling);
         EXPECT_EQ(test.current(store, caseB.id).status, DeliveryTaskStatus::completed);
         EXPECT_TRUE(QFile::exists(test.caseFolder(2) + QStringLiteral("/民事裁定书.pdf")));
         return QStringList{test.caseFolder(1), test.caseFolder(2)};
     },
     QStringLiteral("案件目录中存在 2 个相同案号候选"), QStringLiteral("选择候选案件")},
    // The folder was renamed and its name no longer gives the case number.
    {"theFolderLostTheNumber",
     [](StaleCaseMatchDownloadTest &test, DeliveryStore &, const DeliveryTask &) {
         EXPECT_TRUE(QDir().rename(test.caseFolder(1), test.caseRoot() + QStringLiteral("/张三诉李四")));
         return QStringList{};
     },
     QStringLiteral("案件目录中未找到该案号；短信中未识别到可用于补充匹配的当事人"), std::nullopt},
};

class StaleCaseMatchDownloadRowTest : public StaleCaseMatchDownloadTest,
                                      public testing::WithParamInterface<StaleMatchRow>
{
};

TEST_P(StaleCaseMatchDownloadRowTest, TheWaitingDeliveryShowsWhatTheCurrentIndexSaysOfItsMatch)
{
    const DeliveryTask caseA = makeTask(1);
    const DeliveryTask caseB = makeTask(2);
    makeCaseFolder(1);
    makeCaseFolder(2);
    const auto store = makeDownloadStore({caseA, caseB});
    authorizeCaseRoot(*store);
    ASSERT_EQ(current(*store, caseA.id).matchedCasePath, caseFolder(1));
    ASSERT_EQ(current(*store, caseA.id).matchBasis, CaseMatchBasis::caseNumber);

    const QStringList offered = GetParam().arrange(*this, *store, caseB);
    awaitTask(store->rematchWithCurrentIndex());
    ASSERT_EQ(store->caseDirectoryConnectionState().kind, ServiceConnectionState::Kind::available);
    QStringList candidatePaths;
    for (const CaseCandidate &candidate : store->caseCandidates(current(*store, caseA.id)))
        candidatePaths.append(candidate.path);
    std::sort(candidatePaths.begin(), candidatePaths.end());
    ASSERT_EQ(candidatePaths, offered);
    // Before its download the delivery already carries what the current index says, and stays downloadable.
    const DeliveryTask beforeDownload = current(*store, caseA.id);
    EXPECT_EQ(beforeDownload.status, DeliveryTaskStatus::readyToDownload);
    EXPECT_TRUE(store->canDownload(beforeDownload));
    EXPECT_FALSE(beforeDownload.matchedCasePath || beforeDownload.matchBasis);
    EXPECT_EQ(beforeDownload.reviewReason, GetParam().reason);

    downloadOne(*store, caseA, QStringLiteral("起诉状.pdf"), textPdf(QStringLiteral("complaint.pdf"),
                                                                    {QStringLiteral("民事起诉状"), *caseA.caseNumber}));

    const DeliveryTask waiting = current(*store, caseA.id);
    ASSERT_EQ(waiting.status, DeliveryTaskStatus::downloaded) << waiting.auditNote.toStdString();
    EXPECT_EQ(waiting.auditNote,
              QStringLiteral("已下载 1 份 PDF 至安全暂存区；尚未形成可归档的唯一案件目录，请核对文书后选择本案目录。"));
    QDirIterator filed(caseRoot(), {QStringLiteral("起诉状.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(filed.hasNext()) << filed.next().toStdString();

    // The case-match section: no folder, and the reason there is none.
    EXPECT_FALSE(waiting.matchedCasePath || waiting.matchBasis);
    EXPECT_EQ(caseMatchBasisLabel(waiting.matchBasis), std::nullopt);
    EXPECT_EQ(unmatchedReason(waiting), GetParam().reason);
    // The action bar lets the user choose among the folders that claim the number.
    const DetailActionBarRules::Content bar =
        DetailActionBarRules::content(DetailActions::inputFor(*store, waiting, std::nullopt));
    const auto candidatesButton =
        std::find_if(bar.items.cbegin(), bar.items.cend(), [](const DetailActionBarRules::Item &item) {
            return item.action == DetailActionBarRules::Action::showCaseCandidates;
        });
    EXPECT_EQ(candidatesButton == bar.items.cend() ? std::nullopt : std::optional(candidatesButton->title),
              GetParam().candidatesButton);

    // The counts: a downloaded delivery waits among those to be filed, not archivable without a folder the
    // index confirms; the review queue and its count hold the tasks still in review, not downloaded ones.
    const DashboardCounts counts = dashboardCounts(
        store->tasks(), [&](const DeliveryTask &task) { return store->canDownload(task); },
        QDateTime::currentDateTimeUtc(), QTimeZone::utc());
    EXPECT_EQ(counts.pendingReview, 0);
    EXPECT_EQ(counts.pendingArchive, 1);
    EXPECT_EQ(store->pendingArchiveTasks().size(), 1);
    EXPECT_TRUE(store->archivableTasks().isEmpty());
    EXPECT_TRUE(store->pendingReviewTasks().isEmpty());

    // The task file holds the same match, so a restart shows it too.
    const QList<DeliveryTask> saved = savedTasks();
    const auto stored = std::find_if(saved.cbegin(), saved.cend(), [&](const DeliveryTask &task) {
        return task.id == caseA.id;
    });
    ASSERT_NE(stored, saved.cend());
    EXPECT_EQ(stored->matchedCasePath, waiting.matchedCasePath);
    EXPECT_EQ(stored->matchBasis, waiting.matchBasis);
    EXPECT_EQ(stored->reviewReason, waiting.reviewReason);
}

INSTANTIATE_TEST_SUITE_P(Rows, StaleCaseMatchDownloadRowTest, testing::ValuesIn(staleMatchRows),
                         [](const testing::TestParamInfo<StaleMatchRow> &info) { return info.param.name; });

// The folder was renamed and still names the case alone: the delivery follows it before its download and
// is filed there once downloaded, as a delivery the index matched at import is.
TEST_F(StaleCaseMatchDownloadTest, ADeliveryFollowsItsRenamedFolderAndIsFiledThere)
{
    const DeliveryTask caseA = makeTask(1);
    makeCaseFolder(1);
    const auto store = makeDownloadStore({caseA});
    authorizeCaseRoot(*store);
    const QString renamed = caseRoot() + QLatin1Char('/') + *caseA.caseNumber + QStringLiteral("借款合同");
    ASSERT_TRUE(QDir().rename(caseFolder(1), renamed));

    awaitTask(store->rematchWithCurrentIndex());
    const DeliveryTask beforeDownload = current(*store, caseA.id);
    EXPECT_EQ(beforeDownload.matchedCasePath, renamed);
    EXPECT_EQ(caseMatchBasisLabel(beforeDownload.matchBasis), QStringLiteral("案号唯一匹配"));
    EXPECT_TRUE(store->canDownload(beforeDownload));

    downloadOne(*store, caseA, QStringLiteral("起诉状.pdf"), textPdf(QStringLiteral("complaint.pdf"),
                                                                    {QStringLiteral("民事起诉状"), *caseA.caseNumber}));
    EXPECT_EQ(current(*store, caseA.id).status, DeliveryTaskStatus::completed);
    EXPECT_TRUE(QFile::exists(renamed + QStringLiteral("/起诉状.pdf")));
}

} // namespace
