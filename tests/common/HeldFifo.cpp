#include "HeldFifo.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HeldFifo::HeldFifo(QString path)
    : m_path(std::move(path))
{
    EXPECT_EQ(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0) << m_path.toStdString();
}

HeldFifo::~HeldFifo()
{
    release();
}

void HeldFifo::release()
{
    if (m_path.isEmpty())
        return;
    const QByteArray encoded = QFile::encodeName(m_path);
    // Without a waiting reader the non-blocking open fails at once (ENXIO); with one it lets it go.
    const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
        ::close(writer);
    QFile::remove(m_path);
    m_path.clear();
}
