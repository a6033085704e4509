#pragma once

#include <QString>
#include <QUrl>

// Hands a link or a folder to the desktop (xdg-open behind QDesktopServices).
namespace WorkspaceOpener {

// Whether the desktop accepted the link.
bool openURL(const QUrl &url);
// Shows the folder in the desktop's file manager; whether it was accepted.
bool openFolder(const QString &path);

} // namespace WorkspaceOpener
