// The local stores at 10 000 tasks: saving and loading the task file next to writing and reading the
// same bytes, and a checked audit append on a 100 000-line log next to a plain durable append of the
// same line. Each benchmark reports its reference's time and the ratio (ours ÷ reference) measured in
// the same run, so a busy machine moves both alike.

#include "model/JSONDeliveryTaskStore.h"
#include "model/JSONLAuditStore.h"
#include "store/DeliveryStore.h"
#include "platform/files/AppendingFile.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Each comparing benchmark times our store call, then the bare file work on the same data, and
// hands the first time to the library as the iteration time. Comparison adds up both and reports
// them as counters. The tasks, the audit log and the temporary folder are created once on first
// use and shared, while task files go to a subfolder per benchmark. The audit log is the exception
// to that separation: the append benchmark lengthens it, so it has to run after those that load
// it.
constexpr int taskCount = 10000;
constexpr int auditLineCount = 100000;

QDateTime utc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// The number fills the first 32 bits and the rest is fixed, so ids repeat from run to run. Callers
// keep ranges apart by offset: archive records start at 5 000 000 and audit events at 20 000 000.
// Documents use 0 to 99 992, a range that task ids share, so an id identifies something only
// within its own kind.
QUuid numberedID(quint32 number)
{
    return QUuid(number, 0x1234, 0x5678, 0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78);
}

// A finished delivery with what a real one holds: a long court message, three documents filed in a
// case folder, a recognised summons and its calendar record.
DeliveryTask realisticTask(int number)
{
    const QString caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(10000 + number);
    const QString folder = QStringLiteral("/home/user/案件/%1 张三诉某某有限公司合同纠纷").arg(caseNumber);
    // Chained arg calls fill the lowest remaining marker each time, so the order of the calls must
    // follow %1 to %4. The last value is computed in 64 unsigned bits, where overflow wraps.
    QString body = QStringLiteral("【北京市朝阳区人民法院】张三您好，%1 案件的诉讼文书已送达，请点击链接查收："
                                  "https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=%2&sdbh=%3&sdsin=%4 。")
                       .arg(caseNumber)
                       .arg(number * 7919)
                       .arg(number * 104729)
                       .arg(QString::number(quint64(number) * 0x9E3779B97F4A7C15ull, 16));
    body += QStringLiteral("如需帮助请拨打 12368 热线。本短信由系统自动发送，请勿回复。开庭时间、地点以传票为准，"
                           "逾期不到庭的，将依法缺席判决。请携带身份证明及证据材料原件按时到庭。");
    QList<DeliveryDocument> documents;
    const QStringList names{QStringLiteral("传票.pdf"), QStringLiteral("起诉状副本.pdf"), QStringLiteral("举证通知书.pdf")};
    for (int index = 0; index < names.size(); ++index) {
        // Ten ids are set aside per task and three used: task 7 has documents 70, 71 and 72.
        documents.append({.id = numberedID(quint32(number * 10 + index)),
                          .name = names.at(index),
                          .sha256 = QString::number(quint64(number + index) * 0x9E3779B97F4A7C15ull, 16).repeated(4),
                          .localPath = folder + QLatin1Char('/') + names.at(index)});
    }
    // The summons takes its id, name and path from the first document, so the summons PDF must
    // stay first in names. The calendar record below refers back to it through the same id.
    const CourtSummonsInformation summons{.id = documents.first().id,
                                          .documentName = documents.first().name,
                                          .sourcePDFPath = documents.first().localPath,
                                          .textSource = SummonsTextSource::embeddedText,
                                          .caseNumber = caseNumber,
                                          .cause = QStringLiteral("买卖合同纠纷"),
                                          .summonedPerson = QStringLiteral("张三"),
                                          .hearingPurpose = QStringLiteral("开庭审理"),
                                          .startAt = utc(1717462800 + number * 3600),
                                          .venue = QStringLiteral("第十三法庭"),
                                          .courtName = QStringLiteral("北京市朝阳区人民法院"),
                                          .judge = QStringLiteral("李四"),
                                          .clerk = QStringLiteral("王五"),
                                          .phone = QStringLiteral("010-85000000"),
                                          .courtAddress = QStringLiteral("北京市朝阳区朝阳公园南路1号")};
    return DeliveryTask{
        .id = numberedID(quint32(number)),
        .messageID = 100000 + number,
        .receivedAt = utc(1714979289 + number * 60),
        .sender = QStringLiteral("12368"),
        .courtName = QStringLiteral("北京市朝阳区人民法院"),
        .caseNumber = caseNumber,
        .partyNames = QStringList{QStringLiteral("张三"), QStringLiteral("某某有限公司")},
        .originalURL = QStringLiteral("https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/app/wssd/index?qdbh=%1").arg(number),
        .sourceMessageBody = body,
        .status = DeliveryTaskStatus::completed,
        .matchedCasePath = folder,
        .archiveDirectoryBookmarkData = QByteArray(160, char(number)),
        .matchBasis = CaseMatchBasis::caseNumberAndParty,
        .matchedPartyNames = QStringList{QStringLiteral("张三")},
        .documents = documents,
        .archiveSourceDocuments = documents,
        .filedDocuments = documents,
        .archiveDirectoryRecords = QList<CaseArchiveDirectoryRecord>{{.id = numberedID(quint32(number + 5000000)),
                                                                      .directoryPath = folder,
                                                                      .documents = documents,
                                                                      .filedAt = utc(1714980000 + number * 60),
                                                                      .operation = CaseArchiveOperation::initialArchive}},
        .auditNote = QStringLiteral("已归档 3 份文书至案件目录"),
        .archiveFailureRetryable = false,
        .archiveAuditComplete = true,
        .source = DeliveryTaskSource::messages,
        .summons = QList<CourtSummonsInformation>{summons},
        .hearingCalendarRecords = QList<HearingCalendarRecord>{{.summonsID = summons.id,
                                                                .documentName = summons.documentName,
                                                                .status = HearingCalendarWriteStatus::created,
                                                                .detail = QStringLiteral("已写入“开庭”日历"),
                                                                .eventIdentifier = QStringLiteral("event-%1").arg(number),
                                                                .calendarName = QStringLiteral("开庭"),
                                                                .calendarSource = QStringLiteral("iCloud"),
                                                                .processedAt = utc(1714990000 + number * 60)}},
    };
}

const QList<DeliveryTask> &tasks()
{
    // Generated on the first call and kept for the whole process, so the benchmarks work on
    // identical data and later calls cost next to nothing.
    static const QList<DeliveryTask> generated = [] {
        QList<DeliveryTask> result;
        for (int number = 0; number < taskCount; ++number)
            result.append(realisticTask(number));
        return result;
    }();
    return generated;
}

// Events go round the tasks by remainder, ten per task over 100 000 lines. Event 10 003 points at
// task 3 and repeats its id, its row id 100 003 and its case number 10003, so these must follow
// realisticTask's formulas. The event's own id uses the full number and stays distinct.
AuditEvent auditEvent(int number)
{
    return AuditEvent{.id = numberedID(quint32(number + 20000000)),
                      .occurredAt = utc(1714979289 + number),
                      .kind = AuditEventKind::documentArchived,
                      .outcome = AuditOutcome::succeeded,
                      .taskID = numberedID(quint32(number % taskCount)),
                      .messageRowID = 100000 + number % taskCount,
                      .caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(10000 + number % taskCount),
                      .documentName = QStringLiteral("传票.pdf"),
                      .archiveOperation = CaseArchiveOperation::initialArchive};
}

QTemporaryDir &folder()
{
    // Deleted with its contents when the static object is destroyed at normal exit.
    static QTemporaryDir temporary;
    return temporary;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Ours and the reference each iteration; the benchmark's time is ours.
struct Comparison {
    double ours = 0;
    double reference = 0;

    void report(benchmark::State &state, const char *referenceName) const
    {
        // At least one iteration is assumed so that a run that did none does not divide by zero;
        // the 1e-9 floor below does the same for an empty reference total.
        const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters[std::string(referenceName) + "_ms"] = reference / iterations;
        // A ratio of totals, so slow rounds weigh more: ours 30 and 50 against 10 and 30 gives 80
        // / 40 = 2, whereas averaging the two ratios would give about 2.3.
        state.counters["ratio"] = ours / std::max(reference, 1e-9);
    }
};

void BM_SaveTaskFile(benchmark::State &state)
{
    const QString path = folder().filePath(QStringLiteral("save/delivery-tasks-v1.json"));
    JSONDeliveryTaskStore store(path);
    // This untimed save generates the tasks and puts a file in place, so the timed saves replace
    // an existing one.
    QCoro::waitFor(store.save(tasks()));
    // Encoded once outside the loop: the reference pays for writing alone, while our time includes
    // encoding, and the ratio shows that difference.
    const QByteArray bytes = DeliveryTask::encodeList(tasks());
    Comparison comparison;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(store.save(tasks()));
        const double ours = milliseconds(timer);
        timer.restart();
        SafeFiles::writeAtomically(folder().filePath(QStringLiteral("save/copy.json")), bytes, QStringLiteral(".copy.tmp"));
        comparison.reference += milliseconds(timer);
        comparison.ours += ours;
        // The library expects seconds, hence the division. It sees our time alone; the reference
        // reaches the output through the counters.
        state.SetIterationTime(ours / 1e3);
    }
    state.counters["file_mb"] = double(bytes.size()) / 1e6;
    comparison.report(state, "durable_write_same_bytes");
}

// The encoding alone, without the write: what a save costs before the disk.
void BM_EncodeTaskList(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DeliveryTask::encodeList(tasks()));
}

// The decoding alone, without the read.
void BM_DecodeTaskList(benchmark::State &state)
{
    const QByteArray bytes = DeliveryTask::encodeList(tasks());
    for (auto _ : state)
        benchmark::DoNotOptimize(DeliveryTask::decodeList(bytes));
}

void BM_LoadTaskFile(benchmark::State &state)
{
    const QString path = folder().filePath(QStringLiteral("load/delivery-tasks-v1.json"));
    JSONDeliveryTaskStore store(path);
    // Writes the file that both sides then read.
    QCoro::waitFor(store.save(tasks()));
    Comparison comparison;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<DeliveryTask> loaded = QCoro::waitFor(store.loadTasks());
        const double ours = milliseconds(timer);
        // A short or empty load would look like a fast one, so a wrong count ends the process
        // before a time is reported. The check comes after our time was taken and costs it
        // nothing. The loaded list lives until the end of the iteration, so freeing it is not
        // timed either.
        if (loaded.size() != taskCount) {
            std::fprintf(stderr, "loaded %lld tasks\n", qlonglong(loaded.size()));
            std::exit(1);
        }
        timer.restart();
        benchmark::DoNotOptimize(SafeFiles::readFile(path));
        comparison.reference += milliseconds(timer);
        comparison.ours += ours;
        state.SetIterationTime(ours / 1e3);
    }
    comparison.report(state, "read_same_bytes");
}

const QString &auditLogPath()
{
    // The log is assembled in memory and written once, during the first call. Callers ask for the
    // path before their timed loops, which keeps this work out of the measurements.
    static const QString path = [] {
        const QString generated = folder().filePath(QStringLiteral("audit/audit-events-v1.jsonl"));
        QByteArray log;
        for (int number = 0; number < auditLineCount; ++number)
            log += auditEvent(number).encodeLine() + '\n';
        SafeFiles::createPrivateDirectory(folder().filePath(QStringLiteral("audit")));
        SafeFiles::writeAtomically(generated, log, QStringLiteral(".audit.tmp"));
        return generated;
    }();
    return path;
}

void BM_LoadAuditLog(benchmark::State &state)
{
    JSONLAuditStore store(auditLogPath());
    Comparison comparison;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<AuditEvent> events = QCoro::waitFor(store.loadEvents());
        const double ours = milliseconds(timer);
        benchmark::DoNotOptimize(events.size());
        timer.restart();
        benchmark::DoNotOptimize(SafeFiles::readFile(auditLogPath()));
        comparison.reference += milliseconds(timer);
        comparison.ours += ours;
        state.SetIterationTime(ours / 1e3);
    }
    comparison.report(state, "read_same_bytes");
}

void BM_AppendIfAbsentToLongLog(benchmark::State &state)
{
    JSONLAuditStore store(auditLogPath());
    // The first call reads the log; the back-fill's later calls are what this measures.
    QCoro::waitFor(store.appendIfAbsent(auditEvent(auditLineCount)));
    const QString copyPath = folder().filePath(QStringLiteral("audit/copy.jsonl"));
    // The reference file starts empty and grows by one line per round, unlike our long log.
    SafeFiles::writeAtomically(copyPath, {}, QStringLiteral(".copy.tmp"));
    Comparison comparison;
    int number = auditLineCount + 1;
    for (auto _ : state) {
        // The number goes up with each round, so the id is new and the line really is appended.
        // Repeating a number would measure the path where the event is already present.
        const AuditEvent event = auditEvent(number++);
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(store.appendIfAbsent(event));
        const double ours = milliseconds(timer);
        timer.restart();
        const FileDescriptor file = AppendingFile::open(copyPath);
        // The line is encoded inside the timed span because our call receives an unencoded event
        // as well.
        PosixFiles::writeAll(file.get(), event.encodeLine() + '\n');
        PosixFiles::synchronize(file.get());
        comparison.reference += milliseconds(timer);
        comparison.ours += ours;
        state.SetIterationTime(ours / 1e3);
    }
    comparison.report(state, "durable_append_same_line");
}

// Kilobytes of one line of /proc/self/status ("VmRSS", "VmHWM").
double statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For "VmRSS:" and a line such as "VmRSS:", tab, "1234 kB", the extra one skips the tab,
        // trimming removes the padding and the first word gives 1234. An unreadable file or an
        // absent field gives 0.
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

// What start-up reads before the store is loaded: the task file, then the audit log. The peak memory
// the loading adds is measured by resetting the process's high-water mark first.
void BM_StartupLoad(benchmark::State &state)
{
    const QString path = folder().filePath(QStringLiteral("startup/delivery-tasks-v1.json"));
    JSONDeliveryTaskStore taskStore(path);
    QCoro::waitFor(taskStore.save(tasks()));
    JSONLAuditStore auditStore(auditLogPath());
    Comparison comparison;
    double addedPeakMegabytes = 0;
    for (auto _ : state) {
        // If this file cannot be opened, the mark keeps its earlier peak and the counter may
        // include memory used before the load.
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        // Closing flushes QFile's buffer, so the reset takes effect before the memory figures are
        // read.
        reset.close();
        const double before = statusKilobytes("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        {
            const QList<DeliveryTask> loaded = QCoro::waitFor(taskStore.loadTasks());
            const QList<AuditEvent> events = QCoro::waitFor(auditStore.loadEvents());
            benchmark::DoNotOptimize(loaded.size() + events.size());
            // Read while both lists are still alive. Kilobytes over 1024 give MiB: 200 000 before
            // and a peak of 302 400 report 100. The largest round is kept.
            addedPeakMegabytes = std::max(addedPeakMegabytes, (statusKilobytes("VmHWM:") - before) / 1024);
        }
        // Taken after the block has ended, so our time includes freeing both lists and reading the
        // status file.
        const double ours = milliseconds(timer);
        timer.restart();
        benchmark::DoNotOptimize(SafeFiles::readFile(path));
        benchmark::DoNotOptimize(SafeFiles::readFile(auditLogPath()));
        comparison.reference += milliseconds(timer);
        comparison.ours += ours;
        state.SetIterationTime(ours / 1e3);
    }
    state.counters["added_peak_mib"] = addedPeakMegabytes;
    comparison.report(state, "read_same_bytes");
}

// The task store counting its writes, for the store's saves below.
class CountingTaskStore final : public DeliveryTaskPersisting
{
public:
    explicit CountingTaskStore(QString path) : m_store(std::move(path)) {}
    QCoro::Task<QList<DeliveryTask>> loadTasks() override { return m_store.loadTasks(); }
    QCoro::Task<> save(QList<DeliveryTask> tasks) override
    {
        // Counts calls as they arrive, before the write finishes. The method is not a coroutine
        // itself; it hands back the inner store's task, which needs this object to stay alive
        // until it completes.
        ++writes;
        return m_store.save(std::move(tasks));
    }
    int writes = 0;

private:
    JSONDeliveryTaskStore m_store;
};

// A store over 10 000 tasks whose task file is written through a counting store.
struct SavingStore {
    explicit SavingStore(const QString &name)
        : taskStore(std::make_shared<CountingTaskStore>(folder().filePath(name + QStringLiteral("/delivery-tasks-v1.json"))))
        , store(tasks(), AppSafetySettings{},
                DeliveryStoreServices{.auditStore = std::make_shared<JSONLAuditStore>(folder().filePath(name + QStringLiteral("/audit.jsonl"))),
                                      .taskStore = taskStore},
                true)
    {
    }
    // Must stay declared before store, whose initialiser copies this pointer; members are
    // initialised in declaration order. Keeping a share here lets a benchmark read the count while
    // the delivery store uses the same object.
    std::shared_ptr<CountingTaskStore> taskStore;
    DeliveryStore store;
};

// Calls persistTasks the given number of times before awaiting any result, which is what makes the
// saves overlap; awaiting inside the first loop would run them one after another. The final
// drained() is awaited so that the timing covers work the store still has pending. The store must
// outlive the returned task, which holds a reference to it.
QCoro::Task<> persistAll(DeliveryStore &store, int saves)
{
    std::vector<QCoro::Task<>> started;
    for (int save = 0; save < saves; ++save)
        started.push_back(store.persistTasks());
    for (QCoro::Task<> &save : started)
        co_await save;
    co_await store.drained();
}

// One change saved by the store (one durable write of the whole file) next to a durable write of the
// same bytes.
void BM_StoreSavesOneChange(benchmark::State &state)
{
    SavingStore saving(QStringLiteral("single"));
    const QByteArray bytes = DeliveryTask::encodeList(tasks());
    Comparison comparison;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // waitFor blocks until the save and the draining are done, so our time covers the complete
        // write and none of it runs into the reference.
        QCoro::waitFor(persistAll(saving.store, 1));
        const double ours = milliseconds(timer);
        timer.restart();
        SafeFiles::writeAtomically(folder().filePath(QStringLiteral("single/copy.json")), bytes, QStringLiteral(".copy.tmp"));
        comparison.reference += milliseconds(timer);
        comparison.ours += ours;
        state.SetIterationTime(ours / 1e3);
    }
    comparison.report(state, "durable_write_same_bytes");
}

// Eight saves asked for in one turn: the first writes at once, the seven that arrive while it writes
// share one more write. The reference writes the same bytes durably once per save asked for.
void BM_StoreSavesEightOverlappingChanges(benchmark::State &state)
{
    constexpr int saves = 8;
    SavingStore saving(QStringLiteral("overlapping"));
    const QByteArray bytes = DeliveryTask::encodeList(tasks());
    Comparison comparison;
    int writes = 0;
    for (auto _ : state) {
        // The counter runs on across iterations, so the difference gives this round's writes. The
        // value reported at the end is that of the last round.
        const int before = saving.taskStore->writes;
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(persistAll(saving.store, saves));
        const double ours = milliseconds(timer);
        writes = saving.taskStore->writes - before;
        timer.restart();
        // Two writes of ours against these eight would put the ratio near 0.25, plus what encoding
        // and scheduling add. Without sharing it would be at least about 1, and the writes counter
        // would show 8.
        for (int save = 0; save < saves; ++save)
            SafeFiles::writeAtomically(folder().filePath(QStringLiteral("overlapping/copy.json")), bytes,
                                       QStringLiteral(".copy.tmp"));
        comparison.reference += milliseconds(timer);
        comparison.ours += ours;
        state.SetIterationTime(ours / 1e3);
    }
    state.counters["writes"] = writes;
    comparison.report(state, "one_durable_write_per_save");
}

// UseManualTime makes the library use the values given to SetIterationTime. The fixed count
// matters because the reference work is invisible to the library, which would otherwise choose a
// number of rounds from our time alone.
BENCHMARK(BM_SaveTaskFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
// Encoding and decoding have no reference and set no iteration time, so they use the wall clock.
BENCHMARK(BM_EncodeTaskList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DecodeTaskList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadTaskFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LoadAuditLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StartupLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_StoreSavesOneChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StoreSavesEightOverlappingChanges)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// Registered last because its 21 appended lines stay in the log that the two loading benchmarks
// above read; benchmarks run in registration order by default.
BENCHMARK(BM_AppendIfAbsentToLongLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
