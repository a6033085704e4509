// Indexes a generated case root of 2 000 folders and 10 000 one-page PDFs, and for comparison extracts
// the text of the same PDFs with poppler's pdftotext, run in parallel on all cores, in the same run.
// Then the start-up re-index of the same root with the index cache, against the cold index.

#include "matching/CaseDirectoryIndexCache.h"
#include "matching/CaseDirectoryIndexer.h"
#include "matching/LocalCaseDirectoryDocumentEvidenceReader.h"

#include "common/DrawnPdf.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {
constexpr int groupFolderCount = 20;
constexpr int caseFoldersPerGroup = 99; // 20 groups + 1 980 case folders = 2 000 folders
constexpr int pdfCount = 10'000;

const QStringList surnames = QStringLiteral("张 王 李 赵 刘 陈 杨 黄 周 吴 徐 孙 马 朱 胡 郭 何 林 罗 高")
                                 .split(QLatin1Char(' '));
const QStringList givenNames = QStringLiteral("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 涛 明 超 秀 霞 平 刚")
                                   .split(QLatin1Char(' '));
const QStringList documentKinds = {QStringLiteral("民事裁定书"), QStringLiteral("传票"), QStringLiteral("证据材料"),
                                   QStringLiteral("举证通知书"), QStringLiteral("代理词"), QStringLiteral("庭审笔录")};

QString caseNumber(int caseIndex)
{
    return QStringLiteral("（2024）京0105民初%1号").arg(10'000 + caseIndex);
}

QByteArray onePagePdf(const QString &text)
{
    return drawnPdf([&text](QPainter &painter, const QRect &page) {
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPointSize(12);
        painter.setFont(font);
        painter.drawText(page.adjusted(100, 100, -100, -100), Qt::TextWordWrap, text);
    });
}

struct PdfJob {
    QString path;
    QString text;
};

// The case root: category folders ("在办案件-01" …), each holding case folders. Even case folders carry
// the case number and a party in their names; odd ones only a party, so their number comes from PDF text.
class GeneratedCaseRoot
{
public:
    GeneratedCaseRoot()
        : m_folder(QDir::tempPath() + QStringLiteral("/tessarune-bench-XXXXXX"))
    {
        QList<QString> caseFolders;
        for (int group = 0; group < groupFolderCount; ++group) {
            const QString groupPath = m_folder.filePath(QStringLiteral("在办案件-%1").arg(group + 1, 2, 10, QLatin1Char('0')));
            for (int index = 0; index < caseFoldersPerGroup; ++index) {
                const int caseIndex = group * caseFoldersPerGroup + index;
                const QString party = surnames[caseIndex % surnames.size()]
                    + givenNames[(caseIndex / surnames.size()) % givenNames.size()];
                const QString name = caseIndex % 2 == 0 ? caseNumber(caseIndex) + QLatin1Char(' ') + party : party + QStringLiteral("案");
                caseFolders.append(groupPath + QLatin1Char('/') + name);
                QDir().mkpath(caseFolders.last());
            }
        }
        QList<PdfJob> jobs;
        for (int index = 0; index < pdfCount; ++index) {
            const int caseIndex = index % int(caseFolders.size());
            const QString kind = documentKinds[(index / int(caseFolders.size())) % documentKinds.size()];
            jobs.append({caseFolders[caseIndex] + QStringLiteral("/%1-%2.pdf").arg(kind).arg(index),
                         QStringLiteral("北京市朝阳区人民法院\n%1\n%2\n原告%3与被告某某公司合同纠纷一案，本院依法审理。")
                             .arg(kind, caseNumber(caseIndex), QString::number(index))});
        }
        QtConcurrent::blockingMap(jobs, [](const PdfJob &job) {
            QFile file(job.path);
            if (file.open(QIODevice::WriteOnly))
                file.write(onePagePdf(job.text));
        });
    }

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

GeneratedCaseRoot &caseRoot()
{
    static GeneratedCaseRoot root;
    return root;
}

// Passes every read on to the live reader and remembers which PDFs the indexer opened.
class RecordingReader final : public CaseDirectoryDocumentEvidenceReading
{
public:
    DocumentEvidenceResult readEvidence(const QString &filePath, bool allowOCR) const override
    {
        QMutexLocker locker(&m_mutex);
        m_paths.append(filePath);
        return m_reader.readEvidence(filePath, allowOCR);
    }
    QStringList paths() const { return m_paths; }

private:
    LocalCaseDirectoryDocumentEvidenceReader m_reader;
    mutable QMutex m_mutex;
    mutable QStringList m_paths;
};

QStringList pdfsTheIndexerReads()
{
    static const QStringList paths = [] {
        auto reader = std::make_shared<RecordingReader>();
        CaseDirectoryIndexer indexer;
        indexer.documentEvidenceReader = reader;
        indexer.index(caseRoot().path(), {}, QDateTime::currentDateTimeUtc());
        return reader->paths();
    }();
    return paths;
}

// pdftotext over the PDFs the indexer reads, first 5 pages as the indexer reads them, one process per
// file and as many at once as there are cores; the wall time in milliseconds, or nothing without it.
std::optional<double> pdftotextParallelMilliseconds()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return std::nullopt;
    QStringList paths = pdfsTheIndexerReads();
    paths.removeDuplicates();
    QByteArray input;
    for (const QString &path : std::as_const(paths))
        input.append(QFile::encodeName(path)).append('\0');
    const QString cores = QString::number(QThread::idealThreadCount());
    QElapsedTimer elapsed;
    elapsed.start();
    QProcess xargs;
    xargs.setStandardOutputFile(QProcess::nullDevice());
    xargs.setStandardErrorFile(QProcess::nullDevice());
    xargs.start(QStringLiteral("xargs"), {QStringLiteral("-0"), QStringLiteral("-P"), cores, QStringLiteral("-I{}"),
                                          pdftotext, QStringLiteral("-q"), QStringLiteral("-l"), QStringLiteral("5"),
                                          QStringLiteral("{}"), QStringLiteral("-")});
    xargs.write(input);
    xargs.closeWriteChannel();
    xargs.waitForFinished(-1);
    return double(elapsed.nsecsElapsed()) / 1e6;
}

// Each iteration indexes the root, then runs the tool on the same PDFs; the ratio is ours ÷ the tool's.
void BM_IndexCaseRoot(benchmark::State &state)
{
    const QString root = caseRoot().path();
    const CaseDirectoryIndexer indexer;
    CaseDirectoryIndex index;
    double ours = 0;
    double tool = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        index = indexer.index(root, {}, QDateTime::currentDateTimeUtc());
        const double milliseconds = double(elapsed.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(index);
        const std::optional<double> toolMilliseconds = pdftotextParallelMilliseconds();
        if (!toolMilliseconds) {
            state.SkipWithError("pdftotext (poppler-utils) is not installed");
            return;
        }
        ours += milliseconds;
        tool += *toolMilliseconds;
        state.SetIterationTime(milliseconds / 1e3);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["folders"] = index.scannedDirectoryCount;
    state.counters["pdfs_read"] = index.scannedDocumentCount;
    state.counters["candidates"] = double(index.candidates.size());
    state.counters["cores"] = QThread::idealThreadCount();
    state.counters["pdftotext_xargs_ms"] = tool / iterations;
    state.counters["ratio"] = ours / tool;
}
BENCHMARK(BM_IndexCaseRoot)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

double millisecondsSince(const QElapsedTimer &elapsed)
{
    return double(elapsed.nsecsElapsed()) / 1e6;
}

// Each iteration re-indexes the unchanged root through the cache a cold index filled; the ratio is the
// re-index ÷ the cold index. At the end one PDF is written anew and the root indexed once more.
void BM_ReindexWithCache(benchmark::State &state)
{
    const QString root = caseRoot().path();
    const QTemporaryDir data;
    const auto reader = std::make_shared<RecordingReader>();
    auto cache = std::make_shared<CaseDirectoryIndexCache>(data.filePath(CaseDirectoryIndexCache::fileName()),
                                                           LocalCaseDirectoryDocumentEvidenceReader().readingSignature());
    // The generated files are not written again while the benchmark runs.
    cache->settlingMilliseconds = 0;
    CaseDirectoryIndexer indexer;
    indexer.documentEvidenceReader = reader;
    indexer.indexCache = cache;

    QElapsedTimer elapsed;
    elapsed.start();
    const CaseDirectoryIndex cold = indexer.index(root, {}, QDateTime::currentDateTimeUtc());
    const double coldMilliseconds = millisecondsSince(elapsed);
    const auto outcome = [](const CaseDirectoryIndex &index) {
        QList<QStringList> numbers;
        for (const CaseCandidate &candidate : index.candidates)
            numbers.append(QStringList{candidate.path} + candidate.caseNumbers);
        return numbers;
    };

    double cached = 0;
    bool sameResult = true;
    const qsizetype readsBefore = reader->paths().size();
    for (auto _ : state) {
        elapsed.restart();
        const CaseDirectoryIndex index = indexer.index(root, {}, QDateTime::currentDateTimeUtc());
        const double milliseconds = millisecondsSince(elapsed);
        cached += milliseconds;
        state.SetIterationTime(milliseconds / 1e3);
        sameResult = sameResult && outcome(index) == outcome(cold);
    }
    const qsizetype unchangedReads = reader->paths().size() - readsBefore;

    // One court document of one folder written anew, with another number in it.
    const QString changed = pdfsTheIndexerReads().first();
    {
        QFile file(changed);
        if (file.open(QIODevice::WriteOnly))
            file.write(onePagePdf(QStringLiteral("北京市朝阳区人民法院\n传票\n（2025）京0105民初99999号")));
    }
    QThread::msleep(20);
    const qsizetype readsBeforeChange = reader->paths().size();
    elapsed.restart();
    const CaseDirectoryIndex afterChange = indexer.index(root, {}, QDateTime::currentDateTimeUtc());
    const double changedMilliseconds = millisecondsSince(elapsed);
    const qsizetype changedReads = reader->paths().size() - readsBeforeChange;
    indexer.indexCache.reset();
    const CaseDirectoryIndex coldAfterChange = indexer.index(root, {}, QDateTime::currentDateTimeUtc());

    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pdfs_read_cold"] = cold.scannedDocumentCount;
    state.counters["cold_ms"] = coldMilliseconds;
    state.counters["pdfs_read_again"] = double(unchangedReads) / iterations;
    state.counters["one_changed_ms"] = changedMilliseconds;
    state.counters["one_changed_reads"] = double(changedReads);
    state.counters["same_result"] = sameResult && outcome(afterChange) == outcome(coldAfterChange) ? 1 : 0;
    state.counters["ratio"] = cached / iterations / coldMilliseconds;
}
BENCHMARK(BM_ReindexWithCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
}
