/*
 * Both calls end in QDesktopServices, but an empty path or invalid link gives false before that.
 */
#include "WorkspaceOpener.h"

#include <QDesktopServices>

namespace WorkspaceOpener {

bool openURL(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool openFolder(const QString &path)
{
    return !path.isEmpty() && openURL(QUrl::fromLocalFile(path));
}

} // namespace WorkspaceOpener
