#include "CalendarWriteHold.h"
#include "CaseFolderCopyHold.h"
#include "FileOpenHold.h"
#include "LaunchedProgram.h"
#include "SeededHome.h"

#include "common/CourtDeliverySite.h"
#include "common/RadicaleServer.h"
#include "common/TestSupport.h"
#include "model/JSONLAuditStore.h"
#include "model/JSONMessagesSyncCursorStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr int launchTimeout = 180000;

// Where the first launch is killed, and what becomes of a calendar write held at that moment.
enum class Cut { heldCalendarWriteLost, heldCalendarWriteReachesServer, secondDocumentCopy };

struct KillCase {
    const char *name;
    Cut cut;
};

void PrintTo(const KillCase &killCase, std::ostream *stream)
{
    *stream << killCase.name;
}

// The document names of the log's events of this kind.
QStringList loggedDocuments(const SeededHome &home, AuditEventKind kind)
{
    QStringList names;
    for (const AuditEvent &event : JSONLAuditStore::decodeLog(readTestFile(home.auditLog()))) {
        if (event.kind == kind && event.documentName)
            names.append(*event.documentName);
    }
    names.sort();
    return names;
}

// A filed document as filesBelow() lists it under the case root.
QString filedEntry(const SeededHome &home, const QString &folder, const CourtSiteDocument &document)
{
    return QDir(home.caseRoot()).relativeFilePath(folder) + QLatin1Char('/') + document.title + QLatin1Char(' ')
           + sha256Hex(document.bytes);
}

// The tasks of the task file, one array, as stored.
QJsonArray storedTasks(const SeededHome &home)
{
    return QJsonDocument::fromJson(readTestFile(home.taskFile())).array();
}

// Every text of a JSON value, nested ones included.
void collectTexts(const QJsonValue &value, QStringList &texts)
{
    if (value.isString())
        texts.append(value.toString());
    else if (value.isArray())
        for (const QJsonValue &item : value.toArray())
            collectTexts(item, texts);
    else if (value.isObject())
        for (const QJsonValue &item : value.toObject())
            collectTexts(item, texts);
}

// A seeded home whose calendar server sits behind a relay that can hold a write.
class SeededHomeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!RadicaleServer::isInstalled())
            GTEST_SKIP() << "radicale is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(folder.isValid());
        const QString failure = calendarServer.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        hold = std::make_unique<CalendarWriteHold>(quint16(QUrl(calendarServer.baseURL()).port()));
        ASSERT_TRUE(hold->isListening());
        LaunchedProgram seeding(home, {QStringLiteral("seed"), hold->baseURL(), calendarServer.userName()});
        ASSERT_TRUE(seeding.waitForEnd(60000));
        ASSERT_TRUE(seeding.exitedWithSuccess()) << seeding.report();
    }

    QStringList arguments(const QString &action) const { return {action, calendarServer.password()}; }
    QStringList runArguments() const { return arguments(QStringLiteral("run")); }

    // The hearing is in the calendar once, at the summons' time.
    void expectTheHearingOnce() const
    {
        const QList<QByteArray> events = calendarEvents();
        ASSERT_EQ(events.size(), 1) << readTestFile(home.auditLog()).toStdString();
        EXPECT_TRUE(events.first().contains(
            "DTSTART:" + home.hearingStart().toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1()))
            << events.first().toStdString();
    }

    QList<QByteArray> calendarEvents() const
    {
        QList<QByteArray> events;
        for (const QString &collection : calendarServer.collections())
            events.append(calendarServer.storedEvents(collection));
        return events;
    }

    QTemporaryDir folder;
    SeededHome home{folder.path() + QStringLiteral("/home")};
    RadicaleServer calendarServer;
    std::unique_ptr<CalendarWriteHold> hold;
};

class InterruptedRunTest : public SeededHomeTest, public testing::WithParamInterface<KillCase>
{
};

// The program is killed at the cut, started again and run to its end: the end state is the one a run
// never killed leaves.
TEST_P(InterruptedRunTest, RunAfterTheKillFinishesWhatTheKilledRunLeft)
{
    const KillCase killCase = GetParam();
    {
        std::unique_ptr<CaseFolderCopyHold> copyHold;
        if (killCase.cut == Cut::secondDocumentCopy) {
            copyHold = std::make_unique<CaseFolderCopyHold>(home.firstCaseFolder());
            if (!copyHold->unavailableReason().isEmpty())
                GTEST_SKIP() << copyHold->unavailableReason().toStdString();
        } else {
            hold->armForNextWrite();
        }
        LaunchedProgram killed(home, runArguments());
        const bool atCut = QTest::qWaitFor(
            [&] { return !killed.isRunning() || (copyHold ? copyHold->isHolding() : hold->isHolding()); }, launchTimeout);
        ASSERT_TRUE(atCut && killed.isRunning()) << killed.report();
        if (copyHold) {
            // One document is filed, the next one's copy has begun, the last is still to come.
            EXPECT_EQ(QDir(home.firstCaseFolder()).entryList(QDir::Files).size(), 1);
        }
        killed.killGroup();
        if (copyHold)
            copyHold->release();
        if (killCase.cut == Cut::heldCalendarWriteReachesServer) {
            hold->deliverHeld();
            ASSERT_TRUE(QTest::qWaitFor([&] { return hold->deliveryAnswered(); }, 30000));
            ASSERT_EQ(calendarEvents().size(), 1);
        } else {
            hold->dropHeld();
        }
    }

    LaunchedProgram again(home, runArguments());
    ASSERT_TRUE(again.waitForEnd(launchTimeout)) << again.report();
    ASSERT_TRUE(again.endedCleanly()) << again.report();

    expectTheHearingOnce();
    if (HasFatalFailure())
        return;

    // Every document is filed once under its own name, with the court's bytes, and logged as stored;
    // no temporary is left.
    QStringList expected;
    QStringList documentNames;
    const QMap<QString, QList<CourtSiteDocument>> deliveries = home.courtDeliveries();
    const QMap<QString, QString> folders{{SeededHome::firstDelivery, home.firstCaseFolder()},
                                         {SeededHome::secondDelivery, home.secondCaseFolder()}};
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder)
        for (const CourtSiteDocument &document : deliveries.value(folder.key())) {
            expected.append(filedEntry(home, folder.value(), document));
            documentNames.append(document.title);
        }
    expected.sort();
    documentNames.sort();
    EXPECT_EQ(filesBelow(home.caseRoot()), expected);
    QStringList downloaded = loggedDocuments(home, AuditEventKind::documentDownloaded);
    downloaded.removeDuplicates();
    EXPECT_EQ(downloaded, documentNames);

    // Both tasks are done and none says that work is under way.
    const QJsonArray tasks = storedTasks(home);
    ASSERT_EQ(tasks.size(), 2) << readTestFile(home.taskFile()).toStdString();
    for (const QJsonValue &task : tasks) {
        EXPECT_EQ(task.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("completed"))
            << QJsonDocument(task.toObject()).toJson().toStdString();
        QStringList texts;
        collectTexts(task, texts);
        EXPECT_TRUE(texts.filter(QStringLiteral("正在")).isEmpty()) << texts.filter(QStringLiteral("正在")).join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, InterruptedRunTest,
    testing::Values(KillCase{"hearing_write_held_and_lost", Cut::heldCalendarWriteLost},
                    KillCase{"hearing_write_held_and_reaching_the_server", Cut::heldCalendarWriteReachesServer},
                    KillCase{"second_document_copy_held", Cut::secondDocumentCopy}),
    [](const testing::TestParamInfo<KillCase> &info) { return std::string(info.param.name); });

// How the launch whose sync has saved its new tasks and cursor ends, and at which open of the audit log
// after that save it is held then.
enum class End { kill, quit };

struct ImportAuditCase {
    const char *name;
    End end;
    int auditOpensLetThrough;
};

void PrintTo(const ImportAuditCase &endCase, std::ostream *stream)
{
    *stream << endCase.name;
}

class InterruptedImportAuditTest : public SeededHomeTest, public testing::WithParamInterface<ImportAuditCase>
{
};

// The launch's sync has saved both new tasks and its cursor, and is held at an open of the audit log while
// it ends; the next launch imports nothing new. After it has run to its end, the log holds each task's
// import line once, before the line of the sync that imported them, as a run never ended there writes them.
TEST_P(InterruptedImportAuditTest, NextStartAndRunLeaveEveryImportLineOnce)
{
    const ImportAuditCase endCase = GetParam();
    ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
    ASSERT_TRUE(QFile::setPermissions(home.dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    {
        FileOpenHold cursorHold(home.dataFolder(), JSONMessagesSyncCursorStore::temporaryName());
        if (!cursorHold.unavailableReason().isEmpty())
            GTEST_SKIP() << cursorHold.unavailableReason().toStdString();
        LaunchedProgram ended(home, runArguments());
        const bool atCursor = QTest::qWaitFor([&] { return !ended.isRunning() || cursorHold.isHolding(); }, launchTimeout);
        ASSERT_TRUE(atCursor && ended.isRunning()) << ended.report();
        FileOpenHold auditHold(home.dataFolder(), JSONLAuditStore::fileName(), endCase.auditOpensLetThrough);
        cursorHold.release();
        const bool atAudit = QTest::qWaitFor([&] { return !ended.isRunning() || auditHold.isHolding(); }, launchTimeout);
        ASSERT_TRUE(atAudit && ended.isRunning()) << ended.report();
        if (endCase.end == End::kill) {
            ended.killGroup();
        } else {
            // The quit's bound ends the copy while its audit append is still held.
            ended.terminate();
            ASSERT_TRUE(ended.waitForEnd(launchTimeout)) << ended.report();
            ASSERT_TRUE(ended.exitedWithSuccess()) << ended.report();
        }
        auditHold.release();
    }
    const QJsonArray imported = storedTasks(home);
    ASSERT_EQ(imported.size(), 2) << readTestFile(home.taskFile()).toStdString();

    LaunchedProgram again(home, runArguments());
    ASSERT_TRUE(again.waitForEnd(launchTimeout)) << again.report();
    ASSERT_TRUE(again.endedCleanly()) << again.report();

    // Where each import line and the import's sync line stand in the log.
    const QList<AuditEvent> log = JSONLAuditStore::decodeLog(readTestFile(home.auditLog()));
    const std::string shown = readTestFile(home.auditLog()).toStdString();
    QList<qsizetype> importLines;
    for (const QJsonValue &task : imported) {
        const QUuid id(task.toObject().value(QStringLiteral("id")).toString());
        QList<qsizetype> lines;
        for (qsizetype index = 0; index < log.size(); ++index) {
            if (log.at(index).taskID == id && log.at(index).kind == AuditEventKind::caseMatchEvaluated)
                lines.append(index);
        }
        ASSERT_EQ(lines.size(), 1) << id.toString().toStdString() << '\n' << shown;
        importLines.append(lines.first());
    }
    QList<qsizetype> syncLines;
    for (qsizetype index = 0; index < log.size(); ++index) {
        if (log.at(index).kind == AuditEventKind::messagesSynchronized && log.at(index).matchCount == 2)
            syncLines.append(index);
    }
    ASSERT_EQ(syncLines.size(), 1) << shown;
    EXPECT_LT(importLines.first(), importLines.last()) << shown;
    EXPECT_LT(importLines.last(), syncLines.first()) << shown;
    const AuditEvent &sync = log.at(syncLines.first());
    EXPECT_EQ(sync.outcome, AuditOutcome::succeeded) << shown;
    EXPECT_FALSE(sync.taskID.has_value()) << shown;

    // The run went on from there: both tasks are filed.
    for (const QJsonValue &task : storedTasks(home)) {
        EXPECT_EQ(task.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("completed"))
            << QJsonDocument(task.toObject()).toJson().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, InterruptedImportAuditTest,
    testing::Values(ImportAuditCase{"killed_at_the_first_audit_open", End::kill, 0},
                    ImportAuditCase{"killed_at_the_second_audit_open", End::kill, 1},
                    ImportAuditCase{"quit_at_the_first_audit_open", End::quit, 0}),
    [](const testing::TestParamInfo<ImportAuditCase> &info) { return std::string(info.param.name); });

// Where a launch stops in the reading of a summons to be killed there, and how the user goes on after
// the restart: the task's documents are saved, its summons is not.
struct RecognitionKillCase {
    const char *name;
    const char *killedAction;
    const char *finishingAction;
    // The first message's case or the pasted one.
    bool pasted = false;
};

void PrintTo(const RecognitionKillCase &killCase, std::ostream *stream)
{
    *stream << killCase.name;
}

class InterruptedRecognitionTest : public SeededHomeTest, public testing::WithParamInterface<RecognitionKillCase>
{
};

// Whichever way the user finishes the task after the kill, its summons is read once and its hearing
// written once before the task is left alone.
TEST_P(InterruptedRecognitionTest, SummonsIsReadAndItsHearingWrittenOnceAfterTheKill)
{
    const RecognitionKillCase killCase = GetParam();
    const QString caseNumber = killCase.pasted ? SeededHome::pastedCaseNumber : SeededHome::firstCaseNumber;
    // A second folder of the first case: its task waits for the user's choice instead of being filed.
    if (!killCase.pasted) {
        ASSERT_TRUE(QDir().mkpath(home.firstCaseFolder() + QStringLiteral("（二审）")));
    }
    {
        LaunchedProgram killed(home, arguments(QString::fromLatin1(killCase.killedAction))
                                         << QStringLiteral("hold-recognition") << caseNumber);
        const bool held = QTest::qWaitFor([&] { return !killed.isRunning() || killed.hasSaid("recognition held"); },
                                          launchTimeout);
        ASSERT_TRUE(held && killed.isRunning()) << killed.report();
        killed.killGroup();
    }

    LaunchedProgram again(home, arguments(QString::fromLatin1(killCase.finishingAction)));
    ASSERT_TRUE(again.waitForEnd(launchTimeout)) << again.report();
    ASSERT_TRUE(again.endedCleanly()) << again.report();

    expectTheHearingOnce();
    EXPECT_EQ(loggedDocuments(home, AuditEventKind::summonsRecognized), QStringList{QStringLiteral("传票.pdf")});
    QJsonObject held;
    for (const QJsonValue &task : storedTasks(home)) {
        if (task.toObject().value(QStringLiteral("caseNumber")).toString() == caseNumber)
            held = task.toObject();
    }
    const std::string shown = QJsonDocument(held).toJson().toStdString();
    EXPECT_EQ(held.value(QStringLiteral("summons")).toArray().size(), 1) << shown;
    EXPECT_EQ(held.value(QStringLiteral("hearingCalendarRecords")).toArray().size(), 1) << shown;

    // The pasted task is filed by the archive that read its summons; the other waits for the user's
    // choice of folder, with nothing filed.
    if (killCase.pasted) {
        EXPECT_EQ(held.value(QStringLiteral("status")).toString(), QStringLiteral("completed")) << shown;
        QStringList expected;
        for (const CourtSiteDocument &document : home.courtDeliveries().value(SeededHome::pastedDelivery))
            expected.append(filedEntry(home, home.pastedCaseFolder(), document));
        expected.sort();
        EXPECT_EQ(filesBelow(home.caseRoot()).filter(SeededHome::pastedCaseNumber), expected);
    } else {
        EXPECT_EQ(held.value(QStringLiteral("status")).toString(), QStringLiteral("downloaded")) << shown;
        EXPECT_TRUE(filesBelow(home.firstCaseFolder()).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, InterruptedRecognitionTest,
    testing::Values(RecognitionKillCase{"task_with_two_candidate_folders_then_process_all", "run", "run"},
                    RecognitionKillCase{"pasted_message_then_rearchive", "paste", "rearchive", true}),
    [](const testing::TestParamInfo<RecognitionKillCase> &info) { return std::string(info.param.name); });

} // namespace
