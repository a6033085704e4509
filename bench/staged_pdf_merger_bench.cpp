// Merging a task's 20 staged PDFs (four pages of text each; every fifth opens with a scanned page) into one, next
// to the qpdf command-line tool merging the same files in the same run. The merger also checks every
// source's digest and page count, and reads its output back to verify it; the ratio is ours ÷ the tool.

#include "documents/NativeStagedPDFMerger.h"
#include "platform/core/DateFormats.h"

#include "common/StagedDocument.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int documentCount = 20;
constexpr int pagesPerDocument = 4;

// Noise does not compress: the image stands for a scanned page.
QImage scannedPage(quint64 &state)
{
    // Each pixel advances a xorshift generator by one step. The caller's state is updated in
    // place, so successive scans differ; it must not start at zero, because these shifts and XORs
    // would then give zero for ever.
    QImage image(480, 640, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The low 24 bits become the colour and the top byte is set to 0xff, the opaque value
            // Format_RGB32 expects.
            line[x] = 0xff000000u | quint32(state & 0xffffff);
        }
    }
    return image;
}

QByteArray documentBytes(int index, quint64 &state)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter before the writer, which completes the PDF in the
        // buffer; returning the bytes from inside it would hand back an unfinished file.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("bench"));
        QPainter painter(&writer);
        for (int page = 0; page < pagesPerDocument; ++page) {
            // The writer already starts on a page, so a new one is added only between pages: three
            // calls give four pages, the count the benchmark checks later.
            if (page > 0)
                writer.newPage();
            if (page == 0 && index % 5 == 0)
                painter.drawImage(QRect(0, 0, 4800, 6400), scannedPage(state));
            for (int line = 0; line < 40; ++line)
                painter.drawText(400, 600 + line * 240,
                                 QStringLiteral("（2024）京0105民初%1号 第%2页 第%3行 当事人您好，本院已依法送达诉讼文书。")
                                     .arg(index)
                                     .arg(page + 1)
                                     .arg(line + 1));
        }
    }
    return bytes;
}

const BenchStaging &staging()
{
    // Built once, on the first call, and kept until the process ends. The fixed seed gives the
    // same noise in every run.
    static BenchStaging generated = [] {
        BenchStaging result;
        QDir().mkpath(result.taskFolder());
        quint64 state = 88172645463325252ull;
        for (int index = 0; index < documentCount; ++index) {
            const QByteArray bytes = documentBytes(index, state);
            const QString name = QStringLiteral("文书-%1.pdf").arg(index, 2, 10, QLatin1Char('0'));
            result.documents.append(writeStagedDocument(result.taskFolder(), name, bytes));
        }
        return result;
    }();
    return generated;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The reference: qpdf's own page merge of the same files into a new file.
double qpdfMergeMilliseconds(const BenchStaging &staged, const QString &output)
{
    // --empty starts from no input document, and each path between --pages and -- contributes all
    // its pages, in list order.
    QStringList arguments{QStringLiteral("--remove-unreferenced-resources=no"), QStringLiteral("--empty"),
                          QStringLiteral("--pages")};
    // The path is dereferenced without a test, so every staged document must have one.
    for (const DeliveryDocument &document : staged.documents)
        arguments.append(*document.localPath);
    arguments << QStringLiteral("--") << output;
    QProcess tool;
    QElapsedTimer elapsed;
    elapsed.start();
    tool.start(QStringLiteral("qpdf"), arguments);
    // Any non-zero exit code ends the whole benchmark, including the 3 that qpdf returns for
    // warnings.
    if (!tool.waitForFinished(600000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::fprintf(stderr, "qpdf failed: %s\n", tool.readAllStandardError().constData());
        std::exit(1);
    }
    // Read before the output is deleted, so the time covers process start and merge but not the
    // clean-up.
    const double result = milliseconds(elapsed);
    QFile::remove(output);
    return result;
}

void BM_MergeTwentyStagedPDFs(benchmark::State &state)
{
    const BenchStaging &staged = staging();
    qint64 totalBytes = 0;
    for (const DeliveryDocument &document : staged.documents)
        totalBytes += QFileInfo(*document.localPath).size();
    double ours = 0;
    double reference = 0;
    qint64 outputBytes = 0;
    for (auto _ : state) {
        // A merger of its own each time, and no earlier output: nothing is reused.
        NativeStagedPDFMerger merger(staged.stagingRoot());
        QElapsedTimer elapsed;
        elapsed.start();
        const StagedPDFMergeResult result = QCoro::waitFor(
            merger.mergeStagedPDFs(staged.taskID, staged.documents, QDateTime::currentDateTimeUtc(), DateFormats::shanghai()));
        const double mergeMilliseconds = milliseconds(elapsed);
        // The merge must give 20 * 4 = 80 pages and must be fresh; a reused output would time a
        // lookup instead of a merge.
        if (result.pageCount != documentCount * pagesPerDocument || result.reusedExistingOutput) {
            std::fprintf(stderr, "the merge gave %d pages\n", result.pageCount);
            std::exit(1);
        }
        // The size has to be read before the file is removed on the next line.
        outputBytes = QFileInfo(result.outputPath).size();
        QFile::remove(result.outputPath);
        reference += qpdfMergeMilliseconds(staged, staged.folder.filePath(QStringLiteral("qpdf-merged.pdf")));
        ours += mergeMilliseconds;
        // Google Benchmark takes manual time in seconds, so 250 ms is passed as 0.25.
        state.SetIterationTime(mergeMilliseconds / 1e3);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // Throughput counts the source bytes, not the size of the merged file.
    state.SetBytesProcessed(state.iterations() * totalBytes);
    state.counters["source_bytes"] = double(totalBytes);
    state.counters["output_bytes"] = double(outputBytes);
    state.counters["qpdf_cli_ms"] = reference / iterations;
    // Both sums cover the same iterations, so their quotient equals that of the means: 3000 ms
    // against 2000 ms gives 1.5, and a value above 1 means the merger took longer than qpdf.
    state.counters["ratio"] = ours / reference;
}

// Manual timing keeps the qpdf run and the file removals out of the reported time.
BENCHMARK(BM_MergeTwentyStagedPDFs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace
