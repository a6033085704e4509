/*
 * Checks that keeping PDF readings in a cache file saves work without changing the index. A
 * fixture writes five PDFs under a temporary root and runs the indexer with or without the cache,
 * through a reader that records each path it is asked for; the cached result is then compared with
 * that of an uncached run. One table changes the folder tree between runs, another spoils the
 * cache file, and the codec cases at the end work on encoded bytes alone. Files must settle
 * between a change and the run that is to keep their readings.
 */
#include "CaseFolderPdfs.h"
#include "common/TestSupport.h"
#include "matching/CaseDirectoryIndexCache.h"
#include "matching/CaseDirectoryIndexer.h"
#include "platform/files/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {
const QDateTime indexedAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
// The cache file carries these bytes to name its reader; a file written under other bytes is
// refused, as the anotherReader row checks.
const QByteArray signature = QByteArrayLiteral("test-reader|1");

// The live reader, recording which PDFs it was asked to read.
class CountingReader final : public CaseDirectoryDocumentEvidenceReading
{
public:
    // The lock covers the list only, so a slow read on one thread does not hold up another. A call
    // that allows recognition is recorded as the path plus " recognition", so a comparison with
    // plain paths also fails if recognition was asked for.
    DocumentEvidenceResult readEvidence(const QString &filePath, bool allowOCR) const override
    {
        {
            QMutexLocker locker(&m_mutex);
            m_paths.append(filePath + (allowOCR ? QStringLiteral(" recognition") : QString()));
        }
        return m_reader.readEvidence(filePath, allowOCR);
    }
    QStringList paths() const
    {
        QMutexLocker locker(&m_mutex);
        QStringList sorted = m_paths;
        sorted.sort();
        return sorted;
    }

private:
    LocalCaseDirectoryDocumentEvidenceReader m_reader;
    mutable QMutex m_mutex;
    mutable QStringList m_paths;
};

// A run's result without the ids drawn anew on every run.
struct Outcome {
    QList<CaseCandidate> candidates;
    int scannedDirectoryCount = 0;
    int scannedDocumentCount = 0;
    int ocrDocumentCount = 0;
    int documentEvidenceDirectoryCount = 0;

    // Compares every field, so one added later counts at once, but outcomeOf has to fill it.
    bool operator==(const Outcome &) const = default;
};

Outcome outcomeOf(CaseDirectoryIndex index)
{
    for (CaseCandidate &candidate : index.candidates)
        candidate.id = QUuid();
    return {index.candidates, index.scannedDirectoryCount, index.scannedDocumentCount, index.ocrDocumentCount,
            index.documentEvidenceDirectoryCount};
}

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Outcome; it shortens the text of a failed comparison.
void PrintTo(const Outcome &outcome, std::ostream *stream)
{
    *stream << outcome.candidates.size() << " candidates, " << outcome.scannedDocumentCount << " documents";
}

// Googletest makes a new fixture for each test, so each one starts with its own files and no cache
// file. The helpers are public because the lambdas in the change table call them from outside the
// class.
class CaseDirectoryIndexCacheTest : public testing::Test
{
public:
    CaseDirectoryIndexCacheTest()
    {
        // The cases below change files right after they were indexed, so nothing waits to settle.
        m_cache->settlingMilliseconds = 0;
        // Five PDFs in all; the checks for 5 reads and 5 kept readings rest on this count.
        textPdf(QStringLiteral("张三案/起诉状.pdf"), QStringLiteral("案号：（2024）京0105民初101号"));
        textPdf(QStringLiteral("张三案/证据/合同.pdf"), QStringLiteral("（2024）京0105民初101号 合同"));
        textPdf(QStringLiteral("李四案/传票.pdf"), QStringLiteral("传票 （2024）京0105民初202号"));
        // Has a text layer but no case number, so a reading that found nothing must be kept as
        // well.
        textPdf(QStringLiteral("李四案/答辩状.pdf"), QStringLiteral("答辩状：被告对原告提出的诉讼请求不予认可，理由如下，详见附件。"));
        textPdf(QStringLiteral("在办案件/王五案/判决书.pdf"), QStringLiteral("（2023）京0105民初303号 民事判决书"));
        settle();
    }

    // Lets the clock move past the change times of the files just written, so a run keeps them.
    static void settle() { QThread::msleep(20); }

    QString at(const QString &relativePath) const { return m_root.path() + QLatin1Char('/') + relativePath; }
    void textPdf(const QString &relativePath, const QString &text) const
    {
        CaseFolderPdfs::writeFile(at(relativePath), CaseFolderPdfs::textPdf({text}));
    }
    void rename(const QString &from, const QString &to) const { ASSERT_TRUE(QDir().rename(at(from), at(to))); }
    void remove(const QString &relativePath) const { ASSERT_TRUE(QFile::remove(at(relativePath))); }

protected:

    CaseDirectoryIndex index(const std::shared_ptr<const CaseDirectoryDocumentEvidenceReading> &reader,
                             bool cached) const
    {
        CaseDirectoryIndexer indexer;
        indexer.documentEvidenceReader = reader;
        if (cached)
            indexer.indexCache = m_cache;
        return indexer.index(m_root.path(), {}, indexedAt);
    }
    Outcome cold() const { return outcomeOf(index(std::make_shared<CountingReader>(), false)); }

    QTemporaryDir m_root;
    // Kept apart from m_root so the cache file is not among the indexed files. It must be declared
    // before m_cache, whose initialiser asks it for a path.
    QTemporaryDir m_data;
    std::shared_ptr<CaseDirectoryIndexCache> m_cache =
        std::make_shared<CaseDirectoryIndexCache>(m_data.filePath(QStringLiteral("index-cache.bin")), signature);
};

struct ChangeRow {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::function<void(const CaseDirectoryIndexCacheTest &)> change;
    // The PDFs the next run reads again, relative to the root.
    QStringList reread;
};

class CacheAfterChangeTest : public CaseDirectoryIndexCacheTest, public testing::WithParamInterface<ChangeRow> {};

const ChangeRow changeRows[] = {
    {"nothing", [](const CaseDirectoryIndexCacheTest &) {}, {}},
    {"fileAdded",
     [](const CaseDirectoryIndexCacheTest &test) {
         test.textPdf(QStringLiteral("赵六案/通知.pdf"), QStringLiteral("（2024）京0105民初404号 通知"));
     },
     {QStringLiteral("赵六案/通知.pdf")}},
    {"fileChanged",
     [](const CaseDirectoryIndexCacheTest &test) {
         test.textPdf(QStringLiteral("李四案/答辩状.pdf"), QStringLiteral("答辩状 （2024）京0105民初909号"));
     },
     {QStringLiteral("李四案/答辩状.pdf")}},
    {"fileRenamed",
     [](const CaseDirectoryIndexCacheTest &test) {
         // Readings are kept by path, so a renamed file counts as unread although its content is
         // the same.
         test.rename(QStringLiteral("李四案/传票.pdf"),
                                                                QStringLiteral("李四案/开庭传票.pdf"));
     },
     {QStringLiteral("李四案/开庭传票.pdf")}},
    {"fileRemoved",
     [](const CaseDirectoryIndexCacheTest &test) {
         // Nothing is left to read here; the reading of the removed file has to vanish from both
         // the result and the cache.
         test.remove(QStringLiteral("张三案/证据/合同.pdf"));
     },
     {}},
    {"folderAdded",
     [](const CaseDirectoryIndexCacheTest &test) {
         test.textPdf(QStringLiteral("在办案件/孙七案/裁定书.pdf"), QStringLiteral("（2024）京0105民初505号"));
     },
     {QStringLiteral("在办案件/孙七案/裁定书.pdf")}},
    {"folderRenamed",
     [](const CaseDirectoryIndexCacheTest &test) {
         test.rename(QStringLiteral("在办案件/王五案"),
                                                                QStringLiteral("在办案件/王五诉某公司案"));
     },
     {QStringLiteral("在办案件/王五诉某公司案/判决书.pdf")}},
    {"folderRemoved",
     [](const CaseDirectoryIndexCacheTest &test) {
         ASSERT_TRUE(QDir(test.at(QStringLiteral("张三案"))).removeRecursively());
     },
     {}},
};

TEST_P(CacheAfterChangeTest, ReadsOnlyWhatChangedAndGivesTheColdResult)
{
    const ChangeRow &row = GetParam();
    index(std::make_shared<CountingReader>(), true);
    row.change(*this);
    // Without this wait the changed file could be too fresh to be kept, and the last run of this
    // test would read it again.
    settle();

    const auto reader = std::make_shared<CountingReader>();
    const Outcome cached = outcomeOf(index(reader, true));
    EXPECT_EQ(cached, cold());
    QStringList expected;
    // The reader's list is sorted and this one is not; with at most one path per row they still
    // match, but a row with more would have to list them in sorted order.
    for (const QString &path : row.reread)
        expected.append(at(path));
    EXPECT_EQ(reader->paths(), expected);

    // What the cache now holds is what a run reads: removed and renamed files are gone from it.
    QStringList kept = m_cache->load(m_root.path()).keys();
    kept.sort();
    // An uncached run asks for every PDF there is now, which gives the exact set of keys the cache
    // should hold.
    const auto everyRead = std::make_shared<CountingReader>();
    index(everyRead, false);
    EXPECT_EQ(kept, everyRead->paths());

    // And the run after reads nothing at all.
    const auto again = std::make_shared<CountingReader>();
    EXPECT_EQ(outcomeOf(index(again, true)), cached);
    EXPECT_TRUE(again->paths().isEmpty()) << again->paths().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Changes, CacheAfterChangeTest, testing::ValuesIn(changeRows),
                         [](const testing::TestParamInfo<ChangeRow> &info) { return info.param.name; });

TEST_F(CaseDirectoryIndexCacheTest, KeepsRecognitionSoAScanIsRecognisedOnce)
{
    CaseFolderPdfs::writeFile(at(QStringLiteral("周八案/扫描件.pdf")),
                              CaseFolderPdfs::scannedPdf({QStringLiteral("上海市浦东新区人民法院"),
                                                          QStringLiteral("执行裁定书"),
                                                          QStringLiteral("(2023)沪0115执678号")}));
    settle();
    const auto first = std::make_shared<CountingReader>();
    const Outcome recognised = outcomeOf(index(first, true));
    // Stops here if nothing was recognised, because the second run would then prove nothing. The
    // count is part of Outcome, so a result from the cache must still report 1 recognised
    // document.
    ASSERT_EQ(recognised.ocrDocumentCount, 1);
    EXPECT_TRUE(first->paths().contains(at(QStringLiteral("周八案/扫描件.pdf recognition"))));

    const auto second = std::make_shared<CountingReader>();
    EXPECT_EQ(outcomeOf(index(second, true)), recognised);
    EXPECT_TRUE(second->paths().isEmpty());
}

TEST_F(CaseDirectoryIndexCacheTest, AFileChangedJustBeforeTheRunIsNotKept)
{
    // The PDFs were written moments ago, well inside this 60-second window, so the first run
    // stores none of them and the second reads all five again.
    m_cache->settlingMilliseconds = 60'000;
    index(std::make_shared<CountingReader>(), true);
    EXPECT_TRUE(m_cache->load(m_root.path()).isEmpty());
    const auto reader = std::make_shared<CountingReader>();
    index(reader, true);
    EXPECT_EQ(reader->paths().size(), 5);
}

TEST_F(CaseDirectoryIndexCacheTest, ReportsEveryDocumentReadWhetherCachedOrNot)
{
    // The first pass fills the cache and the second reads from it, so both ways are held to the
    // same progress rules.
    for (const bool warm : {false, true}) {
        CaseDirectoryIndexer indexer;
        indexer.indexCache = m_cache;
        QMutex mutex;
        QList<std::pair<int, int>> reports;
        indexer.progress = [&](int readCount, int totalCount) {
            QMutexLocker locker(&mutex);
            reports.append({readCount, totalCount});
        };
        const CaseDirectoryIndex result = indexer.index(m_root.path(), {}, indexedAt);
        ASSERT_FALSE(reports.isEmpty()) << warm;
        // With five PDFs the first report is (0, 5) and the last (5, 5), even when no PDF is
        // opened because the cache has them.
        EXPECT_EQ(reports.first(), std::make_pair(0, result.scannedDocumentCount)) << warm;
        EXPECT_EQ(reports.last(), std::make_pair(result.scannedDocumentCount, result.scannedDocumentCount)) << warm;
        int most = 0;
        for (const auto &[readCount, totalCount] : reports) {
            EXPECT_EQ(totalCount, result.scannedDocumentCount);
            EXPECT_LE(readCount, totalCount);
            most = std::max(most, readCount);
        }
        EXPECT_EQ(most, result.scannedDocumentCount);
    }
}

// Ways the cache file can be untrustworthy; each is rebuilt from the files, never used.
struct UntrustedRow {
    const char *name;
    std::function<void(const QString &cachePath, const QString &rootPath, CaseDirectoryIndexCache &cache)> spoil;
};

// A cache that claims every PDF holds another case number, for the stamps the files have now.
QByteArray lyingCache(const CaseDirectoryIndexCache &cache, const QString &rootPath, const QString &writtenFor)
{
    // Starts from the true readings, so paths and stamps fit the files and only the case number is
    // false. A cache that believed it would give a result different from the cold one. writtenFor
    // is the root the file claims to belong to.
    QHash<QString, CachedDocumentReading> readings = cache.load(rootPath);
    for (CachedDocumentReading &reading : readings)
        reading.textLayer.evidence = {{.caseNumber = QStringLiteral("（2000）京01民初1号"),
                                       .source = CaseNumberEvidenceSource::documentText,
                                       .sourceName = QStringLiteral("伪造.pdf")}};
    return cache.encoded(writtenFor, readings);
}

void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Writing a new file and limiting it to its owner rules out permissions as the reason for a
    // refusal; the row that tests permissions widens them afterwards.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const UntrustedRow untrustedRows[] = {
    {"damaged",
     [](const QString &path, const QString &, CaseDirectoryIndexCache &) {
         QByteArray bytes = bytesOf(path);
         // Flips one bit and leaves the length alone: in a file of 100 bytes, byte 50 goes from
         // 0x41 to 0x61, say. Only a check of the content can notice it.
         bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
         overwrite(path, bytes);
     }},
    {"truncated",
     [](const QString &path, const QString &, CaseDirectoryIndexCache &) { overwrite(path, bytesOf(path).chopped(7)); }},
    {"notACache", [](const QString &path, const QString &, CaseDirectoryIndexCache &) { overwrite(path, "{}\n"); }},
    {"anotherRoot",
     [](const QString &path, const QString &root, CaseDirectoryIndexCache &cache) {
         overwrite(path, lyingCache(cache, root, root + QStringLiteral("-other")));
     }},
    {"anotherReader",
     [](const QString &path, const QString &root, CaseDirectoryIndexCache &cache) {
         overwrite(path, CaseDirectoryIndexCache(path, QByteArrayLiteral("another-reader|2"))
                             .encoded(root, cache.load(root)));
     }},
    {"writableByOthers",
     [](const QString &path, const QString &root, CaseDirectoryIndexCache &cache) {
         overwrite(path, lyingCache(cache, root, root));
         QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther | QFile::ReadOther);
     }},
    {"symbolicLink",
     [](const QString &path, const QString &root, CaseDirectoryIndexCache &cache) {
         const QString elsewhere = path + QStringLiteral(".elsewhere");
         // The target would pass by itself as a private file for the right root, so the link is
         // what must be refused.
         overwrite(elsewhere, lyingCache(cache, root, root));
         QFile::remove(path);
         ASSERT_TRUE(QFile::link(elsewhere, path));
     }},
};

class UntrustedCacheTest : public CaseDirectoryIndexCacheTest, public testing::WithParamInterface<UntrustedRow> {};

TEST_P(UntrustedCacheTest, IsRebuiltFromTheFiles)
{
    index(std::make_shared<CountingReader>(), true);
    GetParam().spoil(m_cache->fileURL(), m_root.path(), *m_cache);
    EXPECT_TRUE(m_cache->load(m_root.path()).isEmpty());

    const auto reader = std::make_shared<CountingReader>();
    // The two arguments may be evaluated in either order; that does no harm, as cold() leaves the
    // cache alone. Believed false numbers would show up here as a difference.
    EXPECT_EQ(outcomeOf(index(reader, true)), cold());
    EXPECT_EQ(reader->paths().size(), 5);
    // Rebuilt as the user's own private file, which the next run believes.
    const std::optional<FileStatus> status = PosixFiles::status(m_cache->fileURL());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, FileKind::regular);
    EXPECT_EQ(status->mode, 0600u);
    EXPECT_EQ(m_cache->load(m_root.path()).size(), 5);
}

INSTANTIATE_TEST_SUITE_P(Spoiled, UntrustedCacheTest, testing::ValuesIn(untrustedRows),
                         [](const testing::TestParamInfo<UntrustedRow> &info) { return info.param.name; });

TEST(CaseDirectoryIndexCacheCodec, RoundTripsEveryField)
{
    const CaseDirectoryIndexCache cache(QStringLiteral("/nonexistent/cache.bin"), signature);
    // These values lie at the edges: the largest 64-bit device, a negative time, and a nanosecond
    // count above 2^53, which a double could not hold exactly. One reading has no recognition and
    // the other has one, so both forms of the optional are covered.
    const QHash<QString, CachedDocumentReading> readings = {
        {QStringLiteral("/root/a/传票.pdf"),
         {.stamp = {.device = 0xFFFF'FFFF'FFFF'FFFF, .inode = 42, .size = 1234, .modificationNanoseconds = -5,
                    .changeNanoseconds = 1'700'000'000'123'456'789},
          .textLayer = {.evidence = {{.caseNumber = QStringLiteral("（2024）京0105民初1号"),
                                      .source = CaseNumberEvidenceSource::documentText,
                                      .sourceName = QStringLiteral("传票.pdf")},
                                     {.caseNumber = QStringLiteral("x"), .source = CaseNumberEvidenceSource::userConfirmed}}},
          .recognition = std::nullopt}},
        {QStringLiteral("/root/b.pdf"),
         {.stamp = {.device = 1, .inode = 2, .size = 3, .modificationNanoseconds = 4, .changeNanoseconds = 5},
          .textLayer = {.needsRecognition = true},
          .recognition = DocumentEvidenceResult{.evidence = {{.caseNumber = QStringLiteral("（2023）沪0115执678号"),
                                                             .source = CaseNumberEvidenceSource::documentOCR,
                                                             .sourceName = QStringLiteral("b.pdf")}},
                                                .usedOCR = true}}},
    };
    const QByteArray bytes = cache.encoded(QStringLiteral("/root"), readings);
    EXPECT_EQ(cache.decoded(bytes, QStringLiteral("/root")), readings);
    EXPECT_EQ(cache.encoded(QStringLiteral("/root"), readings), bytes);
    // The root is compared as text: /root/ names the same folder as /root, yet is refused.
    EXPECT_FALSE(cache.decoded(bytes, QStringLiteral("/root/")));
    EXPECT_FALSE(cache.decoded(QByteArray(), QStringLiteral("/root")));
}

// Naming the reader may load its text recognition, so a cache given a source asks it only when first
// used, once, and keeps files that a cache given the same signature reads.
TEST(CaseDirectoryIndexCacheCodec, SignatureSourceIsAskedOnceAtFirstUse)
{
    int asked = 0;
    const CaseDirectoryIndexCache cache(QStringLiteral("/nonexistent/cache.bin"), [&asked] {
        ++asked;
        return signature;
    });
    EXPECT_EQ(asked, 0);
    const QHash<QString, CachedDocumentReading> readings = {
        {QStringLiteral("/root/a.pdf"), {.stamp = {.device = 1, .inode = 2, .size = 3}}}};
    const QByteArray bytes = cache.encoded(QStringLiteral("/root"), readings);
    EXPECT_EQ(cache.decoded(bytes, QStringLiteral("/root")), readings);
    // One encode and one decode have both needed the signature by now, yet the source ran once.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bytes, CaseDirectoryIndexCache(QStringLiteral("/nonexistent/cache.bin"), signature)
                         .encoded(QStringLiteral("/root"), readings));
}
}
