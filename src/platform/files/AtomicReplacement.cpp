/*
 * Builds a file's new content under a temporary name and renames it over the target. Both names
 * are resolved against one folder descriptor held throughout, so the rename stays inside that
 * folder.
 */
#include "AtomicReplacement.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <QFileInfo>

namespace {

// Less than this is not worth starting the disk early for.
constexpr qint64 writebackStep = 4 << 20;

} // namespace

AtomicReplacement::AtomicReplacement(const QString &path, const QString &temporaryName)
    : m_targetName(QFileInfo(path).fileName())
    , m_temporaryName(temporaryName)
    , m_folder(PosixFiles::openDirectory(QFileInfo(path).absolutePath()))
{
    // Exclusive creation fails on a name that exists. The temporary name must therefore belong to
    // one replacement at a time, since a second would unlink the first one's file.
    if (PosixFiles::status(m_temporaryName, m_folder.get()))
        PosixFiles::unlink(m_temporaryName, m_folder.get());
    m_file = PosixFiles::createExclusive(m_temporaryName, m_folder.get(), 0600);
}

AtomicReplacement::~AtomicReplacement()
{
    if (m_renamed)
        return;
    m_file.reset();
    try {
        if (PosixFiles::status(m_temporaryName, m_folder.get()))
            PosixFiles::unlink(m_temporaryName, m_folder.get());
    } catch (const FileSystemError &) {
        // The write's own error is the one to report.
    }
}

void AtomicReplacement::append(const QByteArray &bytes)
{
    PosixFiles::writeAll(m_file.get(), bytes);
    m_written += bytes.size();
    // With pieces of 3 MiB, the second brings the total to 6 and hands over all 6; the third
    // waits.
    if (m_written - m_handedToDisk >= writebackStep) {
        PosixFiles::startWriteback(m_file.get(), m_handedToDisk, m_written - m_handedToDisk);
        m_handedToDisk = m_written;
    }
}

void AtomicReplacement::commit()
{
    // The content must be on disk before the rename, or a crash could leave the target's name on
    // incomplete data.
    PosixFiles::synchronize(m_file.get());
    m_file.reset();
    PosixFiles::rename(m_temporaryName, m_targetName, m_folder.get(), m_folder.get());
    m_renamed = true;
    PosixFiles::synchronize(m_folder.get());
}
