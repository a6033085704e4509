// Loaded into a program with LD_PRELOAD, so the real binary is measured unchanged. Once the program's
// QApplication exists it watches for the first painted window, then prints how long that took since the
// exec time the caller passed in STARTUP_PROBE_EXEC_NS (CLOCK_REALTIME, nanoseconds), waits for the
// program to settle, prints its resident memory and ends the process.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

qint64 nowNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QByteArray statusLine(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed();
    }
    return {};
}

class FirstPaintProbe final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            // Queued: runs once the paint pass this event belongs to has finished.
            QTimer::singleShot(0, this, [] {
                const qint64 exec = qEnvironmentVariable("STARTUP_PROBE_EXEC_NS").toLongLong();
                std::fprintf(stderr, "startup-probe painted_ms=%.1f\n", double(nowNanoseconds() - exec) / 1e6);
                const int settle = qEnvironmentVariableIsSet("STARTUP_PROBE_SETTLE_MS")
                                       ? qEnvironmentVariableIntValue("STARTUP_PROBE_SETTLE_MS")
                                       : 3000;
                QTimer::singleShot(settle, qApp, [] {
                    std::fprintf(stderr, "startup-probe rss_kb=%s\n", statusLine("VmRSS:").split(' ').first().constData());
                    std::fflush(stderr);
                    _exit(0);
                });
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
