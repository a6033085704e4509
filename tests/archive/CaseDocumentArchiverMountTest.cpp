#include "ArchiveFixture.h"
#include "KillSchedule.h"
#include "common/TestMount.h"
#include "common/TestSupport.h"

#include "archive/CaseDocumentArchiver.h"
#include "model/CaseDocumentArchiveError.h"
#include "platform/core/DateFormats.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

// The archiver on case roots that live where Linux's guarantees do not: an exFAT drive (no hard links,
// no rename that refuses to replace, no permission bits), a share that also shows a file under a new
// inode number at every look, and drives that keep no permission bits and refuse every mode change
// (ENOSYS as FAT through FUSE answers, or EPERM), with and without renames that refuse to replace. All
// are real mounts made by the test.
namespace {
using Case = CaseDocumentArchiveError::Case;
using Kind = TestMount::Kind;

const QDateTime stamp = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), DateFormats::shanghai());

struct MountRow {
    const char *name;
    Kind kind;
    const char *chmodAnswer = nullptr; // the modeless drive's answer to a mode change
    const char *renames = nullptr;     // whether it takes the flag of a rename that must not replace
};

const MountRow mountRows[] = {
    {.name = "exfatImage", .kind = Kind::exfatImage},
    {.name = "unstableIdentityShare", .kind = Kind::unstableIdentity},
    {.name = "modeChangeUnsupported", .kind = Kind::modeless, .chmodAnswer = "ENOSYS", .renames = "flag-rename"},
    {.name = "modeChangeUnsupportedPlainRenames", .kind = Kind::modeless, .chmodAnswer = "ENOSYS",
     .renames = "plain-rename"},
    {.name = "modeChangeRefused", .kind = Kind::modeless, .chmodAnswer = "EPERM", .renames = "flag-rename"},
};

// A drive whose mode change fails for a reason other than keeping no modes: a failing drive, a share
// with odd rights.
const MountRow failingModeChangeRows[] = {
    {.name = "modeChangeFails", .kind = Kind::modeless, .chmodAnswer = "EIO", .renames = "flag-rename"},
    {.name = "modeChangeDenied", .kind = Kind::modeless, .chmodAnswer = "EACCES", .renames = "flag-rename"},
};

class CaseDocumentArchiverMountTest : public testing::TestWithParam<MountRow>
{
protected:
    void SetUp() override
    {
        const QString reason = TestMount::unavailableReason(GetParam().kind);
        if (!reason.isEmpty())
            GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
        QString source = fixture.base() + QStringLiteral("/DriveBacking");
        if (GetParam().kind == Kind::exfatImage) {
            source = fixture.base() + QStringLiteral("/drive.img");
            ASSERT_TRUE(TestMount::makeExfatImage(source));
        } else {
            ASSERT_TRUE(QDir().mkpath(source));
        }
        QStringList options;
        if (GetParam().chmodAnswer)
            options = {QString::fromLatin1(GetParam().chmodAnswer), QString::fromLatin1(GetParam().renames)};
        mount = std::make_unique<TestMount>(GetParam().kind, source, caseRoot(), options);
        ASSERT_TRUE(mount->isMounted()) << mount->skipReason().toStdString();
        ASSERT_TRUE(QDir().mkpath(caseFolder()));
        writeTestFile(caseFolder() + QStringLiteral("/b.pdf"), pdfBytes(900));
        writeTestFile(caseFolder() + QStringLiteral("/notes.txt"), "user notes");
    }

    QString caseRoot() const { return fixture.base() + QStringLiteral("/Drive"); }
    QString caseFolder() const { return caseRoot() + QStringLiteral("/(2024)京0105民初1号"); }
    QString recordFolder() const { return fixture.base() + QStringLiteral("/ArchivePlacements"); }

    CaseArchiveRunResult archive(const CaseDocumentArchiver &archiver, const QList<DeliveryDocument> &documents) const
    {
        return archiver.archiveBlocking(fixture.taskID(), documents, caseRoot(), caseFolder(), stamp,
                                        DateFormats::shanghai());
    }

    void expectUserFilesIntact() const
    {
        EXPECT_EQ(readTestFile(caseFolder() + QStringLiteral("/b.pdf")), pdfBytes(900));
        EXPECT_EQ(readTestFile(caseFolder() + QStringLiteral("/notes.txt")), QByteArray("user notes"));
    }

    QStringList temporaries() const
    {
        QStringList names = folderContents(caseFolder()).keys();
        names.removeIf([](const QString &name) { return !isArchiveTemporaryName(name); });
        return names;
    }

    QStringList records() const { return QDir(recordFolder()).entryList(QDir::Files | QDir::Hidden); }

    ArchiveFixture fixture;
    std::unique_ptr<TestMount> mount;
};

TEST_P(CaseDocumentArchiverMountTest, TwoRunsFileEveryDocumentOnceAndLeaveUserFilesAlone)
{
    const QList<DeliveryDocument> documents = {fixture.stage(QStringLiteral("a.pdf"), pdfBytes(1)),
                                               fixture.stage(QStringLiteral("b.pdf"), pdfBytes(2)),
                                               fixture.stage(QStringLiteral("c.pdf"), pdfBytes(3, 3 << 20))};
    const CaseDocumentArchiver archiver(fixture.stagingRoot());
    const QString conflict = QStringLiteral("b-20240305-080910.pdf");

    const CaseArchiveRunResult first = archive(archiver, documents);
    EXPECT_EQ(first.createdFiles.size(), 3);
    EXPECT_TRUE(first.duplicateFilenames.isEmpty());
    EXPECT_EQ(first.conflictFilenames, QStringList{conflict});
    const QMap<QString, QString> filed = {
        {QStringLiteral("a.pdf"), sha256Hex(pdfBytes(1))},
        {QStringLiteral("b.pdf"), sha256Hex(pdfBytes(900))},
        {conflict, sha256Hex(pdfBytes(2))},
        {QStringLiteral("c.pdf"), sha256Hex(pdfBytes(3, 3 << 20))},
        {QStringLiteral("notes.txt"), sha256Hex("user notes")},
    };
    EXPECT_EQ(folderContents(caseFolder()), filed);

    const CaseArchiveRunResult second = archive(archiver, documents);
    EXPECT_TRUE(second.createdFiles.isEmpty());
    EXPECT_EQ(second.duplicateFilenames, (QStringList{QStringLiteral("a.pdf"), conflict, QStringLiteral("c.pdf")}));
    EXPECT_EQ(folderContents(caseFolder()), filed);
    EXPECT_TRUE(records().isEmpty()) << records().join(u' ').toStdString();

    // The first run's copies are told apart from the user's files by their digests where the share
    // shows no lasting inode numbers.
    archiver.rollbackCreatedFilesBlocking(first.createdFiles);
    EXPECT_EQ(folderContents(caseFolder()).keys(), (QStringList{QStringLiteral("b.pdf"), QStringLiteral("notes.txt")}));
    expectUserFilesIntact();
    EXPECT_TRUE(records().isEmpty());
}

TEST_P(CaseDocumentArchiverMountTest, AFailureAfterTwoCopiesRemovesThemAndNothingElse)
{
    const QList<DeliveryDocument> documents = {fixture.stage(QStringLiteral("a.pdf"), pdfBytes(1)),
                                               fixture.stage(QStringLiteral("b.pdf"), pdfBytes(2)),
                                               fixture.stage(QStringLiteral("c.pdf"), pdfBytes(3))};
    const CaseDocumentArchiver archiver(fixture.stagingRoot(), {}, [](const CaseDocumentArchiveCheckpoint &point) {
        if (point.kind == CaseDocumentArchiveCheckpoint::Kind::finalMoveCompleted && point.index == 2)
            throw CaseDocumentArchiveError(Case::copyVerificationFailed, QStringLiteral("c.pdf"));
    });

    try {
        archive(archiver, documents);
        ADD_FAILURE() << "the run did not stop";
    } catch (const CaseDocumentArchiveError &error) {
        EXPECT_EQ(error.errorCase(), Case::copyVerificationFailed);
        EXPECT_EQ(error.payload(), QStringLiteral("c.pdf"));
    }
    EXPECT_EQ(folderContents(caseFolder()).keys(), (QStringList{QStringLiteral("b.pdf"), QStringLiteral("notes.txt")}));
    expectUserFilesIntact();
    EXPECT_TRUE(records().isEmpty());
}

// Nothing can be filed where no file can be created as this application's own: the run says so at the
// start, and leaves neither a temporary in the folder nor a record of the run.
using CaseDocumentArchiverFailingModeTest = CaseDocumentArchiverMountTest;

TEST_P(CaseDocumentArchiverFailingModeTest, RunFailsBeforeCopyingAndLeavesNothing)
{
    const QList<DeliveryDocument> documents = {fixture.stage(QStringLiteral("a.pdf"), pdfBytes(1))};
    const CaseDocumentArchiver archiver(fixture.stagingRoot());
    const QMap<QString, QString> before = folderContents(caseFolder());

    try {
        archive(archiver, documents);
        ADD_FAILURE() << "the run did not stop";
    } catch (const CaseDocumentArchiveError &error) {
        EXPECT_EQ(error, CaseDocumentArchiveError(Case::unsafeTarget));
        EXPECT_EQ(error.message(), QStringLiteral("授权案件根目录、目标案件目录或目标文件未通过安全校验。"));
    }
    EXPECT_EQ(folderContents(caseFolder()), before);
    expectUserFilesIntact();
    EXPECT_TRUE(records().isEmpty()) << records().join(u' ').toStdString();
}

// A copy written straight under its final name is cut short by the kill; the record names it, and the
// next run removes it because it is a beginning of its staged source. Whole copies stay as they would
// after a move, temporaries go, a user's file never changes.
// The kill test runs once, on the share that keeps the fewest guarantees.
using CaseDocumentArchiverKillOnMountTest = CaseDocumentArchiverMountTest;

TEST_P(CaseDocumentArchiverKillOnMountTest, KilledRunsLeaveNothingTheNextRunDoesNotClearOrKeepWhole)
{
    QList<DeliveryDocument> documents;
    QStringList sourceDigests;
    for (int index = 0; index < 6; ++index) {
        documents.append(fixture.stage(QStringLiteral("doc-%1.pdf").arg(index), pdfBytes(index, (index % 3 + 1) << 18)));
        sourceDigests.append(*documents.last().sha256);
    }
    const CaseDocumentArchiver archiver(fixture.stagingRoot());
    QElapsedTimer elapsed;
    elapsed.start();
    archiver.rollbackCreatedFilesBlocking(archive(archiver, documents).createdFiles);
    // A round waits half a cycle on average for its kill, then the next run takes a whole one.
    KillSchedule kills(std::chrono::microseconds(elapsed.nsecsElapsed() / 1000), 1.5, 2, 8);

    int leftovers = 0;
    for (int round = 0; const std::optional<std::chrono::microseconds> moment = kills.next(); ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                try {
                    archiver.rollbackCreatedFilesBlocking(archive(archiver, documents).createdFiles);
                } catch (...) {
                    _exit(1);
                }
            }
        }
        usleep(useconds_t(moment->count()));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own in round " << round;
        expectUserFilesIntact();
        leftovers += int(folderContents(caseFolder()).size()) - 2;

        // The next run clears what the killed one left, files every document and is rolled back.
        const CaseArchiveRunResult result = archive(archiver, documents);
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
        const QMap<QString, QString> contents = folderContents(caseFolder());
        for (auto entry = contents.cbegin(); entry != contents.cend(); ++entry) {
            if (entry.key() == QLatin1String("b.pdf") || entry.key() == QLatin1String("notes.txt"))
                continue;
            EXPECT_TRUE(sourceDigests.contains(entry.value())) << "not a whole copy: " << entry.key().toStdString();
        }
        archiver.rollbackCreatedFilesBlocking(result.createdFiles);
        // Whole copies a killed run had finished are filed as duplicates by the next run; they go here
        // so every round starts from the user's files alone.
        for (const QString &name : folderContents(caseFolder()).keys())
            if (name != QLatin1String("b.pdf") && name != QLatin1String("notes.txt"))
                QFile::remove(caseFolder() + QLatin1Char('/') + name);
        expectUserFilesIntact();
        EXPECT_TRUE(records().isEmpty()) << records().join(u' ').toStdString();
    }
    // The kills landed while the folder held files of the run at least sometimes, or nothing was checked.
    EXPECT_GT(leftovers, 0);
}

INSTANTIATE_TEST_SUITE_P(Mounts, CaseDocumentArchiverMountTest, testing::ValuesIn(mountRows),
                         [](const testing::TestParamInfo<MountRow> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Mounts, CaseDocumentArchiverKillOnMountTest, testing::Values(mountRows[1]),
                         [](const testing::TestParamInfo<MountRow> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Mounts, CaseDocumentArchiverFailingModeTest, testing::ValuesIn(failingModeChangeRows),
                         [](const testing::TestParamInfo<MountRow> &info) { return info.param.name; });
}
