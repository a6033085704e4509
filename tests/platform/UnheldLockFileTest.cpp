#include "platform/lifecycle/UnheldLockFile.h"

#include "common/TestSupport.h"

#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Who holds the lock when the launch looks at it.
enum class Holder {
    nobody,
    // Another process holds the kernel's lock on the file, as a QLockFile there does from just after making
    // the file until it lets go.
    anotherProcess,
    // A QLockFile of the process that looks.
    thisProcess,
};

// What the lock file says.
enum class Content { empty, anEndedProcess, itsHolder };

struct LockRow {
    const char *name;
    Content content;
    Holder holder;
    bool removed = false;
};

const LockRow lockRows[] = {
    // Its maker was killed before it wrote its number.
    {.name = "emptyAndHeldByNobody", .content = Content::empty, .holder = Holder::nobody, .removed = true},
    {.name = "namingAnEndedProcess", .content = Content::anEndedProcess, .holder = Holder::nobody, .removed = true},
    // Its maker is writing its number this very moment.
    {.name = "emptyWhileItsMakerWritesIt", .content = Content::empty, .holder = Holder::anotherProcess},
    {.name = "heldByTheProcessItNames", .content = Content::itsHolder, .holder = Holder::anotherProcess},
    {.name = "heldByAQLockFileOfThisProcess", .content = Content::itsHolder, .holder = Holder::thisProcess},
};

void PrintTo(const LockRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// The lock file's lines as Qt writes them.
QByteArray lockNaming(qint64 processID)
{
    return QByteArray::number(processID) + "\ntessarune\n" + QSysInfo::machineHostName().toUtf8() + '\n';
}

class UnheldLockFileTest : public testing::TestWithParam<LockRow>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString lockPath() const { return m_folder.path() + QStringLiteral("/Tessarune.conf.lock"); }

    // A process that holds the kernel's lock on the file until its input ends (util-linux's flock(1)).
    void holdInAnotherProcess()
    {
        m_holder.start(QStringLiteral("flock"), {lockPath(), QStringLiteral("cat")});
        ASSERT_TRUE(m_holder.waitForStarted(10000)) << "flock(1) from util-linux is needed";
        // cat runs, and echoes, only once flock holds the lock.
        m_holder.write("held\n");
        QByteArray echoed;
        while (!echoed.contains('\n') && m_holder.waitForReadyRead(60000))
            echoed += m_holder.readAllStandardOutput();
        ASSERT_EQ(echoed, QByteArrayLiteral("held\n")) << m_holder.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.closeWriteChannel();
            if (!m_holder.waitForFinished(60000))
                m_holder.kill();
        }
    }

    QTemporaryDir m_folder;
    QProcess m_holder;
};

TEST_P(UnheldLockFileTest, RemovesOnlyALockThatNoProcessHolds)
{
    const LockRow &row = GetParam();
    std::optional<QLockFile> ownLock;
    switch (row.holder) {
    case Holder::nobody:
        break;
    case Holder::anotherProcess:
        writeTestFile(lockPath(), {});
        ASSERT_NO_FATAL_FAILURE(holdInAnotherProcess());
        break;
    case Holder::thisProcess:
        ownLock.emplace(lockPath());
        ASSERT_TRUE(ownLock->tryLock(0));
        break;
    }
    switch (row.content) {
    case Content::empty:
        writeTestFile(lockPath(), {});
        break;
    case Content::anEndedProcess: {
        QProcess ended;
        ended.start(QStringLiteral("/bin/true"), {});
        ASSERT_TRUE(ended.waitForStarted(10000));
        const qint64 endedProcess = ended.processId();
        ASSERT_TRUE(ended.waitForFinished(10000));
        writeTestFile(lockPath(), lockNaming(endedProcess));
        break;
    }
    case Content::itsHolder:
        if (row.holder == Holder::anotherProcess)
            writeTestFile(lockPath(), lockNaming(m_holder.processId()));
        break;
    }
    const QByteArray before = readTestFile(lockPath());

    EXPECT_EQ(UnheldLockFile::remove(lockPath()), row.removed);
    EXPECT_EQ(QFileInfo::exists(lockPath()), !row.removed);
    // Qt takes a removed lock at once; one that is held stays its holder's, as it was.
    QLockFile next(lockPath());
    EXPECT_EQ(next.tryLock(0), row.removed);
    if (!row.removed) {
        EXPECT_EQ(readTestFile(lockPath()), before);
    }
    if (ownLock) {
        EXPECT_TRUE(ownLock->isLocked());
        // Its holder lets go as usual.
        ownLock->unlock();
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, UnheldLockFileTest, testing::ValuesIn(lockRows),
                         [](const testing::TestParamInfo<LockRow> &info) { return std::string(info.param.name); });

TEST(UnheldLockFileMissingTest, ANameWithoutAFileIsLeftAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(UnheldLockFile::remove(folder.path() + QStringLiteral("/Tessarune.conf.lock")));
}

} // namespace
