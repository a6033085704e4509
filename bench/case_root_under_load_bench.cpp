// Indexes a realistic case root (32 folders, 68 PDFs of which 2 are scans that need text recognition)
// once on a quiet process and once while twice as many busy threads as cores compete for the machine,
// in the same run; the ratio is the loaded time ÷ the quiet time.

#include "matching/CaseDirectoryIndexer.h"

#include "common/DrawnPdf.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
constexpr int groupCount = 4;
constexpr int casesPerGroup = 7; // 4 groups + 28 case folders = 32 folders
constexpr int textPdfCount = 66; // and 2 scans: 68 PDFs

QString caseNumber(int caseIndex)
{
    return QStringLiteral("（2024）京0105民初%1号").arg(20'000 + caseIndex);
}

QString pageText(int caseIndex, const QString &kind)
{
    return QStringLiteral("北京市朝阳区人民法院\n%1\n%2\n原告张伟与被告某某公司合同纠纷一案，本院依法审理。")
        .arg(kind, caseNumber(caseIndex));
}

void drawText(QPainter &painter, const QRect &page, const QString &text)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(page.width() / 40);
    painter.setFont(font);
    painter.drawText(page.adjusted(100, 100, -100, -100), Qt::TextWordWrap, text);
}

// A page with a text layer.
QByteArray textPdf(const QString &text)
{
    return drawnPdf([&](QPainter &painter, const QRect &page) { drawText(painter, page, text); });
}

// A scanned page: the text only as pixels, so the PDF has no text layer.
QByteArray scannedPdf(const QString &text)
{
    return drawnPdf([&](QPainter &painter, const QRect &page) {
        QImage scan(page.size(), QImage::Format_Grayscale8);
        scan.fill(Qt::white);
        QPainter scanPainter(&scan);
        scanPainter.setPen(Qt::black);
        drawText(scanPainter, QRect(QPoint(), page.size()), text);
        scanPainter.end();
        painter.drawImage(page, scan);
    });
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

class RealisticCaseRoot
{
public:
    RealisticCaseRoot()
        : m_folder(QDir::tempPath() + QStringLiteral("/tessarune-load-bench-XXXXXX"))
    {
        QStringList caseFolders;
        for (int group = 0; group < groupCount; ++group) {
            const QString groupPath = m_folder.filePath(QStringLiteral("在办案件-%1").arg(group + 1));
            for (int index = 0; index < casesPerGroup; ++index) {
                const int caseIndex = group * casesPerGroup + index;
                // Half the folders name their number, the others only a party: their number is in the PDFs.
                const QString name = caseIndex % 2 == 0 ? caseNumber(caseIndex) + QStringLiteral(" 张伟")
                                                        : QStringLiteral("李娜%1案").arg(caseIndex);
                caseFolders.append(groupPath + QLatin1Char('/') + name);
                QDir().mkpath(caseFolders.last());
            }
        }
        for (int index = 0; index < textPdfCount; ++index) {
            const int caseIndex = index % int(caseFolders.size());
            const QString kind = index < caseFolders.size() ? QStringLiteral("民事裁定书") : QStringLiteral("证据材料");
            write(caseFolders[caseIndex] + QStringLiteral("/%1-%2.pdf").arg(kind).arg(index), textPdf(pageText(caseIndex, kind)));
        }
        // Two scans in folders that carry no number otherwise.
        for (const int caseIndex : {1, 3})
            write(caseFolders[caseIndex] + QStringLiteral("/传票扫描.pdf"), scannedPdf(pageText(caseIndex, QStringLiteral("传票"))));
    }

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// Threads that only burn processor time, as other programs would, until dropped.
class BusyThreads
{
public:
    explicit BusyThreads(int count)
    {
        for (int index = 0; index < count; ++index)
            m_threads.emplace_back([this] {
                quint64 spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    benchmark::DoNotOptimize(++spins);
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

double indexMilliseconds(const CaseDirectoryIndexer &indexer, const QString &root, CaseDirectoryIndex &index)
{
    QElapsedTimer elapsed;
    elapsed.start();
    index = indexer.index(root, {}, QDateTime::currentDateTimeUtc());
    return double(elapsed.nsecsElapsed()) / 1e6;
}

// Each iteration indexes the root quiet, then under load; the manual time is the loaded run's.
void BM_IndexRealisticRootUnderLoad(benchmark::State &state)
{
    static const RealisticCaseRoot root;
    const CaseDirectoryIndexer indexer;
    const int busyThreadCount = 2 * QThread::idealThreadCount();
    double quiet = 0;
    double loaded = 0;
    bool sameResult = true;
    CaseDirectoryIndex quietIndex;
    CaseDirectoryIndex loadedIndex;
    for (auto _ : state) {
        quiet += indexMilliseconds(indexer, root.path(), quietIndex);
        double milliseconds = 0;
        {
            const BusyThreads busy(busyThreadCount);
            milliseconds = indexMilliseconds(indexer, root.path(), loadedIndex);
        }
        loaded += milliseconds;
        state.SetIterationTime(milliseconds / 1e3);
        const auto numbers = [](const CaseDirectoryIndex &index) {
            QList<QStringList> result;
            for (const CaseCandidate &candidate : index.candidates)
                result.append(QStringList{candidate.path} + candidate.caseNumbers);
            return result;
        };
        sameResult = sameResult && numbers(quietIndex) == numbers(loadedIndex)
                     && quietIndex.ocrDocumentCount == loadedIndex.ocrDocumentCount;
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["folders"] = loadedIndex.scannedDirectoryCount;
    state.counters["pdfs_read"] = loadedIndex.scannedDocumentCount;
    state.counters["ocr"] = loadedIndex.ocrDocumentCount;
    state.counters["busy_threads"] = busyThreadCount;
    state.counters["quiet_ms"] = quiet / iterations;
    state.counters["same_result"] = sameResult ? 1 : 0;
    state.counters["ratio"] = loaded / quiet;
}
BENCHMARK(BM_IndexRealisticRootUnderLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
}
