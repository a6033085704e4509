#pragma once

#include <QString>

// A pipe in place of a file that nobody writes: whoever opens it to read waits for a writer, as a read
// waits on a drive that stopped answering, until release(). The pipe is removed when this goes. Such a
// reader's thread sleeps in "wait_for_partner" (processWaitsIn).
class HeldFifo
{
public:
    explicit HeldFifo(QString path); // fails the current test when the pipe cannot be made
    ~HeldFifo();
    HeldFifo(const HeldFifo &) = delete;
    HeldFifo &operator=(const HeldFifo &) = delete;

    // Lets a reader waiting now go, and removes the pipe so that none waits again.
    void release();

private:
    QString m_path;
};
