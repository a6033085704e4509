#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A desktop of a test's own for an assistive-technology client and the window it reads: a virtual X
// display (Xvfb) and a session bus, on which the accessibility bus starts when first asked for, as a
// desktop session starts it. Programs started in `environment()` show their windows there with Qt's
// accessibility bridge on. Ending the desktop ends both, and the accessibility bus with its session bus.
class AccessibilityDesktop
{
public:
    AccessibilityDesktop();
    ~AccessibilityDesktop();
    AccessibilityDesktop(const AccessibilityDesktop &) = delete;
    AccessibilityDesktop &operator=(const AccessibilityDesktop &) = delete;

    // Empty once the display and the bus are up; else why there is none (a program missing or failing).
    QString failure() const { return m_failure; }
    QProcessEnvironment environment() const { return m_environment; }

private:
    // Starts `program` and reads the first line it writes; empty when it wrote none.
    QString startAndReadLine(QProcess &process, const QString &program, const QStringList &arguments);

    QProcess m_display;
    QProcess m_sessionBus;
    QProcessEnvironment m_environment;
    QString m_failure;
};
