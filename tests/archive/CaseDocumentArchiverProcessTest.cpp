#include "ArchiveFixture.h"
#include "KillSchedule.h"
#include "common/TestSupport.h"

#include "archive/CaseDocumentArchiver.h"
#include "model/CaseDocumentArchiveError.h"
#include "platform/core/DateFormats.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// These tests fork: the child runs the archiver synchronously on its own thread only and leaves with
// _exit, so nothing of the parent's Qt state is used there.
namespace {
using Case = CaseDocumentArchiveError::Case;

const QDateTime stamp = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), DateFormats::shanghai());

// The user's files in the case folder: one under the name of a document, so runs also write conflict
// copies and inspect an existing file.
void writeUserFiles(const ArchiveFixture &fixture)
{
    writeTestFile(fixture.caseFolder() + QStringLiteral("/doc-0.pdf"), pdfBytes(900));
    writeTestFile(fixture.caseFolder() + QStringLiteral("/notes.txt"), "user notes");
}

void expectUserFilesIntact(const ArchiveFixture &fixture)
{
    EXPECT_EQ(readTestFile(fixture.caseFolder() + QStringLiteral("/doc-0.pdf")), pdfBytes(900));
    EXPECT_EQ(readTestFile(fixture.caseFolder() + QStringLiteral("/notes.txt")), QByteArray("user notes"));
}

bool isUserFile(const QString &name)
{
    return name == QLatin1String("doc-0.pdf") || name == QLatin1String("notes.txt");
}

// A full disk, simulated by a file-size limit: the copy's writes fail with EFBIG past 1 MiB.
TEST(CaseDocumentArchiverProcess, WriteFailureMidCopyRemovesEverythingTheRunMade)
{
    ArchiveFixture fixture;
    writeUserFiles(fixture);
    const QList<DeliveryDocument> documents = {fixture.stage(QStringLiteral("small.pdf"), pdfBytes(1, 64 * 1024)),
                                               fixture.stage(QStringLiteral("doc-0.pdf"), pdfBytes(2, 64 * 1024)),
                                               fixture.stage(QStringLiteral("big.pdf"), pdfBytes(3, 3 << 20))};
    const CaseDocumentArchiver archiver(fixture.stagingRoot());

    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        QByteArray report = "no error";
        try {
            archiver.archiveBlocking(fixture.taskID(), documents, fixture.caseRoot(), fixture.caseFolder(), stamp,
                                     DateFormats::shanghai());
        } catch (const CaseDocumentArchiveError &error) {
            report = QByteArray::number(int(error.errorCase())) + ' ' + error.payload().toUtf8();
        } catch (const std::exception &error) {
            report = QByteArray("other ") + error.what();
        }
        [[maybe_unused]] const ssize_t written = write(channel[1], report.constData(), size_t(report.size()));
        _exit(0);
    }
    close(channel[1]);
    QByteArray report;
    char buffer[256];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, count);
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_EQ(report, QByteArray::number(int(Case::copyVerificationFailed)) + " big.pdf");
    EXPECT_EQ(categoryOf(Case::copyVerificationFailed), CaseArchiveFailureCategory::transient);
    expectUserFilesIntact(fixture);
    EXPECT_EQ(folderContents(fixture.caseFolder()).keys(),
              (QStringList{QStringLiteral("doc-0.pdf"), QStringLiteral("notes.txt")}));
}

// A child archives and rolls back many files in a loop and is killed at a random moment. What may stay
// behind: copies under their final names (whole: they are moved there only after their digest was
// checked), a ".tessarune-<uuid>.tmp" copy that was being written (possibly partial), and a
// ".tessarune-delete-<uuid>.tmp" capture of a copy being removed (whole). Never a changed user file.
TEST(CaseDocumentArchiverProcess, KilledAtRandomMomentsLeavesOnlyWholeFiles)
{
    ArchiveFixture fixture;
    QList<DeliveryDocument> documents;
    QStringList sourceDigests;
    for (int index = 0; index < 12; ++index) {
        documents.append(fixture.stage(QStringLiteral("doc-%1.pdf").arg(index), pdfBytes(index, (index % 4 + 1) << 16)));
        sourceDigests.append(*documents.last().sha256);
    }
    const CaseDocumentArchiver archiver(fixture.stagingRoot());
    // One archive and rollback here sets the range of kill moments, so they fall across a whole run on
    // any machine: validation, copies, moves and removals alike. A round waits half a cycle on average.
    writeUserFiles(fixture);
    QElapsedTimer elapsed;
    elapsed.start();
    archiver.rollbackCreatedFilesBlocking(archiver.archiveBlocking(fixture.taskID(), documents, fixture.caseRoot(),
                                                                   fixture.caseFolder(), stamp, DateFormats::shanghai())
                                              .createdFiles);
    KillSchedule kills(std::chrono::microseconds(elapsed.nsecsElapsed() / 1000), 0.5, 4, 24);

    int leftoverFiles = 0;
    for (int round = 0; const std::optional<std::chrono::microseconds> moment = kills.next(); ++round) {
        writeUserFiles(fixture);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                try {
                    const CaseArchiveRunResult result = archiver.archiveBlocking(
                        fixture.taskID(), documents, fixture.caseRoot(), fixture.caseFolder(), stamp,
                        DateFormats::shanghai());
                    archiver.rollbackCreatedFilesBlocking(result.createdFiles);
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

        expectUserFilesIntact(fixture);
        const QMap<QString, QString> contents = folderContents(fixture.caseFolder());
        for (auto entry = contents.cbegin(); entry != contents.cend(); ++entry) {
            if (isUserFile(entry.key()))
                continue;
            if (entry.key().startsWith(QLatin1String(".tessarune-")) && !entry.key().startsWith(QLatin1String(".tessarune-delete-"))) {
                EXPECT_TRUE(isArchiveTemporaryName(entry.key())) << entry.key().toStdString();
            } else {
                EXPECT_TRUE(sourceDigests.contains(entry.value())) << "not a whole copy: " << entry.key().toStdString();
            }
            ++leftoverFiles;
            QFile::remove(fixture.caseFolder() + QLatin1Char('/') + entry.key());
        }
    }
    // The kills landed while files were in the folder at least sometimes, or the test checked nothing.
    EXPECT_GT(leftoverFiles, 0);
}
}
