#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>

class QObject;

// A look at a file or folder that may lie on a mount whose server stopped answering, on a thread of its own,
// so that the window's thread never waits for it. A look held by such a mount returns only once the mount
// answers again; it holds that one thread meanwhile and nothing else.
class PathLook
{
public:
    // Looks at `path` (its status, and on the way every folder above it) and calls `answered` with what it
    // found on `context`'s thread once the look returns, unless `context` is gone by then. While an earlier
    // look at the same path has not returned, no thread is started and `answered` is never called. Main thread.
    static void start(const QString &path, QObject *context, std::function<void(const QFileInfo &)> answered);
};
