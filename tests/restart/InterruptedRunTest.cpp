#include "CalendarWriteHold.h"
#include "CaseFolderCopyHold.h"
#include "LaunchedProgram.h"
#include "SeededHome.h"

#include "common/CourtDeliverySite.h"
#include "common/RadicaleServer.h"
#include "common/TestSupport.h"
#include "model/JSONLAuditStore.h"

#include <QCryptographicHash>
#include <QDirIterator>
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

QString digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Every file below the folder, hidden ones included, as its name and its bytes' digest, in name order.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        files.append(QDir(folder).relativeFilePath(path) + QLatin1Char(' ') + digest(readTestFile(path)));
    }
    files.sort();
    return files;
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

class InterruptedRunTest : public testing::TestWithParam<KillCase>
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

    QStringList runArguments() const { return {QStringLiteral("run"), calendarServer.password()}; }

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

    // The hearing is in the calendar once, at the summons' time.
    const QList<QByteArray> events = calendarEvents();
    ASSERT_EQ(events.size(), 1) << readTestFile(home.auditLog()).toStdString();
    EXPECT_TRUE(events.first().contains(
        "DTSTART:" + home.hearingStart().toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1()))
        << events.first().toStdString();

    // Every document is filed once under its own name, with the court's bytes, and logged as stored;
    // no temporary is left.
    QStringList expected;
    QStringList documentNames;
    const QMap<QString, QList<CourtSiteDocument>> deliveries = home.courtDeliveries();
    const QStringList folders{QDir(home.caseRoot()).relativeFilePath(home.firstCaseFolder()),
                              QDir(home.caseRoot()).relativeFilePath(home.secondCaseFolder())};
    for (int index = 0; index < folders.size(); ++index)
        for (const CourtSiteDocument &document : deliveries.value(deliveries.keys().at(index))) {
            expected.append(folders.at(index) + QLatin1Char('/') + document.title + QLatin1Char(' ') + digest(document.bytes));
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

} // namespace
