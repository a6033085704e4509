/*
 * Runs file copies into a case folder, and their undoing, against files on disk. A test gets a
 * record from copy(), changes the disk as a user might between archiving and undo, then passes the
 * record to rollbackError(), which turns a thrown error into a value. The rollback tests check
 * both the reported error and which files are left, since a refusal has to leave the user's data
 * alone. The last two tests cover path containment and the look at a destination name before it is
 * used.
 */
#include "ArchiveFixture.h"
#include "common/TestSupport.h"

#include "archive/CaseFolderFileOperations.h"
#include "model/CaseDocumentArchiveError.h"
#include "platform/files/FileDescriptor.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace {
using Case = CaseDocumentArchiveError::Case;

class CaseFolderFileOperationsTest : public testing::Test
{
protected:
    // Each call asks for a new authorization, so three copies in one test use three separate ones.
    ArchiveTargetAuthorization authorize() const
    {
        return files.authorizeTarget(fixture.caseRoot(), fixture.caseFolder(), fixture.stagingRoot());
    }

    // Copies a staged file into the case folder under `name` and returns the record of the new file.
    CaseArchiveCreatedFile copy(const QString &name, int seed)
    {
        // The digest recorded by staging is passed on below, so source and expected hash agree
        // here. The mismatch test has to call copyIntoDestination itself to give a different one.
        const DeliveryDocument staged = fixture.stage(name, pdfBytes(seed));
        return files.copyIntoDestination(*staged.localPath, fixture.caseFolder() + QLatin1Char('/') + name,
                                         *staged.sha256, authorize(), 0);
    }

    // Nullopt means that the rollback returned normally. An exception of another type is not
    // caught here and fails the test.
    std::optional<CaseDocumentArchiveError> rollbackError(const QList<CaseArchiveCreatedFile> &created) const
    {
        try {
            files.rollbackCreatedFiles(created);
        } catch (const CaseDocumentArchiveError &error) {
            return error;
        }
        return std::nullopt;
    }

    QString inCase(const QString &name) const { return fixture.caseFolder() + QLatin1Char('/') + name; }

    ArchiveFixture fixture;
    CaseFolderFileOperations files;
};

TEST_F(CaseFolderFileOperationsTest, CopyRecordsTheFoldersAndTheNewFile)
{
    const CaseArchiveCreatedFile created = copy(QStringLiteral("a.pdf"), 1);

    EXPECT_EQ(created.path, inCase(QStringLiteral("a.pdf")));
    EXPECT_EQ(created.sha256, sha256Hex(pdfBytes(1)));
    EXPECT_EQ(created.parentDirectoryPath, fixture.caseFolder());
    EXPECT_EQ(created.authorizedRootPath, fixture.caseRoot());
    EXPECT_NE(created.fileID, 0u);
    // Hidden entries are listed too, so a temporary dot file left beside the copy would fail this.
    EXPECT_EQ(QDir(fixture.caseFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.pdf")});
}

TEST_F(CaseFolderFileOperationsTest, CopyOfASourceWhoseDigestDiffersIsRemovedAndReported)
{
    // The copy hashes the bytes it reads, so a source that is not what was validated is caught there.
    const DeliveryDocument staged = fixture.stage(QStringLiteral("a.pdf"), pdfBytes(1));
    try {
        // Source, destination and authorization are those of a good copy; only the digest, taken
        // from "other", is wrong.
        files.copyIntoDestination(*staged.localPath, inCase(QStringLiteral("a.pdf")), sha256Hex("other"), authorize(), 0);
        FAIL() << "copied";
    } catch (const CaseDocumentArchiveError &error) {
        EXPECT_EQ(error, CaseDocumentArchiveError(Case::sourceHashMismatch, QStringLiteral("a.pdf")));
    }
    // The mismatch is known only after bytes were read for the copy, so a destination file may
    // have existed by then. None of it may stay.
    EXPECT_TRUE(folderContents(fixture.caseFolder()).isEmpty());
}

TEST_F(CaseFolderFileOperationsTest, RollingBackAFileTheUserDeletedSucceeds)
{
    const CaseArchiveCreatedFile created = copy(QStringLiteral("a.pdf"), 1);
    // Asserted because a file still in place would simply be rolled back, and the test would pass
    // without covering the missing file. A file already gone is the state a rollback wants, hence
    // no error.
    ASSERT_TRUE(QFile::remove(created.path));

    EXPECT_EQ(rollbackError({created}), std::nullopt);
}

TEST_F(CaseFolderFileOperationsTest, RollingBackAFileTheUserReplacedKeepsTheReplacement)
{
    const CaseArchiveCreatedFile created = copy(QStringLiteral("a.pdf"), 1);
    writeTestFile(inCase(QStringLiteral("mine")), "the user's a.pdf");
    // rename() replaces an existing target in one step, where QFile::rename refuses one. The path
    // stays the same but now leads to another inode with other bytes.
    ASSERT_EQ(std::rename(QFile::encodeName(inCase(QStringLiteral("mine"))).constData(),
                          QFile::encodeName(created.path).constData()),
              0);

    EXPECT_EQ(rollbackError({created}), CaseDocumentArchiveError(Case::rollbackFailed, QStringLiteral("a.pdf")));
    EXPECT_EQ(readTestFile(created.path), QByteArray("the user's a.pdf"));
}

TEST_F(CaseFolderFileOperationsTest, RollingBackAFileWhoseContentChangedInPlaceKeepsIt)
{
    const CaseArchiveCreatedFile created = copy(QStringLiteral("a.pdf"), 1);
    writeTestFile(created.path, "edited by the user"); // same inode, new bytes

    // Path and inode still match the record here, so the recorded digest is what tells the edited
    // file from the copy.
    EXPECT_EQ(rollbackError({created}), CaseDocumentArchiveError(Case::rollbackFailed, QStringLiteral("a.pdf")));
    EXPECT_EQ(readTestFile(created.path), QByteArray("edited by the user"));
}

TEST_F(CaseFolderFileOperationsTest, RollbackAttemptsEveryFileAndReportsTheNewestFailure)
{
    // A braced list is evaluated left to right, so a.pdf is the oldest record and c.pdf the
    // newest.
    const QList<CaseArchiveCreatedFile> created = {copy(QStringLiteral("a.pdf"), 1), copy(QStringLiteral("b.pdf"), 2),
                                                   copy(QStringLiteral("c.pdf"), 3)};
    writeTestFile(created.at(1).path, "changed b");
    writeTestFile(created.at(2).path, "changed c");

    // Both b.pdf and c.pdf fail, and the error names c.pdf, the later one created.
    EXPECT_EQ(rollbackError(created), CaseDocumentArchiveError(Case::rollbackFailed, QStringLiteral("c.pdf")));
    // The untouched a.pdf must go although the two newer files fail; a rollback that began with
    // the newest and stopped at its first failure would leave it.
    EXPECT_FALSE(QFile::exists(created.at(0).path));
    EXPECT_EQ(readTestFile(created.at(1).path), QByteArray("changed b"));
    EXPECT_EQ(readTestFile(created.at(2).path), QByteArray("changed c"));
}

TEST_F(CaseFolderFileOperationsTest, RollbackRefusesWhenTheFolderWasSwapped)
{
    const CaseArchiveCreatedFile created = copy(QStringLiteral("a.pdf"), 1);
    const QString moved = fixture.caseRoot() + QStringLiteral("/moved");
    // The rename takes the folder along with the copied a.pdf, and the next step puts a new, empty
    // folder at the old path.
    ASSERT_TRUE(QDir().rename(fixture.caseFolder(), moved));
    ASSERT_TRUE(QDir().mkpath(fixture.caseFolder()));
    // The bytes are the same, so path and digest both fit the record, yet the folder and the file
    // are not the ones it was made for.
    QFile::copy(moved + QStringLiteral("/a.pdf"), created.path);

    EXPECT_EQ(rollbackError({created}), CaseDocumentArchiveError(Case::rollbackFailed, QStringLiteral("a.pdf")));
    // Neither the look-alike at the old path nor the real copy in the moved folder may be deleted.
    EXPECT_TRUE(QFile::exists(created.path));
    EXPECT_TRUE(QFile::exists(moved + QStringLiteral("/a.pdf")));
}

TEST_F(CaseFolderFileOperationsTest, RollbackRefusesARecordWhosePathLeavesItsFolder)
{
    CaseArchiveCreatedFile created = copy(QStringLiteral("a.pdf"), 1);
    writeTestFile(fixture.caseRoot() + QStringLiteral("/victim.pdf"), "elsewhere");
    // As text the path still begins with the case folder, but `..` leads up to the case root, so a
    // plain prefix check would accept it.
    created.path = fixture.caseFolder() + QStringLiteral("/../victim.pdf");

    EXPECT_EQ(rollbackError({created})->errorCase(), Case::rollbackFailed);
    EXPECT_TRUE(QFile::exists(fixture.caseRoot() + QStringLiteral("/victim.pdf")));
}

TEST_F(CaseFolderFileOperationsTest, ContainmentComparesWholeComponents)
{
    EXPECT_TRUE(CaseFolderFileOperations::isContained(QStringLiteral("/a/b"), QStringLiteral("/a/b")));
    EXPECT_TRUE(CaseFolderFileOperations::isContained(QStringLiteral("/a/b/c"), QStringLiteral("/a/b")));
    // "/a/bc" begins with the characters of "/a/b", but its second component is "bc" and not "b".
    EXPECT_FALSE(CaseFolderFileOperations::isContained(QStringLiteral("/a/bc"), QStringLiteral("/a/b")));
    EXPECT_FALSE(CaseFolderFileOperations::isContained(QStringLiteral("/a"), QStringLiteral("/a/b")));
}

TEST_F(CaseFolderFileOperationsTest, InspectionOfAFolderUnderTheNameIsRefused)
{
    QDir().mkpath(inCase(QStringLiteral("a.pdf")));
    const ArchiveTargetAuthorization authorization = authorize();
    // Both inspections below use this raw descriptor, so `folder` has to stay in scope until the
    // end of the test.
    const FileDescriptor folder = files.openTargetDirectory(authorization);
    try {
        files.inspectDestination(QStringLiteral("a.pdf"), folder.get(), authorization);
        FAIL() << "inspected a folder";
    } catch (const CaseDocumentArchiveError &error) {
        EXPECT_EQ(error.errorCase(), Case::unsafeTarget);
    }
    // A free name in the same folder gives nullopt and no error, which shows that the refusal came
    // from the entry under the name.
    EXPECT_EQ(files.inspectDestination(QStringLiteral("free.pdf"), folder.get(), authorization), std::nullopt);
}
}
