/*
 * Runs a program as a child process in a seeded home's environment, gathers its output while the
 * test's event loop turns, and kills it or judges how it ended.
 */
#include "LaunchedProgram.h"

#include "SeededHome.h"

#include <QTest>

#include <csignal>
#include <unistd.h>

LaunchedProgram::LaunchedProgram(const SeededHome &home, const QStringList &arguments, const QString &program,
                                 const QProcessEnvironment &settings)
{
    QProcessEnvironment environment = home.environment(QProcessEnvironment::systemEnvironment());
    // Inserted last, so a caller's value replaces the home's under the same name.
    environment.insert(settings);
    m_process.setProcessEnvironment(environment);
    // The child leads its own process group, so killGroup() can signal the negated process ID
    // without hitting the test itself.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_output.append(m_process.readAllStandardOutput()); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_errors.append(m_process.readAllStandardError()); });
    m_process.start(program, arguments);
}

LaunchedProgram::~LaunchedProgram()
{
    if (isRunning())
        killGroup();
}

bool LaunchedProgram::waitForEnd(int timeout)
{
    return QTest::qWaitFor([this] { return !isRunning(); }, timeout);
}

void LaunchedProgram::killGroup()
{
    ::kill(-pid_t(m_process.processId()), SIGKILL);
    // The signal only starts the end; waiting lets isRunning() turn false before callers go on.
    m_process.waitForFinished(30000);
}

bool LaunchedProgram::exitedWithSuccess() const
{
    return !isRunning() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool LaunchedProgram::endedCleanly() const
{
    // Exit code 0 alone is not enough: this line must have been printed too.
    return exitedWithSuccess() && m_output.contains("tessarune-launch: run ended");
}

std::string LaunchedProgram::report() const
{
    return (m_output + m_errors.right(4000)).toStdString();
}
