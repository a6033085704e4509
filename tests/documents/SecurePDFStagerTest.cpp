/*
 * Stages PDF bytes with SecurePDFStager in a temporary home and checks the resulting names,
 * contents, permissions and errors, then tests the DocumentFiling helpers for digests and conflict
 * names. The fixture's stage() fixes the task, the time and the Shanghai zone, so folder and
 * conflict names can be predicted. Tests prepare the disk first, with loosened modes, links or
 * folders in the way, then stage and look at what is left. Refusals come as CourtDownloadError and
 * are caught by courtErrorOf().
 */
#include "documents/CourtLinkPolicy.h"
#include "documents/DocumentFiling.h"
#include "documents/SecurePDFStager.h"
#include "model/CourtDownloadError.h"
#include "model/DocumentFilingError.h"
#include "platform/core/DateFormats.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {
const QUuid taskID(QStringLiteral("{6F1C2E4A-0B3D-4C5E-9F60-718293A4B5C6}"));
// The folder is named after the task's UUID in lower case and without braces.
const QString taskFolderName = QStringLiteral("6f1c2e4a-0b3d-4c5e-9f60-718293a4b5c6");
// 2024-03-01 08:30:00 in Shanghai.
const QDateTime receivedAt(QDate(2024, 3, 1), QTime(0, 30), QTimeZone::utc());

QByteArray pdf(const char *marker)
{
    // The marker changes the content and so the digest, while the file still begins with a PDF
    // signature.
    return QByteArray("%PDF-1.7\n") + marker + "\n%%EOF\n";
}

// Other exception types are not caught and reach googletest; an action that throws nothing is
// recorded as a failure and gives an empty optional.
std::optional<CourtDownloadError> courtErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const CourtDownloadError &error) {
        return error;
    }
    ADD_FAILURE() << "no court download error was thrown";
    return std::nullopt;
}

quint32 modeOf(const QString &path)
{
    // The status is used without a check, so the path has to exist.
    return PosixFiles::status(path)->mode;
}

class SecurePDFStagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        root = home.path() + QStringLiteral("/泰萨伦/DownloadStaging");
        // The path the stager is expected to use for taskID; the folder itself is not created
        // here.
        folder = root + QLatin1Char('/') + taskFolderName;
    }

    StagedPDFOutcome stage(const QByteArray &data, const QString &name = QStringLiteral("传票.pdf")) const
    {
        return stager.stage(data, name, taskID, receivedAt, DateFormats::shanghai());
    }

    QStringList filesInFolder() const
    {
        // Hidden and System bring in dot files and dangling links, so a temporary file left behind
        // shows up in the list.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir home;
    QString root;
    QString folder;
    // Members are initialized in the order they are declared, so home is ready here, but root is
    // filled only in SetUp and the path has to be spelled out again. The cap of 4096 bytes keeps
    // the limit tests small.
    SecurePDFStager stager{home.path() + QStringLiteral("/泰萨伦/DownloadStaging"), 4096};
};

TEST_F(SecurePDFStagerTest, StagesIntoAPrivateTaskFolder)
{
    const QByteArray bytes = pdf("first");
    const StagedPDFOutcome outcome = stage(bytes);

    const QString path = folder + QStringLiteral("/传票.pdf");
    EXPECT_FALSE(outcome.wasDuplicate);
    EXPECT_EQ(outcome.byteCount, bytes.size());
    EXPECT_EQ(outcome.document.name, QStringLiteral("传票.pdf"));
    EXPECT_EQ(outcome.document.localPath, path);
    EXPECT_EQ(outcome.document.sha256, Sha256::hex(Sha256::ofBytes(bytes)));
    EXPECT_FALSE(outcome.document.id.isNull());
    EXPECT_EQ(readTestFile(path), bytes);
    // The one entry shows that no temporary file is left beside the result.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("传票.pdf")});

    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(root), 0700u);
    // The folder above the staging root is created by the stager too and has to be just as
    // private.
    EXPECT_EQ(modeOf(home.path() + QStringLiteral("/泰萨伦")), 0700u);
}

TEST_F(SecurePDFStagerTest, TightensFoldersThatAlreadyExist)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // mkpath creates folders under the umask, so the loose modes are set explicitly to make the
    // starting point certain.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    stage(pdf("first"));
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(SecurePDFStagerTest, RecognisesADuplicateByNameAndContent)
{
    const StagedPDFOutcome first = stage(pdf("same"));
    // Loosened by someone else in between; staging makes the file private again.
    ASSERT_EQ(::chmod(QFile::encodeName(*first.document.localPath).constData(), 0644), 0);
    const StagedPDFOutcome second = stage(pdf("same"));

    EXPECT_FALSE(first.wasDuplicate);
    EXPECT_TRUE(second.wasDuplicate);
    EXPECT_EQ(second.document.name, first.document.name);
    EXPECT_EQ(second.document.sha256, first.document.sha256);
    EXPECT_EQ(second.document.localPath, first.document.localPath);
    // A duplicate shares name, path and digest with the first document but is still a record of
    // its own with a new id.
    EXPECT_NE(second.document.id, first.document.id);
    EXPECT_EQ(second.byteCount, pdf("same").size());
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("传票.pdf")});
    EXPECT_EQ(modeOf(*first.document.localPath), 0600u);
}

TEST_F(SecurePDFStagerTest, KeepsTheFirstFileAndNamesDifferentOnesByTheStamp)
{
    stage(pdf("one"));
    const StagedPDFOutcome second = stage(pdf("two"));
    const StagedPDFOutcome third = stage(pdf("three"));
    // Duplicates are recognised only against the file holding the wanted name.
    const StagedPDFOutcome again = stage(pdf("two"));

    // The wanted name is taken, so the time of receipt is added in Shanghai time. Once that is
    // taken as well, a counter starting at 2 follows.
    EXPECT_EQ(second.document.name, QStringLiteral("传票-20240301-083000.pdf"));
    EXPECT_EQ(third.document.name, QStringLiteral("传票-20240301-083000-2.pdf"));
    // The content equals that of the second file, but it differs from the one in 传票.pdf, so it is
    // stored again under the next free number.
    EXPECT_EQ(again.document.name, QStringLiteral("传票-20240301-083000-3.pdf"));
    EXPECT_FALSE(again.wasDuplicate);
    EXPECT_EQ(readTestFile(folder + QStringLiteral("/传票.pdf")), pdf("one"));
    EXPECT_EQ(readTestFile(*second.document.localPath), pdf("two"));
    EXPECT_EQ(second.document.sha256, Sha256::hex(Sha256::ofBytes(pdf("two"))));
    EXPECT_EQ(modeOf(*third.document.localPath), 0600u);
    // 传票.pdf, the stamped name, and the copies numbered 2 and 3.
    EXPECT_EQ(filesInFolder().size(), 4);
}

TEST_F(SecurePDFStagerTest, ADanglingLinkTakesItsConflictName)
{
    stage(pdf("one"));
    const QString planted = folder + QStringLiteral("/传票-20240301-083000.pdf");
    // The link points to a file that does not exist. A check that follows links would call the
    // name free, so the stager has to look at the link itself.
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/nowhere.pdf"), planted));

    const StagedPDFOutcome second = stage(pdf("two"));

    EXPECT_EQ(second.document.name, QStringLiteral("传票-20240301-083000-2.pdf"));
    EXPECT_EQ(PosixFiles::status(planted)->kind, FileKind::symbolicLink);
    // Writing through the link would have created this file.
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/nowhere.pdf")));
}

TEST_F(SecurePDFStagerTest, ALongChineseNameAndItsConflictCopyFitTheFileSystem)
{
    // 120 characters of three bytes each, then nine bytes and the extension, make 373 bytes in
    // UTF-8, more than the 255 that common file systems allow for a name.
    const QString announced = QStringLiteral("关于").repeated(60) + QStringLiteral("的传票.pdf");
    const StagedPDFOutcome first = stage(pdf("one"), announced);
    const StagedPDFOutcome second = stage(pdf("two"), announced);

    EXPECT_LE(first.document.name.toUtf8().size(), CourtLinkPolicy::maximumFileNameBytes);
    EXPECT_TRUE(second.document.name.endsWith(QStringLiteral("-20240301-083000.pdf")));
    // The archiver and the source resolver accept only names the sanitiser leaves as they are.
    EXPECT_EQ(CourtLinkPolicy::sanitizedPDFFilename(second.document.name), second.document.name);
    // The suffix "-20240301-083000.pdf" has 20 characters. What is left after cutting it off must
    // be the beginning of the first name, perhaps shorter, because the stamp needs room within the
    // same byte limit.
    EXPECT_TRUE(first.document.name.startsWith(second.document.name.chopped(20)));
    EXPECT_EQ(readTestFile(*second.document.localPath), pdf("two"));
}

struct PlantedLinkRow {
    const char *name;
    const char *linkPath;   // relative to the temporary home
    const char *linkTarget; // relative to the temporary home; made as a folder or a file
    bool targetIsFolder;
};

void PrintTo(const PlantedLinkRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// A link at each level of the path: the staging root, the task's folder and the file itself. The
// folder name repeats taskFolderName, since the stager would not meet the link under another name.
const PlantedLinkRow plantedLinkRows[] = {
    {"stagingRoot", "泰萨伦/DownloadStaging", "elsewhere", true},
    {"taskFolder", "泰萨伦/DownloadStaging/6f1c2e4a-0b3d-4c5e-9f60-718293a4b5c6", "elsewhere", true},
    {"wantedName", "泰萨伦/DownloadStaging/6f1c2e4a-0b3d-4c5e-9f60-718293a4b5c6/传票.pdf", "elsewhere/victim.pdf", false},
};

class PlantedLinkTest : public SecurePDFStagerTest, public testing::WithParamInterface<PlantedLinkRow> {};

TEST_P(PlantedLinkTest, IsRefusedAndNothingIsWrittenThrough)
{
    const PlantedLinkRow &row = GetParam();
    const QString target = home.path() + QLatin1Char('/') + QString::fromUtf8(row.linkTarget);
    const QString link = home.path() + QLatin1Char('/') + QString::fromUtf8(row.linkPath);
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/elsewhere")));
    if (!row.targetIsFolder)
        writeTestFile(target, "victim");
    // Creates the folders above the link but not the link's own name, which must stay free for
    // QFile::link.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
    ASSERT_TRUE(QFile::link(target, link));

    const std::optional<CourtDownloadError> error = courtErrorOf([&] { stage(pdf("one")); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), CourtDownloadError::Case::unsafeStorageTarget);
    const QStringList inside = QDir(home.path() + QStringLiteral("/elsewhere"))
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // A folder target must still be empty, and a file target must still be alone in its folder.
    EXPECT_EQ(inside, row.targetIsFolder ? QStringList() : QStringList{QStringLiteral("victim.pdf")});
    if (!row.targetIsFolder) {
        EXPECT_EQ(readTestFile(target), QByteArray("victim"));
    }
    // The link has to remain: replacing it with the new file would also spare the target, but
    // counts as a failure here.
    EXPECT_EQ(PosixFiles::status(link)->kind, FileKind::symbolicLink);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlantedLinkTest, testing::ValuesIn(plantedLinkRows),
                         [](const testing::TestParamInfo<PlantedLinkRow> &info) { return info.param.name; });

TEST_F(SecurePDFStagerTest, AFolderUnderTheWantedNameFailsWithoutLeavingATemporaryFile)
{
    // Creates a folder that bears the name of the PDF.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/传票.pdf")));

    const std::optional<CourtDownloadError> error = courtErrorOf([&] { stage(pdf("one")); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), CourtDownloadError::Case::storage);
    // The storage error carries the message of the filing error beneath it, so the cause is not
    // lost on the way up.
    EXPECT_EQ(error->detail(), DocumentFilingError(DocumentFilingError::Case::targetIsDirectory).message());
    // Listing the folder also shows hidden names, so a temporary file from the failed attempt
    // would be found.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("传票.pdf")});
}

struct RefusedDataRow {
    const char *name;
    QByteArray data;
    const char *filename;
    CourtDownloadError::Case expected;
};

void PrintTo(const RefusedDataRow &row, std::ostream *stream)
{
    *stream << row.name;
}

QByteArray signatureAt(qsizetype offset)
{
    // The signature %PDF- is five bytes long. At offset 1019 it ends exactly at byte 1024 and is
    // accepted; at 1020 its last byte is number 1025 and the data is refused.
    return QByteArray(offset, ' ') + "%PDF-1.7";
}

// The first row has 5 + 4092 = 4097 bytes, one above the fixture's cap. The two filename rows
// carry valid data, so the name alone decides.
const RefusedDataRow refusedDataRows[] = {
    {"overTheCap", QByteArray("%PDF-") + QByteArray(4092, 'x'), "a.pdf", CourtDownloadError::Case::responseTooLarge},
    {"empty", QByteArray(), "a.pdf", CourtDownloadError::Case::invalidPDF},
    {"signatureStartingAt1020", signatureAt(1020), "a.pdf", CourtDownloadError::Case::invalidPDF},
    {"htmlPage", "<html>请登录</html>", "a.pdf", CourtDownloadError::Case::invalidPDF},
    {"notAPdfName", "%PDF-1.7", "a.exe", CourtDownloadError::Case::unsafeFilename},
    {"onlyDots", "%PDF-1.7", "...", CourtDownloadError::Case::unsafeFilename},
};

class RefusedDataTest : public SecurePDFStagerTest, public testing::WithParamInterface<RefusedDataRow> {};

TEST_P(RefusedDataTest, IsRefusedBeforeAnythingIsWritten)
{
    const RefusedDataRow &row = GetParam();
    const std::optional<CourtDownloadError> error =
        courtErrorOf([&] { stage(row.data, QString::fromUtf8(row.filename)); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), row.expected);
    // Not even the folder above the staging root exists, so the checks ran before anything was
    // created.
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/泰萨伦")));
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedDataTest, testing::ValuesIn(refusedDataRows),
                         [](const testing::TestParamInfo<RefusedDataRow> &info) { return info.param.name; });

TEST_F(SecurePDFStagerTest, AcceptsTheLimitsExactly)
{
    // 5 + 4091 bytes are exactly the cap of 4096.
    EXPECT_EQ(stage(QByteArray("%PDF-") + QByteArray(4091, 'x'), QStringLiteral("cap.pdf")).byteCount, 4096);
    EXPECT_FALSE(stage(signatureAt(1019), QStringLiteral("late.pdf")).wasDuplicate);
    // 100 MiB, that is 100 × 1024 × 1024 bytes.
    EXPECT_EQ(SecurePDFStager::defaultMaximumByteCount, 104857600);
}

TEST(SecurePDFStagerDefaults, StagesUnderTheDataFolder)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/泰萨伦/DownloadStaging");
    // A stager made without arguments takes its root from the standard data location. Only paths
    // are computed here; nothing is staged into the real folder.
    EXPECT_EQ(SecurePDFStager().rootPath(), QDir::cleanPath(expected));
    EXPECT_EQ(SecurePDFStager().taskFolderPath(taskID), QDir::cleanPath(expected) + QLatin1Char('/') + taskFolderName);
}

TEST(DocumentFilingTest, DigestsFilesAndRefusesAMissingOne)
{
    QTemporaryDir folder;
    writeTestFile(folder.path() + QStringLiteral("/empty.pdf"), QByteArray());
    // The well-known SHA-256 of no bytes at all: an empty file is digested like any other and is
    // no error.
    EXPECT_EQ(DocumentFiling::sha256(folder.path() + QStringLiteral("/empty.pdf")),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    try {
        DocumentFiling::sha256(folder.path() + QStringLiteral("/missing.pdf"));
        FAIL() << "a missing file was digested";
    } catch (const DocumentFilingError &error) {
        EXPECT_EQ(error.errorCase(), DocumentFilingError::Case::incomingFileMissing);
    }
}

TEST(DocumentFilingTest, ConflictNamesKeepTheExtensionAndCountFromTwo)
{
    QTemporaryDir folder;
    const QString path = folder.path();
    // Without an extension the stamp goes to the end of the name. In UTC the time is 00:30:00, and
    // as nothing holds that name, no counter is added.
    EXPECT_EQ(DocumentFiling::conflictDestination(path, QStringLiteral("notice"), receivedAt, QTimeZone::utc()),
              path + QStringLiteral("/notice-20240301-003000"));
    // This name has the stamp after the extension and must not count as a conflict. The next file
    // holds the name really tried, with the stamp before the last dot, so the result ends in
    // -2.pdf.
    writeTestFile(path + QStringLiteral("/a.b.pdf-20240301-083000"), "x");
    writeTestFile(path + QStringLiteral("/a.b-20240301-083000.pdf"), "x");
    EXPECT_EQ(DocumentFiling::conflictDestination(path, QStringLiteral("a.b.pdf"), receivedAt, DateFormats::shanghai()),
              path + QStringLiteral("/a.b-20240301-083000-2.pdf"));
}
}
