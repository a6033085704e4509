/*
 * Path handling done mostly on text: the file system is asked only to resolve links and to learn
 * the working directory for a relative path. Containment and parent lookups standardize their
 * input first, while the last component is cut from the text as given, so a trailing slash yields
 * an empty name.
 */
#include "ArchivePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString ArchivePaths::standardized(const QString &path)
{
    // Only a relative path needs the working directory, which costs a system call to learn.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString ArchivePaths::resolved(const QString &path)
{
    const QString standard = standardized(path);
    const QString canonical = QFileInfo(standard).canonicalFilePath();
    return canonical.isEmpty() ? standard : canonical;
}

bool ArchivePaths::isContained(const QString &child, const QString &parent)
{
    // Whole components are compared, so /cases/12 does not contain /cases/123, which a plain text
    // prefix would allow.
    const QStringList childComponents = standardized(child).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList parentComponents = standardized(parent).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Also keeps std::equal, which takes its length from the parent, within the child's list.
    if (parentComponents.size() > childComponents.size())
        return false;
    return std::equal(parentComponents.begin(), parentComponents.end(), childComponents.begin());
}

QString ArchivePaths::parentOf(const QString &path)
{
    return QFileInfo(standardized(path)).path();
}

QString ArchivePaths::lastComponent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

bool ArchivePaths::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}
