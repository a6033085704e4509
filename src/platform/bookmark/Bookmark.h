#pragma once

#include "platform/core/ServiceError.h"
#include "platform/files/FileIdentity.h"

#include <QByteArray>
#include <QString>

// Stands in for a security-scoped bookmark: the bytes record a folder's absolute path with its file
// system and inode, so resolving can tell when the folder at that path is no longer the one the user
// chose. The file system is named so that a drive mounted again under another device number still counts.
class BookmarkError final : public ServiceError
{
public:
    enum class Case { notAFolder, symbolicLink, unreadable, corrupt };
    explicit BookmarkError(Case errorCase, QString path = {});
    Case errorCase() const { return m_case; }

    void raise() const override { throw *this; }
    BookmarkError *clone() const override { return new BookmarkError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &path);
    Case m_case;
};

struct ResolvedBookmark {
    QString path {};
    FileIdentity recordedIdentity {};
    // The path no longer leads to the recorded folder (moved, replaced, or gone).
    bool isStale = false;

    bool operator==(const ResolvedBookmark &) const = default;
};

class Bookmark
{
public:
    // Records an existing folder that is not a symbolic link. Throws BookmarkError.
    static QByteArray create(const QString &folderPath);
    // Reads the bytes back and checks the folder again. Throws BookmarkError::corrupt on foreign bytes.
    static ResolvedBookmark resolve(const QByteArray &bookmarkData);
    // Access needs no scope here: reports whether the folder is reachable right now.
    static bool startAccessing(const QString &folderPath);
    static void stopAccessing(const QString &folderPath);
};
