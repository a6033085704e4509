#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

class SeededHome;

// The test launch program (or another, such as the real one) on a seeded home, in a process group of its
// own so that a kill reaches its browser helpers too. A program still running when the object goes is
// killed.
class LaunchedProgram
{
public:
    // `settings` are added to the home's environment.
    LaunchedProgram(const SeededHome &home, const QStringList &arguments,
                    const QString &program = QStringLiteral(TESSARUNE_TEST_LAUNCH_PROGRAM),
                    const QProcessEnvironment &settings = {});
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram &) = delete;
    LaunchedProgram &operator=(const LaunchedProgram &) = delete;

    // Waits for the end of the program while this process's event loop runs (its relays keep serving).
    bool waitForEnd(int timeout);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processID() const { return m_process.processId(); }
    // SIGKILL to the whole group, then waits for the program.
    void killGroup();
    // SIGTERM to the program alone, as a desktop session sends it when it ends.
    void terminate() { m_process.terminate(); }
    bool exitedWithSuccess() const;
    // Exited with success after saying that its run ended.
    bool endedCleanly() const;
    // Whether it said this line (without the launch's prefix) so far.
    bool hasSaid(const QByteArray &line) const { return m_output.contains("tessarune-launch: " + line + '\n'); }
    // What it wrote, for a failure message.
    std::string report() const;
    QByteArray errorOutput() const { return m_errors; }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};
