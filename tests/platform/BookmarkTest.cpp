#include "platform/bookmark/Bookmark.h"

#include "common/TestMount.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

TEST(BookmarkTest, ResolvesTheSameFolderAndNoticesAReplacement)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/案件");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray data = Bookmark::create(folder);

    const ResolvedBookmark fresh = Bookmark::resolve(data);
    EXPECT_EQ(fresh.path, folder);
    EXPECT_FALSE(fresh.isStale);
    EXPECT_TRUE(Bookmark::startAccessing(folder));

    // Same path, another folder: the bookmark no longer leads where the user chose. The first folder is moved
    // aside rather than removed, so the file system cannot hand its inode number to the new one.
    ASSERT_TRUE(QDir().rename(folder, root.path() + QStringLiteral("/moved")));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(Bookmark::resolve(data).isStale);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_TRUE(Bookmark::resolve(data).isStale);
}

TEST(BookmarkTest, AFolderOnADriveMountedAgainUnderAnotherDeviceNumberIsStillTheSame)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/案件");
    ASSERT_TRUE(QDir().mkpath(folder));
    QJsonObject record = QJsonDocument::fromJson(Bookmark::create(folder)).object();
    record.insert(QStringLiteral("device"),
                  QString::number(record.value(QStringLiteral("device")).toString().toULongLong() + 1));

    EXPECT_FALSE(Bookmark::resolve(QJsonDocument(record).toJson(QJsonDocument::Compact)).isStale);
    // A bookmark made before the file system was recorded still goes by the device number.
    record.remove(QStringLiteral("fileSystem"));
    EXPECT_TRUE(Bookmark::resolve(QJsonDocument(record).toJson(QJsonDocument::Compact)).isStale);
}

TEST(BookmarkTest, RefusesLinksFilesAndForeignBytes)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/real");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, root.path() + QStringLiteral("/link")));
    writeTestFile(root.path() + QStringLiteral("/file"), "x");

    auto caseOf = [](auto &&call) {
        try {
            call();
        } catch (const BookmarkError &error) {
            return error.errorCase();
        }
        ADD_FAILURE() << "no error";
        return BookmarkError::Case::corrupt;
    };
    EXPECT_EQ(caseOf([&] { Bookmark::create(root.path() + QStringLiteral("/link")); }), BookmarkError::Case::symbolicLink);
    EXPECT_EQ(caseOf([&] { Bookmark::create(root.path() + QStringLiteral("/file")); }), BookmarkError::Case::notAFolder);
    EXPECT_EQ(caseOf([&] { Bookmark::create(root.path() + QStringLiteral("/none")); }), BookmarkError::Case::unreadable);
    EXPECT_EQ(caseOf([] { Bookmark::resolve("garbage"); }), BookmarkError::Case::corrupt);
}

// exFAT keeps no inode numbers: a folder on the drive shows another number after the drive is mounted
// again. The drive's own UUID tells it apart from another drive mounted at the same path.
TEST(BookmarkTest, AFolderOnAnExfatDriveResolvesAfterARemountAndNotOnAnotherDrive)
{
    const QString reason = TestMount::unavailableReason(TestMount::Kind::exfatImage);
    if (!reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    QTemporaryDir base;
    const QString drivePath = base.path() + QStringLiteral("/Drive");
    const QString folder = drivePath + QStringLiteral("/案件");
    const QString firstImage = base.path() + QStringLiteral("/first.img");
    const QString secondImage = base.path() + QStringLiteral("/second.img");
    ASSERT_TRUE(TestMount::makeExfatImage(firstImage));
    ASSERT_TRUE(TestMount::makeExfatImage(secondImage));

    QByteArray data;
    {
        TestMount first(TestMount::Kind::exfatImage, firstImage, drivePath);
        ASSERT_TRUE(first.isMounted()) << first.skipReason().toStdString();
        // Folders made first take the low numbers, so the remounted drive gives this one another.
        ASSERT_TRUE(QDir().mkpath(drivePath + QStringLiteral("/其他")));
        ASSERT_TRUE(QDir().mkpath(folder));
        data = Bookmark::create(folder);
        EXPECT_FALSE(Bookmark::resolve(data).isStale);
        first.unmount();
        EXPECT_TRUE(Bookmark::resolve(data).isStale) << "the drive is gone";
        ASSERT_TRUE(first.mount());
        EXPECT_FALSE(Bookmark::resolve(data).isStale);
    }
    TestMount second(TestMount::Kind::exfatImage, secondImage, drivePath);
    ASSERT_TRUE(second.isMounted()) << second.skipReason().toStdString();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(Bookmark::resolve(data).isStale);
}

// A network mount whose server stops answering holds every look at the folder until it answers again:
// resolving waits, then finds the same folder.
TEST(BookmarkTest, AFolderOnAMountThatStopsAnsweringResolvesOnceItAnswersAgain)
{
    const QString reason = TestMount::unavailableReason(TestMount::Kind::stalling);
    if (!reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    QTemporaryDir base;
    ASSERT_TRUE(QDir().mkpath(base.path() + QStringLiteral("/backing/案件")));
    TestMount share(TestMount::Kind::stalling, base.path() + QStringLiteral("/backing"),
                    base.path() + QStringLiteral("/Share"));
    ASSERT_TRUE(share.isMounted()) << share.skipReason().toStdString();
    const QString folder = share.path() + QStringLiteral("/案件");
    const QByteArray data = Bookmark::create(folder);

    share.stall();
    std::future<ResolvedBookmark> resolving = std::async(std::launch::async, [data] { return Bookmark::resolve(data); });
    EXPECT_EQ(resolving.wait_for(std::chrono::seconds(1)), std::future_status::timeout) << "the mount answered";
    share.release();
    ASSERT_EQ(resolving.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(resolving.get().isStale);
}
