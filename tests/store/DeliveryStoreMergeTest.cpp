/*
 * Runs the store's PDF merge on real staged files and checks what it publishes through
 * mergeState() and the active-task marker. MergeActionTest stages a task with two PDFs, and each
 * test builds a store around such tasks, awaits mergeStagedPDFs() and then reads the state for
 * that task ID. A GatedMerger wraps the real merger where a test must hold a merge midway or count
 * the calls that reach it. Refusals and merger errors arrive as a failed state with a message, so
 * awaiting the call alone does not tell whether a merge succeeded.
 */
#include "common/AwaitTask.h"
#include "DownloadStoreFixture.h"

#include "common/TestSupport.h"
#include "documents/StagedPDFMergeError.h"
#include "platform/pdf/PdfDocument.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Compared in full with the detail of a failed state, so a change to the store's wording must be
// made here too.
const QString busyRefusal = QStringLiteral("正在执行其他下载、归档、同步或维护操作，请完成后再合并。");
const QString tooFewRefusal = QStringLiteral("当前至少需要 2 份已下载 PDF 才能合并。");

class MergeActionTest : public testing::Test, public DownloadStoreFixture
{
protected:
    // A downloaded task whose two staged PDFs have 2 and 3 pages.
    DeliveryTask twoPDFTask(int second) const
    {
        DeliveryTask task = makeTask(second, DeliveryTaskStatus::downloaded);
        // The order matters: the merge result must list its source names in this same order. The
        // different page counts give 2 + 3 = 5 pages in the merged file.
        task.documents = {stageFile(task.id, QStringLiteral("起诉状.pdf"), pdfWithPages(QStringLiteral("起诉状"), 2)),
                          stageFile(task.id, QStringLiteral("传票.pdf"), pdfWithPages(QStringLiteral("传票"), 3))};
        return task;
    }
};

TEST_F(MergeActionTest, MergesTheStagedPDFsIntoOneAndReusesItTheSecondTime)
{
    const DeliveryTask task = twoPDFTask(1);
    const auto store = makeDownloadStore({task});
    ASSERT_TRUE(store->canMergeStagedPDFs(task));

    awaitTask(store->mergeStagedPDFs(task.id));

    const StagedPDFMergeState first = store->mergeState(task.id);
    ASSERT_EQ(first.kind, StagedPDFMergeState::Kind::succeeded) << first.detail.toStdString();
    EXPECT_EQ(first.result.pageCount, 5);
    EXPECT_FALSE(first.result.reusedExistingOutput);
    EXPECT_EQ(first.result.sourceDocumentNames, (QStringList{QStringLiteral("起诉状.pdf"), QStringLiteral("传票.pdf")}));
    EXPECT_EQ(QFileInfo(first.result.outputPath).path(), taskStagingFolder(task.id));
    // The digest is computed again from the file on disk, so the published value must describe the
    // bytes really written.
    EXPECT_EQ(first.result.outputSHA256, sha256Hex(readTestFile(first.result.outputPath)));
    const std::unique_ptr<PdfDocument> merged = PdfDocument::open(first.result.outputPath);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->pageCount(), 5);

    // Neither the task, the task file nor the audit log changed, and the marker is free again.
    EXPECT_FALSE(store->activeDownloadTaskID().has_value());
    EXPECT_EQ(store->tasks(), QList<DeliveryTask>{task});
    EXPECT_EQ(savedTasks(), QList<DeliveryTask>{task});
    EXPECT_TRUE(auditEvents().isEmpty());

    // Nothing about the sources has changed since the first merge, so this call must return the
    // same output path, flagged as reused.
    awaitTask(store->mergeStagedPDFs(task.id));

    const StagedPDFMergeState second = store->mergeState(task.id);
    ASSERT_EQ(second.kind, StagedPDFMergeState::Kind::succeeded) << second.detail.toStdString();
    EXPECT_TRUE(second.result.reusedExistingOutput);
    EXPECT_EQ(second.result.outputPath, first.result.outputPath);
    EXPECT_EQ(second.result.pageCount, 5);
}

TEST_F(MergeActionTest, RunningMergeHoldsTheMarkerAgainstEveryOtherMerge)
{
    const DeliveryTask task = twoPDFTask(1);
    const DeliveryTask other = twoPDFTask(2);
    const auto gated = std::make_shared<GatedMerger>(realMerger());
    const auto store = makeDownloadStore({task, other}, gated);

    // The task is kept without being awaited: the merge has started and stands at the gate, so the
    // checks below see it midway.
    QCoro::Task<> running = store->mergeStagedPDFs(task.id);
    EXPECT_EQ(store->activeDownloadTaskID(), task.id);
    EXPECT_EQ(store->mergeState(task.id), StagedPDFMergeState::working());
    EXPECT_FALSE(store->canDownload(other));

    // A repeat for the task already merging returns without a second merger call and leaves its
    // state at working, not at a busy failure.
    awaitTask(store->mergeStagedPDFs(task.id));
    EXPECT_EQ(gated->calls, 1);
    EXPECT_EQ(store->mergeState(task.id), StagedPDFMergeState::working());

    // A different task does get the busy failure, under its own ID, and the marker stays with the
    // first task.
    awaitTask(store->mergeStagedPDFs(other.id));
    EXPECT_EQ(store->mergeState(other.id), StagedPDFMergeState::failed(busyRefusal));
    EXPECT_EQ(store->activeDownloadTaskID(), task.id);

    // The gate must open before the await, since the held merge cannot finish until then.
    gated->gate->open();
    awaitTask(std::move(running));
    EXPECT_EQ(store->mergeState(task.id).kind, StagedPDFMergeState::Kind::succeeded);
    EXPECT_FALSE(store->activeDownloadTaskID().has_value());
}

// Refusals: the count comes first in the message, every other reason reads as busy.
struct MergeRefusalRow {
    const char *name;
    // May change the task before it is stored, or set a flag on the store that blocks merging.
    std::function<void(DeliveryTask &, DeliveryStore &)> arrange;
    QString detail;
};

const MergeRefusalRow mergeRefusalRows[] = {
    {"oneDocumentNotDownloaded",
     [](DeliveryTask &task, DeliveryStore &) {
         // Breaks two conditions at once, the status and the count (1 document left of 2), to
         // prove that the count decides the message.
         task.status = DeliveryTaskStatus::readyToDownload;
         task.documents.removeLast();
     },
     tooFewRefusal},
    {"documentWithoutDigest", [](DeliveryTask &task, DeliveryStore &) { task.documents.last().sha256.reset(); },
     busyRefusal},
    {"notDownloaded", [](DeliveryTask &task, DeliveryStore &) { task.status = DeliveryTaskStatus::completed; },
     busyRefusal},
    {"archiveRunning",
     [](DeliveryTask &, DeliveryStore &store) {
         DeliveryStoreTestAccess::setActiveArchiveTaskID(store, QUuid::createUuid());
     },
     busyRefusal},
    {"processingRun", [](DeliveryTask &, DeliveryStore &store) { DeliveryStoreTestAccess::setProcessing(store, true); },
     busyRefusal},
    {"localDataManaged",
     [](DeliveryTask &, DeliveryStore &store) { DeliveryStoreTestAccess::setManagingLocalData(store, true); },
     busyRefusal},
    {"unknownTask", [](DeliveryTask &task, DeliveryStore &) { task.id = QUuid::createUuid(); },
     QStringLiteral("未找到对应的已下载任务。")},
};

// Takes WithParamInterface instead of TestWithParam because MergeActionTest already derives from
// testing::Test, and a second Test base would make the fixture ambiguous.
class MergeRefusalTest : public MergeActionTest, public testing::WithParamInterface<MergeRefusalRow>
{
};

TEST_P(MergeRefusalTest, PublishesTheRefusalAndMergesNothing)
{
    DeliveryTask task = twoPDFTask(1);
    // Taken before arrange runs, so a row that replaces the ID can be told apart below.
    const QUuid storedID = task.id;
    const auto gated = std::make_shared<GatedMerger>(realMerger());
    // Starts empty because arrange needs a store to act on, while the task may only be added once
    // arrange has altered it.
    auto store = makeDownloadStore({}, gated);
    GetParam().arrange(task, *store);
    // In the unknownTask row the IDs differ, so the task is not added and the merge is asked for
    // an ID the store does not hold.
    if (task.id == storedID)
        awaitTask(DeliveryStoreTestAccess::commitTasksAfterSave(*store, [task](QList<DeliveryTask> &tasks) {
            tasks.append(task);
        }));

    awaitTask(store->mergeStagedPDFs(task.id));

    EXPECT_EQ(store->mergeState(task.id), StagedPDFMergeState::failed(GetParam().detail));
    EXPECT_EQ(gated->calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, MergeRefusalTest, testing::ValuesIn(mergeRefusalRows),
                         [](const testing::TestParamInfo<MergeRefusalRow> &info) { return info.param.name; });

TEST_F(MergeActionTest, MergerFailureIsPublishedWithItsMessage)
{
    DeliveryTask task = twoPDFTask(1);
    // A digest is present, unlike in the documentWithoutDigest row, so the request gets past the
    // store's refusals and fails in the merger, when the file's real hash does not match.
    task.documents.last().sha256 = QString(64, QLatin1Char('0'));
    const auto store = makeDownloadStore({task});

    awaitTask(store->mergeStagedPDFs(task.id));

    EXPECT_EQ(store->mergeState(task.id),
              StagedPDFMergeState::failed(
                  StagedPDFMergeError::forDocument(StagedPDFMergeError::Case::sourceHashMismatch, QStringLiteral("传票.pdf"))
                      .message()));
    // A failed merge must free the marker as well, or later merges would be refused as busy.
    EXPECT_FALSE(store->activeDownloadTaskID().has_value());
}

} // namespace
