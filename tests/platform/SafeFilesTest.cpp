/*
 * Exercises the file layer on real files in temporary folders: private folders, atomic writes,
 * renames that must not replace, reads that do not follow links, whole-file copies and SHA-256
 * digests. Failures arrive as FileSystemError, and the tests look at its error number to tell one
 * refusal from another. Where an operation is refused, the tests mostly go on to check that the
 * files involved still hold what they held before. Two cases need a second file system and are
 * left out where there is none.
 */
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"
#include "platform/files/Sha256.h"

#include "common/TestMount.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

// The callers compare the result with whole values such as 0700, so it must hold the permission
// bits without the file type.
static quint32 modeOf(const QString &path)
{
    return PosixFiles::status(path)->mode;
}

TEST(SafeFilesTest, CreatesPrivateFoldersAndRefusesALinkInTheirPlace)
{
    QTemporaryDir root;
    // None of the three levels exists yet; the first and the last are both checked, so the private
    // mode must reach the folders made on the way.
    const QString nested = root.path() + QStringLiteral("/a/b/泰萨伦");
    SafeFiles::createPrivateDirectory(nested);
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_EQ(modeOf(root.path() + QStringLiteral("/a")), 0700u);

    const QString link = root.path() + QStringLiteral("/link");
    // The link leads to a folder that would itself be accepted, so the refusal can only be about
    // the link.
    ASSERT_TRUE(QFile::link(nested, link));
    try {
        SafeFiles::createPrivateDirectory(link);
        // FAIL records the failure and returns from the test, so the catch below sees only what
        // the call itself threw.
        FAIL() << "a symbolic link was accepted as a folder";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorNumber(), ELOOP);
    }
}

TEST(SafeFilesTest, AtomicWriteReplacesWholeWithPrivateMode)
{
    QTemporaryDir root;
    const QString target = root.path() + QStringLiteral("/tasks.json");
    writeTestFile(target, "old");
    // A temporary left behind by a crash between write and rename must not disturb the target.
    writeTestFile(root.path() + QStringLiteral("/.tasks.json.tmp"), "half");
    EXPECT_EQ(readTestFile(target), QByteArray("old"));

    // The temporary name is the one already taken by the leftover, whose contents must not show up
    // in the target.
    SafeFiles::writeAtomically(target, "new contents", QStringLiteral(".tasks.json.tmp"));
    EXPECT_EQ(readTestFile(target), QByteArray("new contents"));
    EXPECT_EQ(modeOf(target), 0600u);
    // The temporary file has become the target, so its name is gone from the folder.
    EXPECT_FALSE(QFile::exists(root.path() + QStringLiteral("/.tasks.json.tmp")));
}

TEST(SafeFilesTest, AtomicWriteRefusesALinkedTemporaryName)
{
    QTemporaryDir root;
    const QString outside = root.path() + QStringLiteral("/outside");
    writeTestFile(outside, "keep");
    QDir().mkpath(root.path() + QStringLiteral("/data"));
    // A planted link at the temporary name is removed, never written through.
    ASSERT_TRUE(QFile::link(outside, root.path() + QStringLiteral("/data/.t.tmp")));
    SafeFiles::writeAtomically(root.path() + QStringLiteral("/data/t.json"), "x", QStringLiteral(".t.tmp"));
    EXPECT_EQ(readTestFile(outside), QByteArray("keep"));
    EXPECT_EQ(readTestFile(root.path() + QStringLiteral("/data/t.json")), QByteArray("x"));
}

TEST(SafeFilesTest, RenameNoReplaceNeverReplaces)
{
    QTemporaryDir root;
    const QString from = root.path() + QStringLiteral("/from");
    const QString to = root.path() + QStringLiteral("/to");
    writeTestFile(from, "a");
    writeTestFile(to, "b");
    try {
        PosixFiles::renameNoReplace(from, to);
        FAIL() << "an existing file was replaced";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorNumber(), EEXIST);
    }
    EXPECT_EQ(readTestFile(to), QByteArray("b"));
    // The source can still be moved to a free name, which shows that the refused rename left it in
    // place.
    PosixFiles::renameNoReplace(from, root.path() + QStringLiteral("/free"));
    EXPECT_EQ(readTestFile(root.path() + QStringLiteral("/free")), QByteArray("a"));
}

// On a share that refuses the flag the exclusive rename fails as unsupported and moves nothing; there is
// no hard-link fallback, which such shares refuse too or show under another inode number.
TEST(SafeFilesTest, ExclusiveRenameNeverReplacesAndSaysWhenTheFileSystemRefusesIt)
{
    QTemporaryDir root;
    writeTestFile(root.path() + QStringLiteral("/from"), "a");
    writeTestFile(root.path() + QStringLiteral("/to"), "b");
    try {
        PosixFiles::renameExclusive(root.path() + QStringLiteral("/from"), root.path() + QStringLiteral("/to"));
        FAIL() << "an existing file was replaced";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorNumber(), EEXIST);
        // A taken name and a file system without the flag must stay distinguishable, as only the
        // second counts as unsupported.
        EXPECT_FALSE(PosixFiles::isUnsupported(error.errorNumber()));
    }
    EXPECT_EQ(readTestFile(root.path() + QStringLiteral("/to")), QByteArray("b"));

    // The rest needs a special mount; where it cannot be had, the test ends with the first half
    // checked.
    if (!TestMount::unavailableReason(TestMount::Kind::unstableIdentity).isEmpty())
        return;
    const QString backing = root.path() + QStringLiteral("/backing");
    ASSERT_TRUE(QDir().mkpath(backing));
    // Declared after the temporary folder, the mount object is destroyed before the folder that
    // holds its mount point.
    const TestMount share(TestMount::Kind::unstableIdentity, backing, root.path() + QStringLiteral("/share"));
    ASSERT_TRUE(share.isMounted()) << share.skipReason().toStdString();
    writeTestFile(share.path() + QStringLiteral("/from"), "a");
    try {
        // The target name is free here, so the failure cannot come from an existing file.
        PosixFiles::renameExclusive(share.path() + QStringLiteral("/from"), share.path() + QStringLiteral("/free"));
        FAIL() << "the share took a flag it refuses";
    } catch (const FileSystemError &error) {
        EXPECT_TRUE(PosixFiles::isUnsupported(error.errorNumber())) << error.errorNumber();
    }
    // The source is still there under its old name and no half-made target lies beside it.
    EXPECT_EQ(QDir(share.path()).entryList(QDir::Files), QStringList{QStringLiteral("from")});
}

TEST(SafeFilesTest, ReadsAndIdentifiesWithoutFollowingLinks)
{
    QTemporaryDir root;
    const QString file = root.path() + QStringLiteral("/f");
    const QString link = root.path() + QStringLiteral("/l");
    writeTestFile(file, "abc");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_EQ(SafeFiles::readFile(file), std::optional<QByteArray>(QByteArray("abc")));
    // A missing file is an ordinary answer without a value, while a link in the file's place is an
    // error and throws.
    EXPECT_FALSE(SafeFiles::readFile(root.path() + QStringLiteral("/missing")).has_value());
    EXPECT_THROW(SafeFiles::readFile(link), FileSystemError);
    // The link has an identity of its own; had it been followed, both sides would be equal.
    EXPECT_NE(SafeFiles::identity(file), SafeFiles::identity(link));
}

// A whole-file copy: inside the kernel on one file system, through a buffer onto another (here memory).
struct CopyRow {
    const char *name;
    const char *targetFolder; // empty: the source's own folder
};

class CopyAllTest : public testing::TestWithParam<CopyRow>
{
};

TEST_P(CopyAllTest, CopiesEveryByteAfterWhatTheTargetHolds)
{
    QTemporaryDir sourceFolder;
    const QString target = QString::fromLatin1(GetParam().targetFolder);
    if (!target.isEmpty() && !QFileInfo(target).isDir())
        GTEST_SKIP() << "no " << GetParam().targetFolder;
    // An empty target puts the folder inside the source's, which keeps both on one file system.
    // QTemporaryDir replaces the XXXXXX with characters that make the name unique.
    QTemporaryDir targetFolder(target.isEmpty() ? sourceFolder.path() + QStringLiteral("/t-XXXXXX")
                                                : target + QStringLiteral("/t-XXXXXX"));
    ASSERT_TRUE(targetFolder.isValid());
    // This comes to 2621447 bytes; the odd seven at the end make the last piece stop off any round
    // boundary.
    QByteArray bytes(5 * (1 << 19) + 7, Qt::Uninitialized); // two and a half chunks
    // The bytes run 0, 138, 25 and so on, repeating every 251. That period does not divide a power
    // of two, so a chunk copied twice or to the wrong place would show.
    for (qsizetype index = 0; index < bytes.size(); ++index)
        bytes[index] = char(index * 7919 % 251);
    writeTestFile(sourceFolder.filePath(QStringLiteral("source")), bytes);

    const FileDescriptor source = PosixFiles::openForReading(sourceFolder.filePath(QStringLiteral("source")));
    const FileDescriptor folder = PosixFiles::openDirectory(targetFolder.path());
    // The name is taken relative to the opened folder, and creation is exclusive, so the copy
    // starts as a new file.
    const FileDescriptor copy = PosixFiles::createExclusive(QStringLiteral("copy"), folder.get());
    // These five bytes move the write position; the copy must go on from there and not from the
    // start of the file.
    PosixFiles::writeAll(copy.get(), "head:");
    PosixFiles::copyAll(source.get(), copy.get());

    EXPECT_EQ(readTestFile(targetFolder.filePath(QStringLiteral("copy"))), QByteArray("head:") + bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, CopyAllTest,
                         testing::Values(CopyRow{"sameFileSystem", ""}, CopyRow{"otherFileSystem", "/dev/shm"}),
                         [](const testing::TestParamInfo<CopyRow> &info) { return info.param.name; });

TEST(Sha256Test, HashesBytesAndFilesInChunks)
{
    // This is the published SHA-256 test value for these three bytes.
    EXPECT_EQ(Sha256::hex(Sha256::ofBytes("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QTemporaryDir root;
    // Three mebibytes and 17 bytes, so reading the file piece by piece ends in a short piece that
    // must be hashed too.
    const QByteArray large(3 * (1 << 20) + 17, 'x');
    writeTestFile(root.path() + QStringLiteral("/large"), large);
    EXPECT_EQ(Sha256::ofFile(root.path() + QStringLiteral("/large")), Sha256::ofBytes(large));
}
