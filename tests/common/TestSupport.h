#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <ostream>

// Lets GoogleTest print Qt strings (Chinese included) in failure messages.
void PrintTo(const QString &value, std::ostream *stream);
void PrintTo(const QByteArray &value, std::ostream *stream);

// How long a test waits for work on real files or a real server to end: their flushes on a slow or busy
// disk fit many times over, so a wait that runs out means the work never ended, not that the disk was slow.
constexpr int fileWorkMilliseconds = 120000;

// Writes bytes to a file, creating parent folders; fails the current test when it cannot.
void writeTestFile(const QString &path, const QByteArray &bytes);
QByteArray readTestFile(const QString &path);
// The SHA-256 of the bytes as lowercase hex.
QString sha256Hex(const QByteArray &bytes);
// Every file below the folder, hidden ones included, as its name and its bytes' digest, in name order.
QStringList filesBelow(const QString &folder);

// Whether a thread of the process sleeps in this kernel function, as /proc tells: a reader waiting for a
// pipe's writer sleeps in "wait_for_partner", a call on a FUSE mount that does not answer in
// "request_wait_answer".
bool processWaitsIn(qint64 processID, const QByteArray &kernelFunction);
// How many threads of the process sleep in this kernel function.
int threadsWaitingIn(qint64 processID, const QByteArray &kernelFunction);
// Whether the process has exited: gone, or its first thread a zombie, as when its other threads are still
// held in the kernel by a call on a mount that does not answer (no signal ends such a call).
bool processHasExited(qint64 processID);

// Turns this thread's event loop until `done` holds or `bound` has passed, a bound only a fault reaches;
// whether `done` held.
bool turnEventLoopUntil(const std::function<bool()> &done, std::chrono::milliseconds bound = std::chrono::seconds(60));
// Whether a call queued on this thread's event loop now runs, that is whether the loop still turns.
bool queuedCallRuns();
