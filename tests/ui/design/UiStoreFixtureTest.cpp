/*
 * Pins the sample data of UiStoreFixture, so that a change to it shows up here and not as puzzling
 * failures in tests that rely on its counts and states.
 */
#include "ui/common/UiStoreFixture.h"

#include "hearing/HearingCalendarCaseItem.h"

#include <gtest/gtest.h>

namespace {

TEST(UiStoreFixtureTest, HoldsATaskInEveryStateTheScreensDraw)
{
    UiStoreFixture fixture;
    const DeliveryStore &store = fixture.store();
    const UiStoreFixture::Tasks &ids = fixture.tasks();
    EXPECT_EQ(store.pendingReviewTasks().size(), 3);
    EXPECT_EQ(store.pendingArchiveTasks().size(), 2);
    EXPECT_EQ(store.completedTasks().size(), 2);
    EXPECT_EQ(store.preliminarilyIgnoredTasks().size(), 1);
    EXPECT_EQ(store.finallyIgnoredTasks().size(), 1);
    EXPECT_EQ(store.downloadState(ids.downloadFailed).kind, CourtDownloadState::Kind::failed);
    // The failed download has to be one that may be tried again, since a final failure is shown
    // differently.
    EXPECT_TRUE(store.downloadState(ids.downloadFailed).retryable);
    EXPECT_EQ(store.archiveState(ids.archiveFailed).kind, CaseArchiveState::Kind::failed);
    EXPECT_EQ(store.task(ids.archiveFailed)->archiveFailureCategory, CaseArchiveFailureCategory::transient);
    EXPECT_TRUE(DeliveryStore::stagingFolderURL(*store.task(ids.downloaded)));
    EXPECT_EQ(HearingCalendarCaseItem::items(store.tasks(), QDateTime::currentDateTime()).size(), 1);
    // A pasted task carries a negative messageID, which keeps it apart from the positive ids of
    // message rows such as 812.
    EXPECT_LT(store.task(ids.pendingReviewPasted)->messageID, 0);
}

} // namespace
