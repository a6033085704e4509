/*
 * Checks the answers a DeliveryTask derives from its own fields, with no store or file involved.
 * Two tables drive the first two groups: each row sets a few fields, leaves the others at their
 * defaults and states the answers expected. The last test compares complete lists of source
 * message IDs.
 */
#include "model/DeliveryTask.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

std::optional<QString> text(const char *value)
{
    return QString::fromUtf8(value);
}

const std::optional<QString> absent;

struct SourceRow {
    const char *name;
    std::optional<QString> originalURL;
    std::optional<QString> title;
    std::optional<QString> body;
    bool hasTitle;
    bool hasSource;
};

const SourceRow sourceRows[] = {
    {"link", text("https://court/zxfw"), absent, absent, false, true},
    {"blankLinkWithTitleAndBody", text("   "), text("开庭通知"), text("正文"), true, true},
    {"blankLinkWithTitleAndBlankBody", text("   "), text("开庭通知"), text(" \n\u3000"), true, false},
    {"titleWithoutBody", absent, text("开庭通知"), absent, true, false},
    {"bodyWithoutTitle", absent, absent, text("正文"), false, false},
    {"blankTitle", absent, text("\t\n"), text("正文"), false, false},
    {"nothing", absent, absent, absent, false, false},
};

class DocumentSourceTest : public testing::TestWithParam<SourceRow> {};

TEST_P(DocumentSourceTest, FollowsLinkThenTitleAndBody)
{
    const SourceRow &row = GetParam();
    const DeliveryTask task{.originalURL = row.originalURL, .messageBody = row.body, .messageDocumentTitle = row.title};
    EXPECT_EQ(task.hasMessageDocumentTitle(), row.hasTitle);
    EXPECT_EQ(task.hasDocumentSource(), row.hasSource);
}

INSTANTIATE_TEST_SUITE_P(Rows, DocumentSourceTest, testing::ValuesIn(sourceRows),
                         [](const testing::TestParamInfo<SourceRow> &info) { return info.param.name; });

struct IgnoreRow {
    const char *name;
    DeliveryTaskStatus status;
    // An input: it decides whether finalIgnoredAt is set. The field "finally" below holds the
    // expected answer.
    bool finallyIgnored;
    bool merged;
    bool preliminarily;
    bool finally;
};

// A merged task is neither preliminarily nor finally ignored, even with a final date. The date
// alone is not enough either: with pendingReview both answers stay false.
const IgnoreRow ignoreRows[] = {
    {"ignored", DeliveryTaskStatus::ignored, false, false, true, false},
    {"finallyIgnored", DeliveryTaskStatus::ignored, true, false, false, true},
    {"mergedIgnored", DeliveryTaskStatus::ignored, false, true, false, false},
    {"mergedFinallyIgnored", DeliveryTaskStatus::ignored, true, true, false, false},
    {"pendingReviewWithFinalDate", DeliveryTaskStatus::pendingReview, true, false, false, false},
};

class IgnoredTest : public testing::TestWithParam<IgnoreRow> {};

TEST_P(IgnoredTest, TellsPreliminaryFromFinal)
{
    const IgnoreRow &row = GetParam();
    DeliveryTask task{.status = row.status};
    if (row.finallyIgnored)
        task.finalIgnoredAt = QDateTime::fromSecsSinceEpoch(1, QTimeZone::utc());
    if (row.merged)
        task.mergedIntoMessageID = 9;
    EXPECT_EQ(task.isPreliminarilyIgnored(), row.preliminarily);
    EXPECT_EQ(task.isFinallyIgnored(), row.finally);
}

INSTANTIATE_TEST_SUITE_P(Rows, IgnoredTest, testing::ValuesIn(ignoreRows),
                         [](const testing::TestParamInfo<IgnoreRow> &info) { return info.param.name; });

} // namespace

TEST(DeliveryTaskPredicatesTest, SourceMessageIDsArePositiveUniqueAndAscending)
{
    EXPECT_EQ((DeliveryTask{.messageID = -5}.sourceMessageIDs()), QList<qint64>{});
    // The task's own 9 is also among the parts, yet appears once. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((DeliveryTask{.messageID = 9, .multipartMessageIDs = QList<qint64>{9, 7, 8}}.sourceMessageIDs()),
              (QList<qint64>{7, 8, 9}));
    // Zero is dropped along with -3 and -1, and the two 12s become one.
    EXPECT_EQ((DeliveryTask{.messageID = -3, .multipartMessageIDs = QList<qint64>{0, 12, -1, 12}}.sourceMessageIDs()),
              (QList<qint64>{12}));
}
