#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A pipe in place of a file, for code that must never open it. Opening a pipe to read waits for a
// writer; while this lives it notices a reader left waiting and lets it go by opening the writing
// end, so a test of such code fails instead of hanging. The pipe is removed when this goes.
class WatchedFifo
{
public:
    explicit WatchedFifo(QString path); // fails the current test when the pipe cannot be made
    ~WatchedFifo();
    WatchedFifo(const WatchedFifo &) = delete;
    WatchedFifo &operator=(const WatchedFifo &) = delete;

    // Whether some reader opened the pipe.
    bool releasedAReader() const { return m_released; }

private:
    QString m_path;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_released = false;
    std::thread m_watcher;
};
