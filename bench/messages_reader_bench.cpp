// Reading court messages from a Messages-shaped database of 100 000 rows, next to the sqlite3
// command-line tool running the same statement on the same file: the time, and how much resident
// memory one read adds against the tool's peak. The synchronisation reads a page at a time and drops
// each page before reading the next, as the tool streams; the read of every row at once is shown apart.

#include "intake/SQLiteMessagesDataSource.h"
#include "platform/core/DateFormats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <optional>

namespace {

constexpr qint64 messageCount = 100000;
constexpr qint64 firstDate = 700000000000000000; // nanoseconds, as the Messages database stores them
constexpr qint64 dateStep = 60000000000;         // one message a minute

// Runs the sqlite3 tool on the file with the given input; returns the wall time in milliseconds.
double runSqliteTool(const QString &path, const QByteArray &input, bool readOnly = true)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments;
    if (readOnly)
        arguments << QStringLiteral("-readonly");
    arguments << path;
    QElapsedTimer elapsed;
    elapsed.start();
    tool.start(QStringLiteral("sqlite3"), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(600000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", tool.readAllStandardError().constData());
        std::exit(1);
    }
    return double(elapsed.nsecsElapsed()) / 1e6;
}

// Nine in ten rows come from the court under three spellings of its number; the rest are another
// sender's or the user's own, which the reader must skip.
const QString &databasePath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString generated = folder.filePath(QStringLiteral("chat.db"));
        const QByteArray script
            = "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY, id TEXT);\n"
              "INSERT INTO handle VALUES (1, '12368'), (2, '+8612368'), (3, '123-68'), (4, '+8613800138000');\n"
              "CREATE TABLE message (ROWID INTEGER PRIMARY KEY, text TEXT, attributedBody BLOB, date INTEGER,\n"
              "                      handle_id INTEGER, is_from_me INTEGER);\n"
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + QByteArray::number(messageCount)
            + ")\n"
              "INSERT INTO message SELECT i,\n"
              "    '【某某市某某区人民法院】当事人您好，（2024）京0105民初' || i || '号案件的诉讼文书已送达，'\n"
              "        || '请点击链接查收：https://sfpt.example.cn/sfsddz/' || hex(randomblob(12)),\n"
              "    randomblob(600),\n"
              "    " + QByteArray::number(firstDate) + " + i * " + QByteArray::number(dateStep) + ",\n"
              "    CASE WHEN i % 10 = 0 THEN 4 ELSE 1 + i % 3 END,\n"
              "    CASE WHEN i % 10 = 5 THEN 1 ELSE 0 END\n"
              "FROM n;\n";
        runSqliteTool(generated, script, false);
        return generated;
    }();
    return path;
}

// The cursor sits halfway, at a court message, so half the court rows come after it.
MessagesReadCursor middleCursor(bool withDatabaseDate)
{
    constexpr qint64 middleRow = messageCount / 2 + 1;
    const qint64 date = firstDate + middleRow * dateStep;
    MessagesReadCursor cursor{.receivedAt = DateFormats::dateFromReferenceSeconds(double(date) / 1e9),
                              .messageID = middleRow};
    if (withDatabaseDate)
        cursor.databaseDate = date;
    return cursor;
}

// The same statement for the sqlite3 tool, with the cursor's parameters set as the reader binds them.
QByteArray toolInput(const std::optional<MessagesReadCursor> &after)
{
    QByteArray input;
    if (after && after->databaseDate) {
        input += ".parameter set ?1 " + QByteArray::number(*after->databaseDate) + "\n";
        input += ".parameter set ?2 " + QByteArray::number(after->messageID) + "\n";
    } else if (after) {
        const double seconds = DateFormats::secondsSinceReferenceDate(after->receivedAt);
        input += ".parameter set ?1 " + QByteArray::number(seconds, 'f', 3) + "\n";
        input += ".parameter set ?2 " + QByteArray::number(seconds - 1.0, 'f', 3) + "\n";
        input += ".parameter set ?3 " + QByteArray::number(after->messageID) + "\n";
    }
    return input + SQLiteMessagesDataSource::cursorStatement(after, std::nullopt) + ";\n";
}

// The best of three runs, so one slow process start does not stand for the tool.
double bestToolTime(const QByteArray &input)
{
    double best = runSqliteTool(databasePath(), input);
    for (int run = 0; run < 2; ++run)
        best = std::min(best, runSqliteTool(databasePath(), input));
    return best;
}

// A figure of this process's /proc status, in MiB.
double statusMebibytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// How far this process's resident memory rises above where it stands while the work runs: the
// kernel's peak is set back to the present first.
template<typename Work>
double peakGrowthMebibytes(Work work)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the peak resident size\n");
        std::exit(1);
    }
    reset.close();
    malloc_trim(0); // what earlier reads freed goes back, so it does not hide this one's growth
    const double before = statusMebibytes("VmRSS:");
    work();
    return statusMebibytes("VmHWM:") - before;
}

// The tool's peak resident size on the same statement, as GNU time reports it.
double toolPeakMebibytes(const QByteArray &input)
{
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("time"));
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(QStringLiteral("/usr/bin/time"),
               {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), report, QStringLiteral("sqlite3"),
                QStringLiteral("-readonly"), databasePath()});
    tool.write(input);
    tool.closeWriteChannel();
    QFile reported(report);
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0 || !reported.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "time sqlite3 failed: %s\n", tool.readAllStandardError().constData());
        std::exit(1);
    }
    return reported.readAll().trimmed().toDouble() / 1024.0;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

enum class Reading { pages, whole };

// Every court row after the cursor: page by page as the synchronisation reads them, each page freed
// before the next is read, or all at once. Returns how many rows were read.
qint64 readCourtRows(SQLiteMessagesDataSource &source, const std::optional<MessagesReadCursor> &after, Reading reading)
{
    if (reading == Reading::whole) {
        const QList<RawMessageRecord> records = QCoro::waitFor(source.fetchMessages(std::nullopt, after));
        benchmark::DoNotOptimize(records.constData());
        return records.size();
    }
    qint64 read = 0;
    QCoro::waitFor(source.fetchMessagePages(after, [&read](const MessagesPage &page) {
        benchmark::DoNotOptimize(page.records.constData());
        read += page.records.size();
        return true;
    }));
    return read;
}

// Each iteration reads once, freeing what it read, then runs the tool once on the same statement; the
// ratio sets the best of ours against the best of the tool's, so a first read that still grows the
// heap counts as little as a slow process start does for the tool. The first read is shown apart.
void readAfter(benchmark::State &state, const std::optional<MessagesReadCursor> &after, Reading reading)
{
    SQLiteMessagesDataSource source(QUrl::fromLocalFile(databasePath()));
    const QByteArray input = toolInput(after);
    qint64 read = 0;
    std::optional<double> firstMilliseconds;
    double oursBest = std::numeric_limits<double>::infinity();
    double toolBest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        read += readCourtRows(source, after, reading);
        const double ours = milliseconds(elapsed);
        state.SetIterationTime(ours / 1e3);
        firstMilliseconds = firstMilliseconds.value_or(ours);
        oursBest = std::min(oursBest, ours);
        toolBest = std::min(toolBest, runSqliteTool(databasePath(), input));
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["messages_per_second"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
    state.counters["messages_per_call"] = double(read) / iterations;
    state.counters["first_read_ms"] = firstMilliseconds.value_or(0);
    state.counters["best_read_ms"] = oursBest;
    state.counters["sqlite3_cli_ms"] = toolBest;
    state.counters["sqlite3_cli_start_ms"] = bestToolTime(QByteArrayLiteral("SELECT 1;\n"));
    // The tool on the same rows unsorted, as the paged read takes them: the synchronisation orders its tasks.
    const double toolUnordered = bestToolTime(QByteArray(input).replace("\nORDER BY m.date DESC, m.ROWID DESC", ""));
    state.counters["sqlite3_cli_unordered_ms"] = toolUnordered;
    state.counters["unordered_ratio"] = oursBest / toolUnordered;
    // Memory: one more read, freed as before, against the tool's peak on the same statement.
    state.counters["peak_growth_mib"] = peakGrowthMebibytes([&] { readCourtRows(source, after, reading); });
    state.counters["sqlite3_cli_peak_mib"] = toolPeakMebibytes(input);
    // Ours ÷ the tool on the same statement, measured in this run; the first read's apart.
    state.counters["ratio"] = oursBest / toolBest;
    state.counters["first_read_ratio"] = firstMilliseconds.value_or(0) / toolBest;
}

void BM_ReadAllCourtMessages(benchmark::State &state)
{
    readAfter(state, std::nullopt, Reading::pages);
}

void BM_ReadAllCourtMessagesAtOnce(benchmark::State &state)
{
    readAfter(state, std::nullopt, Reading::whole);
}

void BM_ReadAfterCursor(benchmark::State &state)
{
    readAfter(state, middleCursor(true), Reading::pages);
}

void BM_ReadAfterRebuiltCursor(benchmark::State &state)
{
    readAfter(state, middleCursor(false), Reading::pages);
}

void BM_ReadThousandByID(benchmark::State &state)
{
    SQLiteMessagesDataSource source(QUrl::fromLocalFile(databasePath()));
    QList<qint64> ids;
    for (qint64 id = 1; id <= messageCount; id += messageCount / 1000)
        ids.append(id);
    qint64 read = 0;
    for (auto _ : state) {
        const QList<RawMessageRecord> records = QCoro::waitFor(source.fetchMessages(ids));
        read += records.size();
        benchmark::DoNotOptimize(records.constData());
    }
    state.counters["messages_per_second"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReadAllCourtMessages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReadAfterCursor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReadAfterRebuiltCursor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReadThousandByID)->Unit(benchmark::kMillisecond)->UseRealTime();
// Last: the heap it leaves behind, large and scattered, would swell the memory the paged reads measure.
BENCHMARK(BM_ReadAllCourtMessagesAtOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
