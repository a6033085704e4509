// Archiving 1 000 staged PDFs (1 GiB in all) into an empty case folder, next to `cp` of the same files
// followed by `sha256sum` of the copies. The archiver reads every file five times (validation digest,
// re-check, copy, read-back of the temporary copy, digest after the move) and synchronises each copy
// and the folder, so it is expected to be several times slower than the plain copy.

#include "archive/CaseDocumentArchiver.h"
#include "platform/core/DateFormats.h"
#include "platform/files/Sha256.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int documentCount = 1000;
constexpr qint64 documentBytes = 1 << 20;

struct Staging {
    QTemporaryDir folder;
    QUuid taskID = QUuid::createUuid();
    QList<DeliveryDocument> documents;

    QString stagingRoot() const { return folder.filePath(QStringLiteral("DownloadStaging")); }
    QString taskFolder() const { return stagingRoot() + QLatin1Char('/') + taskID.toString(QUuid::WithoutBraces).toLower(); }
    QString caseRoot() const { return folder.filePath(QStringLiteral("Cases")); }
};

// Generated once: PDF-headed files of pseudo-random bytes, so nothing compresses or deduplicates.
const Staging &staging()
{
    static Staging generated = [] {
        Staging result;
        QDir().mkpath(result.taskFolder());
        QDir().mkpath(result.caseRoot());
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
            const QString path = result.taskFolder() + QLatin1Char('/') + name;
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
            result.documents.append({.id = QUuid::createUuid(),
                                     .name = name,
                                     .sha256 = Sha256::hex(Sha256::ofBytes(bytes)),
                                     .localPath = path});
        }
        return result;
    }();
    return generated;
}

QString freshCaseFolder(int run)
{
    const QString folder = staging().caseRoot() + QStringLiteral("/case-%1").arg(run);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void BM_ArchiveThousandPDFs(benchmark::State &state)
{
    const Staging &staged = staging();
    const CaseDocumentArchiver archiver(staged.stagingRoot());
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = freshCaseFolder(run++);
        state.ResumeTiming();
        const CaseArchiveRunResult result =
            archiver.archiveBlocking(staged.taskID, staged.documents, staged.caseRoot(), target,
                                     QDateTime::currentDateTimeUtc(), DateFormats::shanghai());
        benchmark::DoNotOptimize(result.filedDocuments.size());
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * documentCount * documentBytes);
}

void BM_CopyThenSha256sum(benchmark::State &state)
{
    const Staging &staged = staging();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = freshCaseFolder(run++);
        state.ResumeTiming();
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("cp -- \"$1\"/*.pdf \"$2\"/ && sha256sum -- \"$2\"/*.pdf"),
                     QStringLiteral("sh"), staged.taskFolder(), target});
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0) {
            std::fprintf(stderr, "cp/sha256sum failed: %s\n", shell.readAllStandardError().constData());
            std::exit(1);
        }
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * documentCount * documentBytes);
}

BENCHMARK(BM_ArchiveThousandPDFs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CopyThenSha256sum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}

BENCHMARK_MAIN();
