/*
 * Runs the archiver against real temporary folders and checks three things: what it files, what it
 * refuses and what it cleans up. A test stages documents through the fixture, lets the archiver
 * copy them into the case folder, then compares the returned result or the thrown error with the
 * files on disk. Refusals are checked twice, by error case and payload and by a folder that holds
 * no copy. The later tests plant the remains of a killed run, with or without a placement record,
 * and check which names go and which stay. The fixed stamp makes conflict names predictable.
 */
#include "ArchiveFixture.h"
#include "common/AwaitTask.h"
#include "common/TestSupport.h"

#include "archive/ArchivePaths.h"
#include "archive/ArchivePlacementRecord.h"
#include "archive/CaseDocumentArchiver.h"
#include "documents/CourtLinkPolicy.h"
#include "model/CaseDocumentArchiveError.h"
#include "platform/core/DateFormats.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {
using Case = CaseDocumentArchiveError::Case;

// Conflict names are built from this moment, so the expected names below contain 20240305-080910.
const QDateTime stamp = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), DateFormats::shanghai());

// GoogleTest builds a new object for each test, so tests share no folders and can leave files
// behind in them.
class CaseDocumentArchiverTest : public testing::Test
{
protected:
    // Runs on the calling thread, so an exception from the archiver reaches the test directly and
    // the files can be inspected as soon as it returns.
    CaseArchiveRunResult archive(const QList<DeliveryDocument> &documents)
    {
        return archiver.archiveBlocking(fixture.taskID(), documents, fixture.caseRoot(), fixture.caseFolder(), stamp,
                                        DateFormats::shanghai());
    }

    // Turns a refusal into a value that can be compared. A run that succeeds gives an empty
    // optional, which equals no error, so a test expecting a refusal fails then. An exception of
    // another type is not caught and fails the test by itself.
    std::optional<CaseDocumentArchiveError> archiveError(const QList<DeliveryDocument> &documents)
    {
        try {
            archive(documents);
        } catch (const CaseDocumentArchiveError &error) {
            return error;
        }
        return std::nullopt;
    }

    // Must stay declared before the archiver: members are initialised in declaration order, and
    // the archiver's initialiser asks the fixture for its staging root.
    ArchiveFixture fixture;
    CaseDocumentArchiver archiver {fixture.stagingRoot()};
};

TEST_F(CaseDocumentArchiverTest, CopiesNewDocumentsPrivatelyInInputOrder)
{
    const DeliveryDocument first = fixture.stage(QStringLiteral("判决书.pdf"), pdfBytes(1));
    const DeliveryDocument second = fixture.stage(QStringLiteral("传票.pdf"), pdfBytes(2));

    const CaseArchiveRunResult result = archive({first, second});

    ASSERT_EQ(result.filedDocuments.size(), 2);
    // Comparing by position is what proves the order: the filed document at an index must carry
    // the id and name of the input at the same index.
    for (int index = 0; index < 2; ++index) {
        const DeliveryDocument &input = index == 0 ? first : second;
        const DeliveryDocument &filed = result.filedDocuments.at(index);
        EXPECT_EQ(filed.id, input.id);
        EXPECT_EQ(filed.name, input.name);
        EXPECT_EQ(filed.sha256, input.sha256);
        EXPECT_EQ(filed.localPath, fixture.caseFolder() + QLatin1Char('/') + input.name);
        EXPECT_EQ(readTestFile(*filed.localPath), readTestFile(*input.localPath));
        // Mode 0600 reads back as four flags because Qt reports the current user's rights next to
        // the owner's. A group or other bit would break the equality.
        EXPECT_EQ(QFile::permissions(*filed.localPath), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ReadUser | QFileDevice::WriteUser);
        EXPECT_EQ(result.documentActions.value(input.id), CaseArchiveDocumentAction::archived);
    }
    EXPECT_TRUE(result.duplicateFilenames.isEmpty());
    EXPECT_TRUE(result.conflictFilenames.isEmpty());
    ASSERT_EQ(result.createdFiles.size(), 2);
    // These entries are what a rollback is given, so each must name the copy itself, the folder it
    // lies in and the case root, which is a different folder from the parent.
    EXPECT_EQ(result.createdFiles.at(0).path, *result.filedDocuments.at(0).localPath);
    EXPECT_EQ(result.createdFiles.at(0).parentDirectoryPath, fixture.caseFolder());
    EXPECT_EQ(result.createdFiles.at(0).authorizedRootPath, fixture.caseRoot());
    EXPECT_EQ(folderContents(fixture.caseFolder()).size(), 2);
}

TEST_F(CaseDocumentArchiverTest, SameNameSameContentIsDeduplicatedWithoutWriting)
{
    const QByteArray bytes = pdfBytes(3);
    writeTestFile(fixture.caseFolder() + QStringLiteral("/a.pdf"), bytes);
    const DeliveryDocument document = fixture.stage(QStringLiteral("a.pdf"), bytes);

    const CaseArchiveRunResult result = archive({document});

    EXPECT_EQ(result.duplicateFilenames, QStringList{QStringLiteral("a.pdf")});
    // The existing file was not made by this run. Listing it here would hand it to a rollback,
    // which removes the files it is given.
    EXPECT_TRUE(result.createdFiles.isEmpty());
    EXPECT_EQ(result.documentActions.value(document.id), CaseArchiveDocumentAction::deduplicated);
    // A deduplicated document still gets a local path: that of the file already in the folder, not
    // of its staged source.
    EXPECT_EQ(result.filedDocuments.at(0).localPath, fixture.caseFolder() + QStringLiteral("/a.pdf"));
    EXPECT_EQ(folderContents(fixture.caseFolder()).size(), 1);
}

TEST_F(CaseDocumentArchiverTest, DifferentContentGoesUnderStampedConflictNamesCountingOn)
{
    // Both the plain name and the first stamped name are taken by other content, so the run has to
    // try a third name. The first stamped name carries no number, hence the next one ends in -2.
    writeTestFile(fixture.caseFolder() + QStringLiteral("/a.pdf"), pdfBytes(10));
    writeTestFile(fixture.caseFolder() + QStringLiteral("/a-20240305-080910.pdf"), pdfBytes(11));
    const DeliveryDocument document = fixture.stage(QStringLiteral("a.pdf"), pdfBytes(12));

    const CaseArchiveRunResult result = archive({document});

    EXPECT_EQ(result.conflictFilenames, QStringList{QStringLiteral("a-20240305-080910-2.pdf")});
    EXPECT_EQ(result.documentActions.value(document.id), CaseArchiveDocumentAction::conflictPreserved);
    EXPECT_EQ(readTestFile(fixture.caseFolder() + QStringLiteral("/a-20240305-080910-2.pdf")), pdfBytes(12));
    // The files that were in the way must keep their bytes; only the new copy gets another name.
    EXPECT_EQ(readTestFile(fixture.caseFolder() + QStringLiteral("/a.pdf")), pdfBytes(10));
    EXPECT_EQ(readTestFile(fixture.caseFolder() + QStringLiteral("/a-20240305-080910.pdf")), pdfBytes(11));
}

TEST_F(CaseDocumentArchiverTest, ConflictNameHoldingTheSameContentIsADuplicate)
{
    // The plain name holds seed 10 and differs, while the stamped name already holds seed 12, the
    // document's own content. The search for a free name must therefore compare content at each
    // taken name, or a repeated run would pile up copies ending in -2, -3 and so on.
    writeTestFile(fixture.caseFolder() + QStringLiteral("/a.pdf"), pdfBytes(10));
    writeTestFile(fixture.caseFolder() + QStringLiteral("/a-20240305-080910.pdf"), pdfBytes(12));
    const DeliveryDocument document = fixture.stage(QStringLiteral("a.pdf"), pdfBytes(12));

    const CaseArchiveRunResult result = archive({document});

    EXPECT_EQ(result.duplicateFilenames, QStringList{QStringLiteral("a-20240305-080910.pdf")});
    EXPECT_TRUE(result.createdFiles.isEmpty());
    EXPECT_EQ(folderContents(fixture.caseFolder()).size(), 2);
}

TEST_F(CaseDocumentArchiverTest, UpperCaseStoredDigestAndLateHeaderAreAccepted)
{
    // The longest run of leading bytes these tests accept before the header. The notAPDF row puts
    // one more byte in front and is refused.
    QByteArray bytes = QByteArray(1019, ' ') + pdfBytes(30);
    DeliveryDocument document = fixture.stage(QStringLiteral("a.pdf"), bytes);
    document.sha256 = document.sha256->toUpper();

    const CaseArchiveRunResult result = archive({document});

    // The filed document carries the digest in the form sha256Hex gives, not the upper-case text
    // it came with.
    EXPECT_EQ(result.filedDocuments.at(0).sha256, sha256Hex(bytes));
}

TEST_F(CaseDocumentArchiverTest, ExactSizeCapPassesAndOneByteMoreIsRefused)
{
    const DeliveryDocument atCap = fixture.stage(QStringLiteral("cap.pdf"), pdfBytes(40));
    // Resizing changes the content, so the digest from staging no longer fits and is taken anew
    // below. Without that the file would be refused for its hash and the cap would not be tested.
    QFile::resize(*atCap.localPath, CaseDocumentArchiver::maximumByteCount);
    DeliveryDocument capped = atCap;
    capped.sha256 = Sha256::hex(Sha256::ofFile(*atCap.localPath));
    DeliveryDocument over = fixture.stage(QStringLiteral("over.pdf"), pdfBytes(41));
    // The digest is left stale on purpose of the check: the expected error is sourceTooLarge, so
    // size has to be judged before the hash.
    QFile::resize(*over.localPath, CaseDocumentArchiver::maximumByteCount + 1);

    // The capped file comes first and is valid, yet nothing of it may be in the folder once the
    // second is refused.
    EXPECT_EQ(archiveError({capped, over}), CaseDocumentArchiveError(Case::sourceTooLarge, QStringLiteral("over.pdf")));
    EXPECT_TRUE(folderContents(fixture.caseFolder()).isEmpty());
    EXPECT_EQ(archive({capped}).filedDocuments.size(), 1);
}

// Sources that have not changed for a while are copied without hashing them again: their copies must
// still hold their bytes, and one rewritten in place after validation must still be refused.
TEST_F(CaseDocumentArchiverTest, SettledSourcesAreFiledWhole)
{
    const QList<DeliveryDocument> documents = {fixture.stage(QStringLiteral("a.pdf"), pdfBytes(40, 1 << 20)),
                                               fixture.stage(QStringLiteral("b.pdf"), pdfBytes(41, 1 << 20))};
    QThread::msleep(300); // longer than the file times take to settle

    const CaseArchiveRunResult result = archive(documents);

    // Stops the test here if the count is wrong, since the loop below reads both positions.
    ASSERT_EQ(result.filedDocuments.size(), 2);
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ(readTestFile(*result.filedDocuments.at(index).localPath), readTestFile(*documents.at(index).localPath));
}

TEST_F(CaseDocumentArchiverTest, SettledSourceRewrittenAfterValidationIsRefused)
{
    const QList<DeliveryDocument> documents = {fixture.stage(QStringLiteral("a.pdf"), pdfBytes(42, 1 << 20)),
                                               fixture.stage(QStringLiteral("b.pdf"), pdfBytes(43, 1 << 20))};
    // Lets the file times settle, so the run takes the path that copies without hashing the source
    // again. A fresh file would not exercise it.
    QThread::msleep(300);
    // The second constructor argument is a callback that gets a document's index and source path.
    // Index 1 is b.pdf, which is rewritten after it passed validation. Its size stays 1 MiB, so a
    // size check alone would not notice.
    const CaseDocumentArchiver rewriting(fixture.stagingRoot(), [&](int index, const QString &sourcePath) {
        if (index == 1)
            writeTestFile(sourcePath, pdfBytes(44, 1 << 20)); // same size, same file, other bytes
    });

    try {
        rewriting.archiveBlocking(fixture.taskID(), documents, fixture.caseRoot(), fixture.caseFolder(), stamp,
                                  DateFormats::shanghai());
        FAIL() << "archived";
    } catch (const CaseDocumentArchiveError &error) {
        EXPECT_EQ(error, CaseDocumentArchiveError(Case::sourceHashMismatch, QStringLiteral("b.pdf")));
    }
    // a.pdf was unchanged and comes first, but it must not stay behind either: a failed run leaves
    // no copy.
    EXPECT_TRUE(folderContents(fixture.caseFolder()).isEmpty());
}

// The name is built as stem, stamp, counter from 2 upwards, then suffix. The time is given in UTC
// here, so 00:09:10 must come out as 080910, eight hours later.
TEST(CaseDocumentArchiverConflictName, StampIsShanghaiWallClockAndCounterFollowsIt)
{
    const QDateTime utc = QDateTime(QDate(2024, 3, 5), QTime(0, 9, 10), Qt::UTC);
    EXPECT_EQ(CaseDocumentArchiver::conflictName(QStringLiteral("传票.pdf"), utc, DateFormats::shanghai(), 1),
              QStringLiteral("传票-20240305-080910.pdf"));
    // Only the last dot separates the suffix, so the stem is "a.b" and the stamp goes between it
    // and ".pdf".
    EXPECT_EQ(CaseDocumentArchiver::conflictName(QStringLiteral("a.b.pdf"), utc, DateFormats::shanghai(), 3),
              QStringLiteral("a.b-20240305-080910-3.pdf"));
    // A name without a dot is all stem, and the stamp and counter simply follow it.
    EXPECT_EQ(CaseDocumentArchiver::conflictName(QStringLiteral("README"), utc, DateFormats::shanghai(), 2),
              QStringLiteral("README-20240305-080910-2"));
    // A name near the byte cap loses whole characters of its stem, so the copy is still a safe name.
    const QString longConflict = CaseDocumentArchiver::conflictName(QStringLiteral("传").repeated(64) + QStringLiteral(".pdf"),
                                                                    utc, DateFormats::shanghai(), 2);
    // The character takes three bytes in UTF-8, so the original name has 64 * 3 + 4 = 196 bytes
    // and the 18 bytes of stamp and counter would make it 214. Dropping five characters gives 199;
    // dropping four would leave 202.
    EXPECT_EQ(longConflict, QStringLiteral("传").repeated(59) + QStringLiteral("-20240305-080910-2.pdf"));
    // The sanitiser must leave the name unchanged, since a document whose name it would alter is
    // refused with unsafeFilename.
    EXPECT_EQ(CourtLinkPolicy::sanitizedPDFFilename(longConflict), longConflict);
}

// Validation refuses before anything is written: the valid first document is not copied either.
struct ValidationRow {
    // Also used as the suffix of the generated test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char *name;
    // Runs inside the test, not when the table is built, because the files have to be staged in
    // that test's own fixture.
    std::function<DeliveryDocument(const ArchiveFixture &)> makeDocument;
    Case expected;
    // The file name the error must carry, as UTF-8.
    const char *payload;
};

// Starting point for most rows: a properly staged document, which the row then spoils in one
// respect so that a single check is responsible for the refusal.
DeliveryDocument stageBad(const ArchiveFixture &fixture) { return fixture.stage(QStringLiteral("bad.pdf"), pdfBytes(50)); }

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of the bytes of the struct.
void PrintTo(const ValidationRow &row, std::ostream *stream) { *stream << row.name; }

const ValidationRow validationRows[] = {
    {"pathMissing",
     [](const ArchiveFixture &fixture) {
         DeliveryDocument document = stageBad(fixture);
         document.localPath.reset();
         return document;
     },
     Case::sourcePathMissing, "bad.pdf"},
    {"nameTheSanitiserWouldChange",
     [](const ArchiveFixture &fixture) {
         // The file and its digest are in order. The name alone causes the refusal, because
         // sanitising it would give something else.
         return fixture.stage(QStringLiteral("a.pdf.pdf"), pdfBytes(51));
     },
     Case::unsafeFilename, "a.pdf.pdf"},
    {"outsideTheTaskFolder",
     [](const ArchiveFixture &fixture) {
         DeliveryDocument document = stageBad(fixture);
         // Same name and same bytes as the staged file, so only its place outside the task folder
         // is wrong.
         const QString elsewhere = fixture.base() + QStringLiteral("/bad.pdf");
         QFile::copy(*document.localPath, elsewhere);
         document.localPath = elsewhere;
         return document;
     },
     Case::sourceOutsideTaskStaging, "bad.pdf"},
    {"missing",
     [](const ArchiveFixture &fixture) {
         DeliveryDocument document = stageBad(fixture);
         QFile::remove(*document.localPath);
         return document;
     },
     Case::sourceMissing, "bad.pdf"},
    {"symbolicLink",
     [](const ArchiveFixture &fixture) {
         DeliveryDocument document = stageBad(fixture);
         const QString real = fixture.base() + QStringLiteral("/real.pdf");
         QFile::rename(*document.localPath, real);
         // The link leads to the very bytes that were staged, so reading through it would satisfy
         // the digest. It is refused for being a link.
         QFile::link(real, *document.localPath);
         return document;
     },
     Case::unsafeSource, "bad.pdf"},
    {"folder",
     [](const ArchiveFixture &fixture) {
         DeliveryDocument document = stageBad(fixture);
         QFile::remove(*document.localPath);
         // Puts a folder under the path the document still names. Something exists there, which
         // sets this apart from the missing row.
         QDir().mkpath(*document.localPath);
         return document;
     },
     Case::sourceIsNotRegularFile, "bad.pdf"},
    {"notAPDF",
     [](const ArchiveFixture &fixture) {
         // 1020 spaces place the five characters "%PDF-" on bytes 1021 to 1025. With 1019 they end
         // at byte 1024, which is still accepted.
         const QByteArray bytes = QByteArray(1020, ' ') + "%PDF-1.7";
         return fixture.stage(QStringLiteral("bad.pdf"), bytes);
     },
     Case::sourceIsNotPDF, "bad.pdf"},
    {"digestMissing",
     [](const ArchiveFixture &fixture) {
         DeliveryDocument document = stageBad(fixture);
         document.sha256.reset();
         return document;
     },
     Case::sourceHashMissing, "bad.pdf"},
    {"changedSinceDownload",
     [](const ArchiveFixture &fixture) {
         DeliveryDocument document = stageBad(fixture);
         // The document keeps the digest of seed 50 while the file now holds seed 52.
         writeTestFile(*document.localPath, pdfBytes(52));
         return document;
     },
     Case::sourceHashMismatch, "bad.pdf"},
};

// The first base brings the folders and helpers, the second GetParam, so the rows run against the
// same set-up as the plain tests.
class CaseDocumentArchiverValidationTest : public CaseDocumentArchiverTest,
                                           public testing::WithParamInterface<ValidationRow>
{
};

TEST_P(CaseDocumentArchiverValidationTest, RefusesBeforeWritingAnything)
{
    // Placed before the bad one, so an archiver that copied while still validating would leave
    // good.pdf behind and fail the last check.
    const DeliveryDocument good = fixture.stage(QStringLiteral("good.pdf"), pdfBytes(1));
    const DeliveryDocument bad = GetParam().makeDocument(fixture);

    EXPECT_EQ(archiveError({good, bad}),
              CaseDocumentArchiveError(GetParam().expected, QString::fromUtf8(GetParam().payload)));
    EXPECT_TRUE(folderContents(fixture.caseFolder()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, CaseDocumentArchiverValidationTest, testing::ValuesIn(validationRows),
                         [](const testing::TestParamInfo<ValidationRow> &info) { return info.param.name; });

// Documents are validated all at once; the error is still the first failing document's in input order,
// whichever failure is found first.
TEST_F(CaseDocumentArchiverTest, FirstFailingDocumentInInputOrderIsReported)
{
    // Gives validation enough to do that the two bad documents can finish in an order unlike that
    // of the list.
    QList<DeliveryDocument> good;
    for (int seed = 0; seed < 24; ++seed)
        good.append(fixture.stage(QStringLiteral("good-%1.pdf").arg(seed), pdfBytes(seed, 256 * 1024)));
    // Slow to refuse: its mismatch shows only after 1 MiB has been hashed, while the document
    // without a path below fails with no file to read.
    DeliveryDocument changed = fixture.stage(QStringLiteral("changed.pdf"), pdfBytes(60, 1 << 20));
    writeTestFile(*changed.localPath, pdfBytes(61, 1 << 20));
    DeliveryDocument unnamed = fixture.stage(QStringLiteral("unnamed.pdf"), pdfBytes(62));
    unnamed.localPath.reset();

    // Both orders are tried. Here the slow failure comes first in the list and must win over the
    // quick one; below, the quick one is first.
    EXPECT_EQ(archiveError(good + QList{changed, unnamed}),
              CaseDocumentArchiveError(Case::sourceHashMismatch, QStringLiteral("changed.pdf")));
    EXPECT_EQ(archiveError(good + QList{unnamed, changed}),
              CaseDocumentArchiveError(Case::sourcePathMissing, QStringLiteral("unnamed.pdf")));
    EXPECT_TRUE(folderContents(fixture.caseFolder()).isEmpty());
}

// The folders of a run: where the copies may go and where the sources must be.
struct FolderRow {
    // Row for the folder checks. An empty prepare means there is nothing to set up, and an empty
    // expected means the run must succeed.
    const char *name;
    std::function<void(const ArchiveFixture &)> prepare;
    std::function<QString(const ArchiveFixture &)> target;
    std::optional<Case> expected;
};

void PrintTo(const FolderRow &row, std::ostream *stream) { *stream << row.name; }

const FolderRow folderRows[] = {
    {"targetIsTheRoot", {}, [](const ArchiveFixture &fixture) { return fixture.caseRoot(); }, std::nullopt},
    {"targetMissing", {}, [](const ArchiveFixture &fixture) { return fixture.caseRoot() + QStringLiteral("/gone"); },
     Case::targetMissing},
    {"targetIsAFile",
     [](const ArchiveFixture &fixture) { writeTestFile(fixture.caseRoot() + QStringLiteral("/file"), "x"); },
     [](const ArchiveFixture &fixture) { return fixture.caseRoot() + QStringLiteral("/file"); },
     Case::targetIsNotDirectory},
    {"targetIsALink",
     [](const ArchiveFixture &fixture) {
         // The link points to the real case folder, a permitted target. It is refused all the
         // same, because the target itself may not be a link.
         QFile::link(fixture.caseFolder(), fixture.caseRoot() + QStringLiteral("/link"));
     },
     [](const ArchiveFixture &fixture) { return fixture.caseRoot() + QStringLiteral("/link"); }, Case::unsafeTarget},
    {"targetOutsideTheRoot", {}, [](const ArchiveFixture &fixture) { return fixture.base(); }, Case::unsafeTarget},
    {"targetLinkedIntoStaging",
     [](const ArchiveFixture &fixture) {
         // The path lies below the case root but leads into staging, so a check on the path text
         // alone would accept it.
         QFile::link(fixture.stagingRoot(), fixture.caseRoot() + QStringLiteral("/staging"));
     },
     [](const ArchiveFixture &fixture) { return fixture.caseRoot() + QStringLiteral("/staging"); }, Case::unsafeTarget},
    {"stagingRootIsALink",
     [](const ArchiveFixture &fixture) {
         // The real folder is moved aside and a link takes its name, so the source path still
         // leads to the file. The expected case is unsafeTarget, while a missing task folder gives
         // unsafeStagingRoot.
         QDir(fixture.base()).rename(QStringLiteral("DownloadStaging"), QStringLiteral("RealStaging"));
         QFile::link(fixture.base() + QStringLiteral("/RealStaging"), fixture.stagingRoot());
     },
     [](const ArchiveFixture &fixture) { return fixture.caseFolder(); }, Case::unsafeTarget},
    {"taskFolderMissing",
     [](const ArchiveFixture &fixture) { QDir(fixture.taskFolder()).removeRecursively(); },
     [](const ArchiveFixture &fixture) { return fixture.caseFolder(); }, Case::unsafeStagingRoot},
};

class CaseDocumentArchiverFolderTest : public CaseDocumentArchiverTest, public testing::WithParamInterface<FolderRow>
{
};

TEST_P(CaseDocumentArchiverFolderTest, ChecksFoldersBeforeWriting)
{
    // Must come before prepare: one row deletes the task folder and another replaces the staging
    // root, both of which need the staged file in place first.
    const DeliveryDocument document = fixture.stage(QStringLiteral("a.pdf"), pdfBytes(1));
    // Calling an empty std::function throws std::bad_function_call, so rows without a preparation
    // are skipped.
    if (GetParam().prepare)
        GetParam().prepare(fixture);
    const QString target = GetParam().target(fixture);

    // The archiveError helper always aims at the fixture's case folder, so the varying target
    // needs its own call and catch.
    std::optional<CaseDocumentArchiveError> error;
    try {
        archiver.archiveBlocking(fixture.taskID(), {document}, fixture.caseRoot(), target, stamp,
                                 DateFormats::shanghai());
    } catch (const CaseDocumentArchiveError &caught) {
        error = caught;
    }

    if (GetParam().expected) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), *GetParam().expected);
        EXPECT_FALSE(QFile::exists(target + QStringLiteral("/a.pdf")));
    } else {
        // The message is evaluated only if the check fails, which is when the optional holds an
        // error, so the dereference is valid.
        EXPECT_FALSE(error) << error->message().toStdString();
        EXPECT_EQ(readTestFile(target + QStringLiteral("/a.pdf")), pdfBytes(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CaseDocumentArchiverFolderTest, testing::ValuesIn(folderRows),
                         [](const testing::TestParamInfo<FolderRow> &info) { return info.param.name; });

TEST_F(CaseDocumentArchiverTest, EmptyListIsRefusedBeforeAnyFolderIsExamined)
{
    // None of these folders exists, so a folder check made first would give another error. Getting
    // emptyDocumentList proves the order.
    const CaseDocumentArchiver nowhere(QStringLiteral("/nonexistent/staging"));
    try {
        nowhere.archiveBlocking(fixture.taskID(), {}, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"),
                                stamp, DateFormats::shanghai());
        FAIL() << "archived nothing";
    } catch (const CaseDocumentArchiveError &error) {
        EXPECT_EQ(error.errorCase(), Case::emptyDocumentList);
    }
}

TEST_F(CaseDocumentArchiverTest, AwaitedRunsDeliverResultsAndErrorsAndRollBack)
{
    const DeliveryDocument document = fixture.stage(QStringLiteral("a.pdf"), pdfBytes(1));
    // The awaitable form must give the same outcome as the blocking one; awaitTask runs the task
    // to its end and hands over its result.
    const CaseArchiveRunResult result = awaitTask(archiver.archive(
        fixture.taskID(), {document}, fixture.caseRoot(), fixture.caseFolder(), stamp, DateFormats::shanghai()));
    EXPECT_EQ(result.filedDocuments.size(), 1);

    // An error raised inside the task has to travel through it and be thrown again here, with its
    // type kept.
    EXPECT_THROW(awaitTask(archiver.archive(fixture.taskID(), {}, fixture.caseRoot(), fixture.caseFolder(), stamp,
                                                 DateFormats::shanghai())),
                 CaseDocumentArchiveError);

    // Rollback needs nothing but the list from the result. The case folder was empty before the
    // run, so it must be empty again.
    awaitTask(archiver.rollbackCreatedFiles(result.createdFiles));
    EXPECT_TRUE(folderContents(fixture.caseFolder()).isEmpty());
}
}

TEST_F(CaseDocumentArchiverTest, RemovesOnlyItsOwnLeftoversFromAKilledRun)
{
    const DeliveryDocument document = fixture.stage(QStringLiteral("传票.pdf"), pdfBytes(1));
    // The four planted files hold the same bytes, so only name and mode can decide which of them
    // are removed.
    const auto leave = [this](const QString &name, QFileDevice::Permissions permissions) {
        const QString path = fixture.caseFolder() + QLatin1Char('/') + name;
        writeTestFile(path, pdfBytes(9));
        QFile::setPermissions(path, permissions);
    };
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString copy = QStringLiteral(".tessarune-0f0e0d0c-0b0a-0908-0706-050403020100.tmp");
    const QString capture = QStringLiteral(".tessarune-delete-0f0e0d0c-0b0a-0908-0706-050403020101.tmp");
    // Has the prefix and the ending but no UUID between them, so it counts as the user's file even
    // with owner-only mode.
    const QString usersOwn = QStringLiteral(".tessarune-notes.tmp");
    const QString otherMode = QStringLiteral(".tessarune-0f0e0d0c-0b0a-0908-0706-050403020102.tmp");
    leave(copy, ownerOnly);
    leave(capture, ownerOnly);
    leave(usersOwn, ownerOnly);
    // The name matches in full, but mode 0644 is not what the archiver gives its own files, so
    // without a record this one stays.
    leave(otherMode, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    const CaseArchiveRunResult result = archive({document});

    EXPECT_EQ(result.removedLeftoverFilenames, (QStringList{copy, capture}));
    // The map's keys are sorted: '0' comes before 'n', and the Chinese name follows both.
    EXPECT_EQ(folderContents(fixture.caseFolder()).keys(),
              (QStringList{otherMode, usersOwn, QStringLiteral("传票.pdf")}));
}

// On drives that keep no owner or mode, only the record of the killed run tells its names apart: its
// temporaries go whatever their mode, a copy it cut short under a final name goes, a whole copy stays
// (it is filed as a duplicate), and a file that is not a beginning of its source stays too.
TEST_F(CaseDocumentArchiverTest, RemovesWhatTheRecordOfAKilledRunNames)
{
    // Long enough that its first 70000 bytes, planted below, form a true beginning of the source
    // and not a whole copy.
    const QByteArray aBytes = pdfBytes(1, 200000);
    const QList<DeliveryDocument> documents = {fixture.stage(QStringLiteral("a.pdf"), aBytes),
                                               fixture.stage(QStringLiteral("b.pdf"), pdfBytes(2)),
                                               fixture.stage(QStringLiteral("c.pdf"), pdfBytes(3))};
    const auto leave = [this](const QString &name, const QByteArray &bytes) {
        const QString path = fixture.caseFolder() + QLatin1Char('/') + name;
        writeTestFile(path, bytes);
        // Sets read, write and execute for owner, user, group and other. With this mode the
        // owner-only test cannot recognise a leftover, which leaves the record as the only
        // evidence.
        QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
    };
    const QString recorded = QStringLiteral(".tessarune-0f0e0d0c-0b0a-0908-0706-050403020100.tmp");
    const QString unrecorded = QStringLiteral(".tessarune-0f0e0d0c-0b0a-0908-0706-050403020101.tmp");
    leave(recorded, pdfBytes(9));
    // Same form of name and same content as the recorded one. It differs only in not being
    // recorded, and so has to survive.
    leave(unrecorded, pdfBytes(9));
    leave(QStringLiteral("a.pdf"), aBytes.left(70000));
    leave(QStringLiteral("b.pdf"), pdfBytes(2));
    leave(QStringLiteral("c.pdf"), pdfBytes(77));
    // The record ties its names to one folder by resolved path and by file-system identity, so the
    // folder must exist when this is built.
    const ArchivePlacementRecord::Target target{
        .recordPath = fixture.base() + QStringLiteral("/ArchivePlacements/killed.json"),
        .folderResolvedPath = ArchivePaths::resolved(fixture.caseFolder()),
        .folderIdentity = PosixFiles::status(fixture.caseFolder())->identity};
    // A temporary name is recorded without a source, whereas the final names below carry the path
    // of theirs, which allows the file found to be compared with it. Each call adds one entry to
    // the same record.
    ArchivePlacementRecord::append(target, {{.name = recorded}});
    for (const DeliveryDocument &document : documents)
        ArchivePlacementRecord::append(target, {{.name = document.name, .sourcePath = document.localPath}});

    const CaseArchiveRunResult result = archive(documents);

    // b.pdf and c.pdf are recorded too but are missing here: one is whole, the other is no
    // beginning of its source.
    EXPECT_EQ(result.removedLeftoverFilenames, (QStringList{recorded, QStringLiteral("a.pdf")}));
    // The cut-short a.pdf was removed before names were chosen, so the new copy gets the plain
    // name. Had it stayed, this would be a conflict copy.
    EXPECT_EQ(result.documentActions.value(documents.at(0).id), CaseArchiveDocumentAction::archived);
    EXPECT_EQ(result.documentActions.value(documents.at(1).id), CaseArchiveDocumentAction::deduplicated);
    EXPECT_EQ(result.documentActions.value(documents.at(2).id), CaseArchiveDocumentAction::conflictPreserved);
    EXPECT_EQ(readTestFile(fixture.caseFolder() + QStringLiteral("/a.pdf")), aBytes);
    EXPECT_EQ(readTestFile(fixture.caseFolder() + QStringLiteral("/c.pdf")), pdfBytes(77));
    EXPECT_TRUE(QFile::exists(fixture.caseFolder() + QLatin1Char('/') + unrecorded));
    // A record that has been dealt with is deleted, so its names cannot be applied to files that
    // appear later.
    EXPECT_FALSE(QFile::exists(target.recordPath));
    // Mode 0700, again with the user flags that Qt adds to the owner's.
    EXPECT_EQ(QFileInfo(fixture.base() + QStringLiteral("/ArchivePlacements")).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// At start-up, before any run goes to those folders: every folder a killed run's record names loses the
// names recorded there, as long as it is still the very folder recorded. A folder put in the place of the
// recorded one keeps everything, and its record stays.
TEST_F(CaseDocumentArchiverTest, RemovesWhatRecordsOfKilledRunsNameInEveryRecordedFolder)
{
    const QByteArray aBytes = pdfBytes(1, 200000);
    const DeliveryDocument a = fixture.stage(QStringLiteral("a.pdf"), aBytes);
    const QString replaced = fixture.caseRoot() + QStringLiteral("/replaced");
    ASSERT_TRUE(QDir().mkpath(replaced));
    // Writes a record for a folder as it is now and returns the record's path. The random file
    // name lets several records lie side by side, and the identity is read at once, so the folder
    // must still exist.
    const auto record = [this](const QString &folder, const QList<ArchivePlacementRecord::Entry> &entries) {
        const ArchivePlacementRecord::Target target{
            .recordPath = fixture.base() + QStringLiteral("/ArchivePlacements/") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                          + QStringLiteral(".json"),
            .folderResolvedPath = ArchivePaths::resolved(folder),
            .folderIdentity = PosixFiles::status(folder)->identity};
        ArchivePlacementRecord::append(target, entries);
        return target.recordPath;
    };
    const QString temporary = CaseFolderFileOperations::temporaryName();
    record(fixture.caseFolder(), {{.name = temporary}, {.name = QStringLiteral("a.pdf"), .sourcePath = a.localPath}});
    writeTestFile(fixture.caseFolder() + QLatin1Char('/') + temporary, aBytes);
    writeTestFile(fixture.caseFolder() + QStringLiteral("/a.pdf"), aBytes.left(70000));
    const QString other = CaseFolderFileOperations::temporaryName();
    // Recorded before the swap below, so the record holds the identity of the folder that is moved
    // away.
    const QString otherRecord = record(replaced, {{.name = other}});
    // Moving instead of deleting keeps the old folder in existence, so the new one at the same
    // path cannot be given its identity.
    ASSERT_TRUE(QDir().rename(replaced, replaced + QStringLiteral("-moved")));
    ASSERT_TRUE(QDir().mkpath(replaced));
    // The recorded name, in the wrong folder: a clean-up that went by path and name alone would
    // delete this file.
    writeTestFile(replaced + QLatin1Char('/') + other, QByteArrayLiteral("not ours"));
    // A folder gone since (deleted, or on a drive not mounted now) keeps its record for a later start.
    const QString gone = fixture.caseRoot() + QStringLiteral("/gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    // Has to precede the removal, because a folder that is gone has no identity to record.
    const QString goneRecord = record(gone, {{.name = CaseFolderFileOperations::temporaryName()}});
    ASSERT_TRUE(QDir(gone).removeRecursively());

    // No documents are passed: the folders to visit come from the records alone.
    const QStringList removed = awaitTask(archiver.removeLeftoversOfKilledRuns());

    // Compared as sets, so the order of removal does not matter. The entries are full resolved
    // paths, since several folders can be involved, unlike the bare names in a run's result.
    EXPECT_EQ(QSet<QString>(removed.cbegin(), removed.cend()),
              (QSet<QString>{ArchivePaths::resolved(fixture.caseFolder()) + QLatin1Char('/') + temporary,
                             ArchivePaths::resolved(fixture.caseFolder()) + QStringLiteral("/a.pdf")}));
    // The temporary's name starts with a dot, so without the Hidden filter it would be missed and
    // the check would pass even if it had stayed.
    EXPECT_TRUE(QDir(fixture.caseFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(readTestFile(replaced + QLatin1Char('/') + other), QByteArrayLiteral("not ours"));
    QStringList recordsLeft = QDir(fixture.base() + QStringLiteral("/ArchivePlacements")).entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted because the names are random UUIDs. Two of the three records remain,
    // those of the replaced and the vanished folder; the one for the case folder was used up.
    recordsLeft.sort();
    QStringList expectedRecords{QFileInfo(otherRecord).fileName(), QFileInfo(goneRecord).fileName()};
    expectedRecords.sort();
    EXPECT_EQ(recordsLeft, expectedRecords);
}
