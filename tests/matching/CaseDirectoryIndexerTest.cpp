/*
 * Runs the case directory indexer over real folder trees built in a temporary root and compares
 * the index or the error that comes back. The fixture writes folders and PDFs below that root, and
 * a test that cares how documents are read puts its own reader into the indexer, then asks it
 * which paths were read, with or without recognition, or on which thread. Most tests call index()
 * directly; those of the concurrent run wait on a coroutine, and go through errorOf when a failure
 * is expected. The index time is constant and candidate ids are blanked, so whole values can be
 * compared.
 */
#include "CaseFolderPdfs.h"
#include "common/TestSupport.h"
#include "matching/CaseDirectoryIndexCache.h"
#include "matching/CaseDirectoryIndexError.h"
#include "matching/CaseDirectoryIndexer.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Being constant and in UTC, this gives the same index on every run and in every time zone, so the
// time can take part in whole-value comparisons.
const QDateTime indexedAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc());

// The source name is the bare file name for document evidence and the folder's own name for folder
// evidence. It stays unset for user-confirmed numbers, which come from neither.
CaseNumberEvidence evidence(const char *caseNumber, CaseNumberEvidenceSource source,
                            std::optional<QString> sourceName = std::nullopt)
{
    return {.caseNumber = QString::fromUtf8(caseNumber), .source = source, .sourceName = std::move(sourceName)};
}

// Ids are drawn anew on every run, so candidates are compared without them.
QList<CaseCandidate> withoutIds(QList<CaseCandidate> candidates)
{
    // The list is a copy, so the caller's index keeps its ids. Each id is checked before it is
    // wiped, because afterwards a missing id could no longer be told from a blanked one.
    for (CaseCandidate &candidate : candidates) {
        EXPECT_FALSE(candidate.id.isNull());
        candidate.id = QUuid();
    }
    return candidates;
}

// Passes reads on to the live reader (or answers for it) and records what the indexer asked for.
class RecordingReader final : public CaseDirectoryDocumentEvidenceReading
{
public:
    // One call to the reader. A document read first for its text and then again with recognition
    // leaves two entries with the same path and different allowOCR.
    struct Read {
        QString path;
        bool allowOCR = false;
        bool operator==(const Read &) const = default;
    };

    // With true, the reader answers without opening the file: a plain read says recognition is
    // needed, and a read with allowOCR says it was used. Empty files can then stand for scans.
    // With false, each call goes to the live reader.
    explicit RecordingReader(bool recognizeWhenAllowed = false) : m_recognizeWhenAllowed(recognizeWhenAllowed) {}

    DocumentEvidenceResult readEvidence(const QString &filePath, bool allowOCR) const override
    {
        // The lock is held until the answer is ready, so reads through this object run one at a
        // time even when the indexer asks from several threads. The entries are therefore in order
        // of arrival, which can differ between runs.
        QMutexLocker locker(&m_mutex);
        m_reads.append({filePath, allowOCR});
        // Each read overwrites this, so thread() tells where the latest read ran, and null means
        // there was none.
        m_thread = QThread::currentThread();
        if (m_recognizeWhenAllowed)
            return {.usedOCR = allowOCR, .needsRecognition = !allowOCR};
        return m_reader.readEvidence(filePath, allowOCR);
    }

    QList<Read> reads() const
    {
        // The list is copied under the lock, so the caller can walk it while other reads are still
        // being added.
        QMutexLocker locker(&m_mutex);
        return m_reads;
    }
    QThread *thread() const
    {
        QMutexLocker locker(&m_mutex);
        return m_thread;
    }

private:
    LocalCaseDirectoryDocumentEvidenceReader m_reader;
    bool m_recognizeWhenAllowed;
    // The interface makes readEvidence const, so everything it records, and the mutex that guards
    // it, has to be mutable.
    mutable QMutex m_mutex;
    mutable QList<Read> m_reads;
    mutable QThread *m_thread = nullptr;
};

// QCoro's waitFor never returns when the task throws, so the error is caught inside a coroutine.
QCoro::Task<std::optional<CaseDirectoryIndexError>> errorOf(QCoro::Task<CaseDirectoryIndex> indexing)
{
    // Left empty when the indexing succeeds, so a test can tell "no error" from any error by
    // testing the optional.
    std::optional<CaseDirectoryIndexError> failure;
    try {
        // The task was taken by value, so this coroutine's frame keeps it alive until it has
        // finished. The index it yields is dropped, as only the failure matters here.
        co_await std::move(indexing);
    } catch (const CaseDirectoryIndexError &error) {
        failure = error;
    }
    co_return failure;
}

// Each test gets a temporary root of its own, deleted with its content when the fixture goes. A
// test that takes permissions away from a folder has to give them back first, or the deletion
// can't enter it.
class CaseDirectoryIndexerTest : public testing::Test
{
protected:
    QString at(const QString &relativePath) const { return m_root.path() + QLatin1Char('/') + relativePath; }
    QString folder(const QString &relativePath) const
    {
        // mkpath also makes missing parents and accepts a folder that already exists, so tests can
        // name a deep path in one call.
        QDir().mkpath(at(relativePath));
        return at(relativePath);
    }
    void textPdf(const QString &relativePath, const QString &text) const
    {
        // The whole text goes on a single page, where a line break in it starts a new line. Parent
        // folders are created by writeFile.
        CaseFolderPdfs::writeFile(at(relativePath), CaseFolderPdfs::textPdf({text}));
    }

    QTemporaryDir m_root;
};

TEST_F(CaseDirectoryIndexerTest, RefusesARootThatIsMissingOrNotAFolder)
{
    const CaseDirectoryIndexer indexer;
    // Turns a throw into a value, so two bad roots can be checked in one test. An empty optional
    // means the root was indexed, which the ASSERT_TRUE after each call reports before the value
    // is dereferenced.
    const auto errorFor = [&indexer](const QString &rootPath) -> std::optional<CaseDirectoryIndexError> {
        try {
            indexer.index(rootPath, {}, indexedAt);
        } catch (const CaseDirectoryIndexError &error) {
            return error;
        }
        return std::nullopt;
    };

    const std::optional<CaseDirectoryIndexError> missing = errorFor(at(QStringLiteral("不存在")));
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, CaseDirectoryIndexError(CaseDirectoryIndexError::Case::rootDoesNotExist));
    EXPECT_EQ(missing->message(), QStringLiteral("选择的案件根目录不存在"));

    // The path exists this time, so the refusal has to come from its not being a folder, with a
    // message different from that of a missing root.
    CaseFolderPdfs::writeFile(at(QStringLiteral("file.pdf")), "%PDF-1.7");
    const std::optional<CaseDirectoryIndexError> file = errorFor(at(QStringLiteral("file.pdf")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->message(), QStringLiteral("选择的位置不是文件夹"));
}

TEST_F(CaseDirectoryIndexerTest, RefusesAnUnreadableRoot)
{
    // Permission bits don't stop the superuser, so under root the folder would be indexed and the
    // test would fail for no fault of the indexer.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder whatever its mode";
    const QString root = folder(QStringLiteral("locked"));
    // Write permission alone allows neither listing nor entering the folder. It lies below the
    // temporary root, so the root itself stays usable.
    QFile::setPermissions(root, QFileDevice::WriteOwner);
    try {
        CaseDirectoryIndexer().index(root, {}, indexedAt);
        // ADD_FAILURE does not leave the test, so the permissions below are restored on this path
        // too.
        ADD_FAILURE() << "an unreadable root was indexed";
    } catch (const CaseDirectoryIndexError &error) {
        // The error carries the refused path, and the message ends with it, so the user can see
        // which folder is meant.
        EXPECT_EQ(error, CaseDirectoryIndexError(CaseDirectoryIndexError::Case::permissionDenied, root));
        EXPECT_EQ(error.message(), QStringLiteral("没有读取案件目录的权限：") + root);
    }
    // Without read and execute permission the fixture could not clear the folder away.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CaseDirectoryIndexerTest, StopsAtAnUnreadableFolderInsideTheRoot)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder whatever its mode";
    // A perfectly readable case folder beside the locked one: the run must still fail as a whole,
    // instead of giving an index that silently lacks a part of the tree.
    folder(QStringLiteral("（2024）京0105民初1号"));
    const QString locked = folder(QStringLiteral("2024年度/张三/证据"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    try {
        CaseDirectoryIndexer().index(m_root.path(), {}, indexedAt);
        ADD_FAILURE() << "a root with an unreadable folder was indexed";
    } catch (const CaseDirectoryIndexError &error) {
        // The same lack of permission is reported differently here: below the root it counts as an
        // interrupted enumeration, and the path is that of the inner folder, not of the chosen
        // root.
        EXPECT_EQ(error, CaseDirectoryIndexError(CaseDirectoryIndexError::Case::enumerationFailed, locked));
        EXPECT_EQ(error.message(), QStringLiteral("案件目录索引中断：") + locked);
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CaseDirectoryIndexerTest, IndexesAnEmptyRootWithItsStandardPath)
{
    // The path is passed with a trailing "/./" so that the result shows it was brought to its
    // standard form before being stored.
    const CaseDirectoryIndex index = CaseDirectoryIndexer().index(m_root.path() + QStringLiteral("/./"), {}, indexedAt);

    // Naming two fields and leaving the others at their defaults also checks that an empty root
    // gives no candidates and moves no counter.
    EXPECT_EQ(index, (CaseDirectoryIndex{.rootPath = m_root.path(), .indexedAt = indexedAt}));
}

// A case root as users keep it: case folders named by number and party, category and year folders,
// folders that only their documents identify, a scan only text recognition can read, folders too deep
// to count, hidden folders and symbolic links, one of them a loop back to the root.
TEST_F(CaseDirectoryIndexerTest, IndexesARealCaseRoot)
{
    // The number stands in the folder name, in a file name and in two PDFs, with both full-width
    // and ASCII brackets. All of it must end as one number with four pieces of evidence, one of
    // them from a subfolder, whose PDF counts for the case folder above it.
    const QString caseFolder = QStringLiteral("（2024）京0105民初12345号 张三");
    textPdf(caseFolder + QStringLiteral("/起诉状.pdf"), QStringLiteral("起诉状\n案号：（2024）京0105民初12345号"));
    textPdf(caseFolder + QStringLiteral("/part-1/判决书.pdf"), QStringLiteral("民事判决书\n(2024)京0105民初12345号"));
    // Not a PDF, so it adds evidence through its file name but is not among the scanned documents.
    CaseFolderPdfs::writeFile(at(caseFolder + QStringLiteral("/(2024)京0105民初12345号 起诉状.docx")), "PK\x03\x04");

    // The page has no text layer, so its number can be found by recognition alone. The party comes
    // from the folder name.
    CaseFolderPdfs::writeFile(at(QStringLiteral("2024年度/李四/扫描件.pdf")),
                              CaseFolderPdfs::scannedPdf({QStringLiteral("上海市浦东新区人民法院"),
                                                          QStringLiteral("执行裁定书"),
                                                          QStringLiteral("(2023)沪0115执678号")}));
    textPdf(QStringLiteral("2024年度/batch-07/a-1/判决书.pdf"), QStringLiteral("（2023）京0105民初77号"));
    // These three PDFs hold valid numbers but lie directly in a year folder, in a category folder
    // and in the root. None of those may become a candidate, so the numbers 55, 56 and 57 are
    // missing from the expected list and the files from the document count.
    textPdf(QStringLiteral("2024年度/未归档.pdf"), QStringLiteral("（2023）京0105民初55号"));
    textPdf(QStringLiteral("客户资料/合同.pdf"), QStringLiteral("（2023）京0105民初56号"));
    textPdf(QStringLiteral("root.pdf"), QStringLiteral("（2023）京0105民初57号"));

    // deep-4 is the fourth level and the last that can be a candidate. The folder below it is too
    // deep to be one, yet its two files still count for deep-4. One level further down, the file
    // with the 2019 number is out of reach.
    const QString deep = QStringLiteral("deep-1/deep-2/deep-3/deep-4");
    textPdf(deep + QStringLiteral("/（2022）京01民终5号/通知.pdf"), QStringLiteral("（2022）京01民终5号 开庭通知"));
    // Its content can't be read as a PDF, so this file can give only the number in its name. It is
    // still counted as a scanned document.
    CaseFolderPdfs::writeFile(at(deep + QStringLiteral("/（2022）京01民终5号/（2018）京01民终8号.pdf")), "not a pdf");
    textPdf(deep + QStringLiteral("/（2022）京01民终5号/level-6/（2019）京01民终9号.pdf"), QStringLiteral("（2019）京01民终9号"));

    folder(QStringLiteral("batch-08"));
    textPdf(QStringLiteral(".hidden （2021）京01民初7号/传票.pdf"), QStringLiteral("（2021）京01民初7号"));
    // Both links must be left alone: following the first would give the case folder a second
    // candidate under another path, and following the second would walk the root inside itself.
    QFile::link(at(caseFolder), at(QStringLiteral("link （2024）京0105民初12345号")));
    QFile::link(m_root.path(), at(QStringLiteral("loop")));

    // The number has ASCII brackets and a blank, and the party name a blank too. The expected
    // candidate shows both in their normal form. The folder is empty, so the binding alone makes
    // it a candidate.
    const CaseDirectoryBinding binding {.directoryPath = at(QStringLiteral("batch-08")),
                                        .folderName = QStringLiteral("batch-08"),
                                        .caseNumbers = {QStringLiteral("(2023) 京0105民初99号")},
                                        .partyNames = {QStringLiteral("王 五")},
                                        .confirmedAt = indexedAt};

    const CaseDirectoryIndex index = CaseDirectoryIndexer().index(m_root.path(), {binding}, indexedAt);

    // Candidates come in code point order of their paths: "2" sorts before "b" and "d", and the
    // full-width bracket last. Within 2024年度, batch-07 sorts before 李四 for the same reason.
    const QList<CaseCandidate> expected = {
        {.folderName = QStringLiteral("a-1"),
         .path = at(QStringLiteral("2024年度/batch-07/a-1")),
         .caseNumbers = {QStringLiteral("（2023）京0105民初77号")},
         .caseNumberEvidence = {evidence("（2023）京0105民初77号", CaseNumberEvidenceSource::documentText,
                                         QStringLiteral("判决书.pdf"))}},
        {.folderName = QStringLiteral("李四"),
         .path = at(QStringLiteral("2024年度/李四")),
         .caseNumbers = {QStringLiteral("（2023）沪0115执678号")},
         .caseNumberEvidence = {evidence("（2023）沪0115执678号", CaseNumberEvidenceSource::documentOCR,
                                         QStringLiteral("扫描件.pdf"))},
         .partyNames = {QStringLiteral("李四")}},
        {.folderName = QStringLiteral("batch-08"),
         .path = at(QStringLiteral("batch-08")),
         .caseNumbers = {QStringLiteral("（2023）京0105民初99号")},
         .caseNumberEvidence = {evidence("（2023）京0105民初99号", CaseNumberEvidenceSource::userConfirmed)},
         .partyNames = {QStringLiteral("王五")},
         .isUserConfirmed = true},
        {.folderName = QStringLiteral("deep-4"),
         .path = at(deep),
         .caseNumbers = {QStringLiteral("（2018）京01民终8号"), QStringLiteral("（2022）京01民终5号")},
         .caseNumberEvidence = {evidence("（2018）京01民终8号", CaseNumberEvidenceSource::documentFileName,
                                         QStringLiteral("（2018）京01民终8号.pdf")),
                                evidence("（2022）京01民终5号", CaseNumberEvidenceSource::documentText,
                                         QStringLiteral("通知.pdf"))}},
        {.folderName = caseFolder,
         .path = at(caseFolder),
         .caseNumbers = {QStringLiteral("（2024）京0105民初12345号")},
         .caseNumberEvidence = {evidence("（2024）京0105民初12345号", CaseNumberEvidenceSource::folderName, caseFolder),
                                evidence("（2024）京0105民初12345号", CaseNumberEvidenceSource::documentFileName,
                                         QStringLiteral("(2024)京0105民初12345号 起诉状.docx")),
                                evidence("（2024）京0105民初12345号", CaseNumberEvidenceSource::documentText,
                                         QStringLiteral("判决书.pdf")),
                                evidence("（2024）京0105民初12345号", CaseNumberEvidenceSource::documentText,
                                         QStringLiteral("起诉状.pdf"))},
         .partyNames = {QStringLiteral("张三")}},
    };
    EXPECT_EQ(withoutIds(index.candidates), expected);
    EXPECT_EQ(index.rootPath, m_root.path());
    // Twelve is the number of visible, real folders down to the fourth level: the case folder and
    // part-1, 2024年度 with three below it, 客户资料, the four deep ones and batch-08. The root, the
    // hidden folder, the links and the two deepest folders are left out.
    EXPECT_EQ(index.scannedDirectoryCount, 12);
    // Two PDFs in the case folder, one in 李四, one in a-1 and two below deep-4.
    EXPECT_EQ(index.scannedDocumentCount, 6);
    EXPECT_EQ(index.ocrDocumentCount, 1);
    // The folders whose documents were read: the case folder, 李四, a-1 and deep-4. The bound
    // batch-08 has no documents.
    EXPECT_EQ(index.documentEvidenceDirectoryCount, 4);
    EXPECT_EQ(index.indexedAt, indexedAt);
}

TEST_F(CaseDirectoryIndexerTest, ReadsEightPdfsPerFolderCourtDocumentsFirst)
{
    const QString caseFolder = QStringLiteral("（2024）京0105民初1号");
    QStringList names;
    // Eight attachments and four court documents make twelve PDFs, four more than are read from
    // one folder. The court documents are written last, so order of creation can't explain their
    // being chosen.
    for (int index = 1; index <= 8; ++index)
        names.append(QStringLiteral("附件%1.pdf").arg(index));
    names += {QStringLiteral("传票.pdf"), QStringLiteral("民事裁定书.pdf"), QStringLiteral("起诉状副本.pdf"),
              QStringLiteral("受理通知书.pdf")};
    for (const QString &name : std::as_const(names))
        CaseFolderPdfs::writeFile(at(caseFolder + QLatin1Char('/') + name), "%PDF-1.7");
    auto reader = std::make_shared<RecordingReader>();
    CaseDirectoryIndexer indexer;
    indexer.documentEvidenceReader = reader;

    const CaseDirectoryIndex index = indexer.index(m_root.path(), {}, indexedAt);

    // Documents are read all at once, so which ones were read is what counts, not when.
    QStringList readNames;
    for (const RecordingReader::Read &read : reader->reads())
        readNames.append(read.path.section(QLatin1Char('/'), -1));
    // A document can be read twice, for its text and again with recognition, so names are reduced
    // to one each before they are compared.
    readNames.removeDuplicates();
    std::sort(readNames.begin(), readNames.end(), CaseDirectoryIndexer::pathLess);
    // The four court documents take four of the eight places, and attachments 1 to 4 fill the rest
    // in path order.
    QStringList expectedNames{QStringLiteral("传票.pdf"), QStringLiteral("受理通知书.pdf"),
                              QStringLiteral("民事裁定书.pdf"), QStringLiteral("起诉状副本.pdf"),
                              QStringLiteral("附件1.pdf"), QStringLiteral("附件2.pdf"),
                              QStringLiteral("附件3.pdf"), QStringLiteral("附件4.pdf")};
    // Both lists are sorted by the same rule, so the comparison is about which files were chosen
    // and not about the order they are written in here.
    std::sort(expectedNames.begin(), expectedNames.end(), CaseDirectoryIndexer::pathLess);
    EXPECT_EQ(readNames, expectedNames);
    EXPECT_EQ(index.scannedDocumentCount, 8);
}

TEST_F(CaseDirectoryIndexerTest, SpendsTheRecognitionBudgetOnFoldersInPathOrder)
{
    const QStringList parties = {QStringLiteral("赵一"), QStringLiteral("钱二"), QStringLiteral("孙三"),
                                 QStringLiteral("李四"), QStringLiteral("周五")};
    // Five folders with eight scans each make 40 documents, ten more than the 30 that may be
    // recognised in one run. The parties are listed out of path order on purpose, so creation
    // order would give a different result.
    for (const QString &party : parties) {
        for (int index = 1; index <= 8; ++index)
            CaseFolderPdfs::writeFile(at(party + QStringLiteral("/扫描%1.pdf").arg(index)), {});
    }
    auto reader = std::make_shared<RecordingReader>(true);
    CaseDirectoryIndexer indexer;
    indexer.documentEvidenceReader = reader;

    const CaseDirectoryIndex index = indexer.index(m_root.path(), {}, indexedAt);

    QStringList sortedParties = parties;
    // By code point the order is 周五, 孙三, 李四, 赵一, 钱二. The first three folders use 24 recognitions,
    // 赵一 gets the last six, for scans 1 to 6, and 钱二 gets none.
    std::sort(sortedParties.begin(), sortedParties.end(), CaseDirectoryIndexer::pathLess);
    // Every document's text layer is read; recognition is allowed for the first 30 in path order only.
    QStringList expected;
    // Counts on across folders, since the budget belongs to the run and not to the single folder.
    int position = 0;
    for (const QString &party : std::as_const(sortedParties)) {
        for (int index = 1; index <= 8; ++index, ++position) {
            const QString path = at(party + QStringLiteral("/扫描%1.pdf").arg(index));
            expected.append(path + QStringLiteral(" text"));
            if (position < 30)
                expected.append(path + QStringLiteral(" recognition"));
        }
    }
    QStringList reads;
    for (const RecordingReader::Read &read : reader->reads())
        reads.append(read.path + (read.allowOCR ? QStringLiteral(" recognition") : QStringLiteral(" text")));
    // Duplicates are kept in this test: 40 text reads and 30 recognitions must give exactly 70
    // entries, so a document read once too often fails the comparison.
    reads.sort();
    expected.sort();
    EXPECT_EQ(reads, expected);
    EXPECT_EQ(index.scannedDocumentCount, 40);
    EXPECT_EQ(index.ocrDocumentCount, 30);
}

TEST_F(CaseDirectoryIndexerTest, AppliesBindingsOnlyToTheirExactPath)
{
    folder(QStringLiteral("batch-01"));
    folder(QStringLiteral("batch-02"));
    folder(QStringLiteral("batch-03"));
    // The two bindings of batch-01 are merged: number 1 appears in both, once with ASCII brackets,
    // and is kept once, while number 2 and the party come from the second. The trailing slash
    // makes the path of batch-02 a different string, so that binding does not apply. The text
    // given for batch-03 holds no case number.
    const QList<CaseDirectoryBinding> bindings = {
        {.directoryPath = at(QStringLiteral("batch-01")),
         .folderName = QStringLiteral("batch-01"),
         .caseNumbers = {QStringLiteral("（2024）京0105民初1号")},
         .confirmedAt = indexedAt},
        {.directoryPath = at(QStringLiteral("batch-01")),
         .folderName = QStringLiteral("batch-01"),
         .caseNumbers = {QStringLiteral("(2024)京0105民初1号"), QStringLiteral("（2024）京0105民初2号")},
         .partyNames = {QStringLiteral("张三")},
         .confirmedAt = indexedAt.addSecs(60)},
        {.directoryPath = at(QStringLiteral("batch-02/")),
         .folderName = QStringLiteral("batch-02"),
         .caseNumbers = {QStringLiteral("（2024）京0105民初3号")},
         .confirmedAt = indexedAt},
        {.directoryPath = at(QStringLiteral("batch-03")),
         .folderName = QStringLiteral("batch-03"),
         .caseNumbers = {QStringLiteral("未知案号")},
         .confirmedAt = indexedAt},
    };

    const CaseDirectoryIndex index = CaseDirectoryIndexer().index(m_root.path(), bindings, indexedAt);

    // batch-02 has no entry, as without its binding nothing identifies it. batch-03 stays a
    // confirmed candidate though it has neither a number nor evidence: the user's confirmation
    // counts by itself.
    const QList<CaseCandidate> expected = {
        {.folderName = QStringLiteral("batch-01"),
         .path = at(QStringLiteral("batch-01")),
         .caseNumbers = {QStringLiteral("（2024）京0105民初1号"), QStringLiteral("（2024）京0105民初2号")},
         .caseNumberEvidence = {evidence("（2024）京0105民初1号", CaseNumberEvidenceSource::userConfirmed),
                                evidence("（2024）京0105民初2号", CaseNumberEvidenceSource::userConfirmed)},
         .partyNames = {QStringLiteral("张三")},
         .isUserConfirmed = true},
        {.folderName = QStringLiteral("batch-03"), .path = at(QStringLiteral("batch-03")), .isUserConfirmed = true},
    };
    EXPECT_EQ(withoutIds(index.candidates), expected);
    EXPECT_EQ(index.documentEvidenceDirectoryCount, 0);
}

TEST_F(CaseDirectoryIndexerTest, RunsOffTheCallersThreadAndCarriesErrorsBack)
{
    textPdf(QStringLiteral("张三/判决书.pdf"), QStringLiteral("（2024）京0105民初12345号"));
    auto reader = std::make_shared<RecordingReader>();
    CaseDirectoryIndexer indexer;
    indexer.documentEvidenceReader = reader;

    // waitFor blocks this test while the indexing runs elsewhere, and the recorded reader thread
    // shows that the documents were not read on the calling thread.
    const CaseDirectoryIndex index = QCoro::waitFor(indexer.indexConcurrently(m_root.path(), {}, indexedAt));

    ASSERT_EQ(index.candidates.size(), 1);
    EXPECT_EQ(index.candidates.first().caseNumbers, QStringList{QStringLiteral("（2024）京0105民初12345号")});
    EXPECT_NE(reader->thread(), QThread::currentThread());

    // The same failure as in the synchronous call has to come out of the awaited task with its
    // type and case intact.
    const std::optional<CaseDirectoryIndexError> error =
        QCoro::waitFor(errorOf(indexer.indexConcurrently(at(QStringLiteral("不存在")), {}, indexedAt)));
    ASSERT_TRUE(error) << "a missing root was indexed";
    EXPECT_EQ(error->errorCase(), CaseDirectoryIndexError::Case::rootDoesNotExist);
}

// Every document reads as a scan worth recognising; the first read asks the run to stop, as the store
// does when it goes while its case root is being read.
class StoppingReader final : public CaseDirectoryDocumentEvidenceReading
{
public:
    // Copies of a stop_source share one stop state, so a request made through this member reaches
    // the token that the test took from its own copy.
    explicit StoppingReader(std::stop_source stop) : m_stop(std::move(stop)) {}

    DocumentEvidenceResult readEvidence(const QString &, bool allowOCR) const override
    {
        m_stop.request_stop();
        // Counts only reads that allow recognition. Plain reads already under way when the stop
        // comes are acceptable, so the test does not limit them.
        if (allowOCR)
            ++m_recognitionCount;
        // Asks for recognition after each read, so a run that ignored the stop would come back
        // with allowOCR and be counted.
        return {.needsRecognition = true};
    }

    int recognitionCount() const { return m_recognitionCount; }

private:
    mutable std::stop_source m_stop;
    // Atomic because documents are read from several threads at once.
    mutable std::atomic<int> m_recognitionCount = 0;
};

TEST_F(CaseDirectoryIndexerTest, AStoppedRunReadsNoFurtherAndKeepsNothing)
{
    // Sixteen scans in two folders leave plenty of recognition to do after the first read has
    // asked for the stop.
    for (const QString &caseFolder : {QStringLiteral("（2024）京0105民初1号"), QStringLiteral("（2024）京0105民初2号")})
        for (int index = 1; index <= 8; ++index)
            CaseFolderPdfs::writeFile(at(caseFolder + QStringLiteral("/扫描%1.pdf").arg(index)), "%PDF-1.7");
    std::stop_source stop;
    const auto reader = std::make_shared<StoppingReader>(stop);
    const QString cacheFile = at(QStringLiteral("cache.bin"));
    CaseDirectoryIndexer indexer;
    indexer.documentEvidenceReader = reader;
    // A cache is attached so that the test can see whether a stopped run writes one. Its file must
    // not exist afterwards, since an incomplete run has nothing worth keeping.
    indexer.indexCache = std::make_shared<CaseDirectoryIndexCache>(cacheFile, QByteArray("reader"));
    indexer.stopToken = stop.get_token();

    const std::optional<CaseDirectoryIndexError> error =
        QCoro::waitFor(errorOf(indexer.indexConcurrently(m_root.path(), {}, indexedAt)));

    ASSERT_TRUE(error) << "a stopped run gave an index";
    EXPECT_EQ(error->errorCase(), CaseDirectoryIndexError::Case::stopped);
    EXPECT_EQ(error->message(), QStringLiteral("案件目录索引已停止"));
    EXPECT_EQ(reader->recognitionCount(), 0);
    EXPECT_FALSE(QFile::exists(cacheFile));

    // Stopped before it began, a run enters no folder at all.
    const auto untouched = std::make_shared<RecordingReader>();
    // The stop state can't be reset, so the token in the indexer is still stopped and this second
    // run starts with the request already made.
    indexer.documentEvidenceReader = untouched;
    EXPECT_TRUE(QCoro::waitFor(errorOf(indexer.indexConcurrently(m_root.path(), {}, indexedAt))));
    EXPECT_TRUE(untouched->reads().isEmpty());
}

TEST(CaseDirectoryIndexerRules, DeduplicatesEvidenceByNumberSourceAndFile)
{
    // The first two entries differ only in brackets and a blank, so they fall together once the
    // number is in normal form. Another file or another source keeps an entry apart, and the entry
    // without a case number is dropped.
    const QList<CaseNumberEvidence> raw = {
        evidence("(2024) 京0105民初1号", CaseNumberEvidenceSource::documentText, QStringLiteral("a.pdf")),
        evidence("（2024）京0105民初1号", CaseNumberEvidenceSource::documentText, QStringLiteral("a.pdf")),
        evidence("（2024）京0105民初1号", CaseNumberEvidenceSource::documentText, QStringLiteral("b.pdf")),
        evidence("（2024）京0105民初1号", CaseNumberEvidenceSource::documentOCR, QStringLiteral("a.pdf")),
        evidence("无案号", CaseNumberEvidenceSource::folderName, QStringLiteral("无案号")),
    };

    EXPECT_EQ(CaseDirectoryIndexer::deduplicatedEvidence(raw),
              (QList<CaseNumberEvidence>{
                  evidence("（2024）京0105民初1号", CaseNumberEvidenceSource::documentText, QStringLiteral("a.pdf")),
                  evidence("（2024）京0105民初1号", CaseNumberEvidenceSource::documentText, QStringLiteral("b.pdf")),
                  evidence("（2024）京0105民初1号", CaseNumberEvidenceSource::documentOCR, QStringLiteral("a.pdf")),
              }));
    // Each string gives at most its first number, so number 2 is not in the result. The second
    // string gives none, and the third repeats number 1.
    EXPECT_EQ(CaseDirectoryIndexer::uniqueCaseNumbers({QStringLiteral("案号 (2024)京0105民初1号、（2024）京0105民初2号"),
                                                        QStringLiteral("无"), QStringLiteral("（2024）京0105民初1号")}),
              QStringList{QStringLiteral("（2024）京0105民初1号")});
}

TEST(CaseDirectoryIndexerRules, OrdersPathsByCodePoint)
{
    // U+FF08 sorts before U+1F4C1 by code point, though its UTF-16 unit is the larger.
    EXPECT_TRUE(CaseDirectoryIndexer::pathLess(QStringLiteral("/a/（"), QStringLiteral("/a/📁")));
    EXPECT_FALSE(CaseDirectoryIndexer::pathLess(QStringLiteral("/a/📁"), QStringLiteral("/a/（")));
    // A path that is the beginning of another sorts first, which puts a folder before everything
    // inside it.
    EXPECT_TRUE(CaseDirectoryIndexer::pathLess(QStringLiteral("/a/b"), QStringLiteral("/a/b/c")));
}
}

TEST_F(CaseDirectoryIndexerTest, AFolderWhoseNameIsNotUtf8IsSkippedAndListed)
{
    folder(QStringLiteral("（2024）京0105民初1号 张三"));
    // "案件" in GBK, as an unpacked archive leaves it.
    const QByteArray gbkName("\xB0\xB8\xBC\xFE");
    // The path is put together as bytes and passed to mkdir directly, because going through
    // QString would change the name.
    const QByteArray gbkPath = QFile::encodeName(m_root.path()) + '/' + gbkName;
    ASSERT_EQ(::mkdir(gbkPath.constData(), 0700), 0);
    const CaseDirectoryIndexer indexer;

    const CaseDirectoryIndex index = indexer.index(m_root.path(), {}, indexedAt);
    // Qt cannot name it either, so the temporary folder could not remove it.
    ::rmdir(gbkPath.constData());

    ASSERT_EQ(index.candidates.size(), 1);
    EXPECT_EQ(index.candidates.first().path, at(QStringLiteral("（2024）京0105民初1号 张三")));
    // The listed path has the name as Qt decodes it, which is good enough to show to the user but
    // can't be used to open the folder. The folder beside it is indexed as usual.
    EXPECT_EQ(index.undecodablePaths, QStringList{at(QFile::decodeName(gbkName))});
}

TEST_F(CaseDirectoryIndexerTest, AFolderSwappedForALinkDuringTheWalkIsNeverEntered)
{
    QTemporaryDir outside;
    // If the walk ever went through the link, this folder would turn up as a candidate, and its
    // number 9 appears nowhere inside the root.
    QDir().mkpath(outside.path() + QStringLiteral("/（2024）京0105民初9号"));
    const QString swapped = folder(QStringLiteral("张三"));
    // The leading dot hides the real folder while it is set aside, so the walk passes over it
    // there.
    const QString aside = at(QStringLiteral(".张三"));
    folder(QStringLiteral("张三/（2024）京0105民初1号"));
    std::atomic<bool> stop = false;
    // Puts a link to a folder outside the root in the folder's place and back, as fast as it can.
    std::thread swapper([&] {
        // The flag is tested only between rounds, so the thread always ends with the last rename
        // done and the real folder back in its place.
        while (!stop) {
            ::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(aside).constData());
            ::symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(swapped).constData());
            ::unlink(QFile::encodeName(swapped).constData());
            ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(swapped).constData());
        }
    });
    const CaseDirectoryIndexer indexer;
    int outsideCandidates = 0;
    // Whether a walk meets the link is a matter of timing, so many runs are made. Hits are added
    // up and not asserted here: leaving the test early would destroy a thread that is still
    // joinable, which ends the program.
    for (int run = 0; run < 300; ++run) {
        const CaseDirectoryIndex index = indexer.index(m_root.path(), {}, indexedAt);
        for (const CaseCandidate &candidate : index.candidates)
            outsideCandidates += candidate.path.contains(QStringLiteral("民初9号")) ? 1 : 0;
    }
    stop = true;
    swapper.join();
    // Whether number 1 was found is not checked, as that depends on where the folder was at the
    // moment of each walk.
    EXPECT_EQ(outsideCandidates, 0);
}
