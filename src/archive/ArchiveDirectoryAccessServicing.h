#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Turns a recorded archive folder and its bookmark into a folder the application may use. One thread
// at a time: authorising and resolving may run on a pool thread, showing a folder runs on the main
// thread. Every operation throws ArchiveDirectoryAccessError.
class ArchiveDirectoryAccessServicing
{
public:
    virtual ~ArchiveDirectoryAccessServicing() = default;

    // Whether a missing or unusable security scope is an error rather than a fall-back to the path.
    virtual bool requiresSecurityScope() const = 0;
    // Fresh bookmark data for the selected folder, which must be the recorded one.
    virtual QByteArray authorizeSelectedDirectory(QString selectedPath, QString recordedPath, bool hasAccess) = 0;
    // The folder to use for a recorded path and its optional bookmark.
    virtual QString resolveAuthorizedURL(QString recordedPath, std::optional<QByteArray> bookmarkData) = 0;
    // Shows the verified folder in the file manager; gives the folder shown.
    virtual QString openArchiveDirectory(QString recordedPath, std::optional<QByteArray> bookmarkData,
                                         std::optional<QString> authorizedRoot) = 0;
};
