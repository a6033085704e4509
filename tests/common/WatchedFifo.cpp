#include "WatchedFifo.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WatchedFifo::WatchedFifo(QString path)
    : m_path(std::move(path))
{
    const QByteArray encoded = QFile::encodeName(m_path);
    EXPECT_EQ(::mkfifo(encoded.constData(), 0600), 0) << m_path.toStdString();
    m_watcher = std::thread([this, encoded] {
        while (!m_stopping) {
            // Without a reader the non-blocking open fails at once (ENXIO); with one it succeeds, and
            // closing it again ends the reader's wait.
            const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                m_released = true;
                ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

WatchedFifo::~WatchedFifo()
{
    m_stopping = true;
    m_watcher.join();
    QFile::remove(m_path);
}
