/*
 * Carries a termination signal from the handler to the main thread through a pipe. The handler
 * writes one byte, the notifier on the read end wakes the event loop, and readSignal empties the
 * pipe and emits terminationRequested. The descriptors are shared by the handler and the object,
 * and -1 means no pipe is open.
 */
#include "platform/lifecycle/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may only write to a pipe; the main thread reads it.
int pipeDescriptors[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    // A signal can land between a failing call and its errno check, so the write must leave errno
    // unchanged.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeDescriptors[1], &byte, 1);
    errno = savedErrno;
}

void installHandler(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

void restoreDefault(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    Q_ASSERT(pipeDescriptors[0] < 0);
    // Non-blocking on both ends: a full pipe cannot hang the handler, and the read loop ends once
    // the pipe is empty. Without a pipe the signals keep their existing handling.
    if (::pipe2(pipeDescriptors, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeDescriptors[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    installHandler(SIGTERM);
    installHandler(SIGINT);
}

TerminationSignals::~TerminationSignals()
{
    if (pipeDescriptors[0] < 0)
        return;
    // Handlers go before the descriptors close, or a late signal would write to a closed or reused
    // descriptor.
    restoreDefault(SIGTERM);
    restoreDefault(SIGINT);
    ::close(pipeDescriptors[0]);
    ::close(pipeDescriptors[1]);
    pipeDescriptors[0] = pipeDescriptors[1] = -1;
}

void TerminationSignals::readSignal()
{
    char buffer[16];
    bool received = false;
    // Several signals waiting in the pipe give one emission.
    while (::read(pipeDescriptors[0], buffer, sizeof buffer) > 0)
        received = true;
    if (received)
        Q_EMIT terminationRequested();
}
