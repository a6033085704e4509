#pragma once

#include "platform/bookmark/Bookmark.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The platform calls behind the archive-folder access service, injected so that tests can stand in
// for bookmarks, folder access and the file manager.
struct ArchiveDirectoryAccessCalls {
    // Bookmark data of a folder; may throw.
    std::function<QByteArray(const QString &folderPath)> createBookmarkData {};
    // The folder a bookmark names and whether it is stale; may throw.
    std::function<ResolvedBookmark(const QByteArray &bookmarkData)> resolveBookmarkData {};
    std::function<bool(const QString &folderPath)> startAccessing {};
    std::function<void(const QString &folderPath)> stopAccessing {};
    // Shows the folder in the file manager; reports whether that worked.
    std::function<bool(const QString &folderPath)> openURL {};

    // The platform bookmark, folder access and the desktop's file manager.
    static ArchiveDirectoryAccessCalls live();
};
