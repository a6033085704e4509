/*
 * Binds each call of the struct to the platform bookmark functions or the desktop's URL opener.
 */
#include "ArchiveDirectoryAccessCalls.h"

#include <QDesktopServices>
#include <QUrl>

ArchiveDirectoryAccessCalls ArchiveDirectoryAccessCalls::live()
{
    // The lambdas capture nothing, so copies share no state. fromLocalFile is needed because
    // openUrl takes a URL, not a path.
    return {
        .createBookmarkData = [](const QString &folderPath) { return Bookmark::create(folderPath); },
        .resolveBookmarkData = [](const QByteArray &bookmarkData) { return Bookmark::resolve(bookmarkData); },
        .startAccessing = [](const QString &folderPath) { return Bookmark::startAccessing(folderPath); },
        .stopAccessing = [](const QString &folderPath) { Bookmark::stopAccessing(folderPath); },
        .openURL = [](const QString &folderPath) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath)); },
    };
}
