/*
 * Checks how the read cursor is picked from a batch of raw message records: the date decides
 * first, the message ID breaks a tie, and an empty batch gives no cursor.
 */
#include "model/MessagesReadCursor.h"

#include <QTimeZone>

#include <gtest/gtest.h>

static RawMessageRecord record(qint64 id, qint64 secondsSinceEpoch)
{
    return RawMessageRecord{.messageID = id,
                            .receivedAt = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc()),
                            .sender = QStringLiteral("12368"),
                            .databaseDate = secondsSinceEpoch * 1000};
}

TEST(MessagesReadCursorTest, LatestPrefersTheLaterDateThenTheGreaterID)
{
    // Record 20 has the greatest ID but the earlier date, so it loses; 5 and 9 tie at 2000 s, and
    // 9 wins.
    const std::optional<MessagesReadCursor> cursor
        = MessagesReadCursor::latest({record(5, 2000), record(20, 1000), record(9, 2000)});
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->messageID, 9);
    EXPECT_EQ(cursor->databaseDate, std::optional<qint64>(2000000));
    EXPECT_FALSE(MessagesReadCursor::latest({}).has_value());
}
