// Archiving 200 staged PDFs (200 MiB in all) into an empty case folder, next to a verified durable copy
// of the same files in the same run: each source hashed while it is copied, the copy synchronised with
// its folder and read back once for its digest. The archiver hashes each source once while validating
// it and each copy once after the move; a source whose stamp has not changed since then is copied
// without another digest. The ratio is ours ÷ that reference.

#include "archive/CaseDocumentArchiver.h"
#include "platform/core/DateFormats.h"
#include "platform/files/ExclusiveFile.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/Sha256.h"

#include "common/StagedDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int documentCount = 200;
constexpr qint64 documentBytes = 1 << 20;

// Generated once: PDF-headed files of pseudo-random bytes, so nothing compresses or deduplicates.
QString caseRoot(const BenchStaging &staging)
{
    return staging.folder.filePath(QStringLiteral("Cases"));
}

const BenchStaging &staging()
{
    static BenchStaging generated = [] {
        BenchStaging result;
        QDir().mkpath(result.taskFolder());
        QDir().mkpath(caseRoot(result));
        QByteArray bytes(documentBytes, Qt::Uninitialized);
        quint64 state = 88172645463325252ull;
        for (int index = 0; index < documentCount; ++index) {
            auto *words = reinterpret_cast<quint64 *>(bytes.data());
            for (qint64 word = 0; word < documentBytes / 8; ++word) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                words[word] = state;
            }
            bytes.replace(0, 9, "%PDF-1.7\n");
            const QString name = QStringLiteral("文书-%1.pdf").arg(index, 4, 10, QLatin1Char('0'));
            result.documents.append(writeStagedDocument(result.taskFolder(), name, bytes));
        }
        return result;
    }();
    return generated;
}

QString freshCaseFolder(int run)
{
    const QString folder = caseRoot(staging()) + QStringLiteral("/case-%1").arg(run);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// The reference: what any careful copy does, with nothing of the archiver's own checks.
double verifiedDurableCopyMilliseconds(const BenchStaging &staged, const QString &target)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const FileDescriptor folder = PosixFiles::openDirectory(target);
    for (const DeliveryDocument &document : staged.documents) {
        const FileDescriptor source = PosixFiles::openForReading(*document.localPath);
        const FileDescriptor copy = ExclusiveFile::createForReadWrite(document.name, folder.get(), 0600);
        const QByteArray sourceDigest = Sha256::ofCopy(source.get(), copy.get());
        PosixFiles::synchronize(copy.get());
        if (Sha256::ofDescriptor(copy.get()) != sourceDigest) {
            std::fprintf(stderr, "the reference copy of %s differs\n", qPrintable(document.name));
            std::exit(1);
        }
    }
    PosixFiles::synchronize(folder.get());
    return double(elapsed.nsecsElapsed()) / 1e6;
}

void BM_ArchiveStagedPDFs(benchmark::State &state)
{
    const BenchStaging &staged = staging();
    const CaseDocumentArchiver archiver(staged.stagingRoot());
    int run = 0;
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        const QString target = freshCaseFolder(run++);
        QElapsedTimer elapsed;
        elapsed.start();
        const CaseArchiveRunResult result =
            archiver.archiveBlocking(staged.taskID, staged.documents, caseRoot(staged), target,
                                     QDateTime::currentDateTimeUtc(), DateFormats::shanghai());
        const double milliseconds = double(elapsed.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(result.filedDocuments.size());
        QDir(target).removeRecursively();
        const QString referenceTarget = freshCaseFolder(run++);
        reference += verifiedDurableCopyMilliseconds(staged, referenceTarget);
        QDir(referenceTarget).removeRecursively();
        ours += milliseconds;
        state.SetIterationTime(milliseconds / 1e3);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.SetBytesProcessed(state.iterations() * documentCount * documentBytes);
    state.counters["verified_durable_copy_ms"] = reference / iterations;
    state.counters["ratio"] = ours / reference;
}

BENCHMARK(BM_ArchiveStagedPDFs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
}
BENCHMARK_MAIN();
