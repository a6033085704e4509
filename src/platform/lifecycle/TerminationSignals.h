#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the desktop's requests to end the process (SIGTERM at logout, SIGINT from a terminal) into a
// signal on the main thread, so the application quits through its event loop instead of being killed.
// One per process.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
