#pragma once

#include "archive/ArchiveDirectoryAccessCalls.h"
#include "archive/ArchiveDirectoryAccessServicing.h"

// The one component that turns a recorded archive folder, its bookmark or the authorised case root into
// a folder the application may use, and that shows a verified folder in the file manager. Keeps no
// state; writes nothing. Paths returned are absolute and standardized. Its checks look at the folders
// themselves, which may lie on a mount that no longer answers: a caller may make them on a pool thread.
// Showing a folder in the file manager stays on the main thread.
class ArchiveDirectoryAccessService final : public ArchiveDirectoryAccessServicing
{
public:
    explicit ArchiveDirectoryAccessService(ArchiveDirectoryAccessCalls calls = ArchiveDirectoryAccessCalls::live(),
                                           bool requiresSecurityScope = false);

    bool requiresSecurityScope() const override { return m_requiresSecurityScope; }
    // `hasAccess`: the caller already holds access to the chosen folder. An error of the bookmark
    // creation passes through unchanged.
    QByteArray authorizeSelectedDirectory(QString selectedPath, QString recordedPath, bool hasAccess) override;
    // A stale bookmark is refused even where the recorded path would otherwise do.
    QString resolveAuthorizedURL(QString recordedPath, std::optional<QByteArray> bookmarkData) override;
    // Through the bookmark, through the authorised root that contains the folder, or through the
    // recorded path; returns the folder shown.
    QString openArchiveDirectory(QString recordedPath, std::optional<QByteArray> bookmarkData,
                                 std::optional<QString> authorizedRoot) override;

    // The trimmed, absolute, standardized folder a recorded path names; links are not resolved.
    static QString validatedRecordedDirectoryURL(const QString &recordedPath);
    // The standardized path of a folder that is itself no symbolic link.
    static QString requireRealDirectory(const QString &folderPath);
    // Equal once links are resolved, or the same device and inode.
    static bool isSameDirectory(const QString &first, const QString &second);
    // Once links are resolved, `path` is `container` or lies below it.
    static bool isPathWithin(const QString &path, const QString &container);

    QByteArray bookmarkIfSameDirectory(const QString &chosenDirectory, const QString &recordedDirectory) const;
    QString openVerifiedDirectory(const QString &bookmarkDirectory, const QString &recordedDirectory) const;

private:
    QString openThroughBookmark(const QByteArray &bookmarkData, const QString &recordedDirectory) const;
    QString openThroughRoot(const QString &authorizedRoot, const QString &recordedDirectory) const;
    QString openInFileManager(const QString &folderPath) const;

    ArchiveDirectoryAccessCalls m_calls;
    bool m_requiresSecurityScope;
};
