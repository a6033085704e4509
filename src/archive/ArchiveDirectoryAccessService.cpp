/*
 * Decides whether a recorded archive folder may be opened, and opens it. Each public route first
 * turns the recorded text into a standardised absolute path. Opening then tries the bookmark, the
 * authorised root and, where no security scope is required, the plain path, and checks that the
 * target is a real directory before handing it over. AccessScope holds folder access during the
 * checks and the open. Failures the service finds itself are thrown as
 * ArchiveDirectoryAccessError, whose case decides whether the next route is tried.
 */
#include "ArchiveDirectoryAccessService.h"

#include "archive/ArchiveDirectoryAccessError.h"
#include "archive/ArchivePaths.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QDir>

namespace {
using Error = ArchiveDirectoryAccessError;

// Calls stopAccessing when it goes out of scope, whatever the outcome, once access was started.
class AccessScope
{
public:
    // m_started is set from m_folderPath, so it must stay declared after it. The calls are held by
    // reference and must outlive the scope.
    AccessScope(const ArchiveDirectoryAccessCalls &calls, QString folderPath)
        : m_calls(calls), m_folderPath(std::move(folderPath)), m_started(m_calls.startAccessing(m_folderPath))
    {
    }
    ~AccessScope()
    {
        if (m_started)
            m_calls.stopAccessing(m_folderPath);
    }
    // A copy would stop the same access twice.
    AccessScope(const AccessScope &) = delete;
    AccessScope &operator=(const AccessScope &) = delete;

    bool started() const { return m_started; }

private:
    const ArchiveDirectoryAccessCalls &m_calls;
    QString m_folderPath;
    bool m_started;
};

// These cases concern the folder itself or the file manager, so another route to the same folder
// would not help. The remaining cases concern authorisation and let openArchiveDirectory go on.
bool isThrownAtOnce(Error::Case errorCase)
{
    return errorCase == Error::Case::directoryUnavailable || errorCase == Error::Case::symbolicLinkNotAllowed
        || errorCase == Error::Case::finderOpenFailed;
}
}

ArchiveDirectoryAccessService::ArchiveDirectoryAccessService(ArchiveDirectoryAccessCalls calls,
                                                             bool requiresSecurityScope)
    : m_calls(std::move(calls)), m_requiresSecurityScope(requiresSecurityScope)
{
}

// Trims the text, expands the home folder and accepts absolute paths only. With the home folder
// /home/u, " ~/archive " becomes /home/u/archive; an empty text or a relative path is refused.
QString ArchiveDirectoryAccessService::validatedRecordedDirectoryURL(const QString &recordedPath)
{
    QString path = recordedPath.trimmed();
    // "~" stands for the home folder; another user's "~name" cannot be told apart safely and is refused.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        throw Error(Error::Case::invalidRecordedPath);
    const QString standardized = ArchivePaths::standardized(path);
    // Tested after standardising, so that another spelling of the root is refused as well.
    if (standardized == QLatin1String("/"))
        throw Error(Error::Case::invalidRecordedPath);
    return standardized;
}

// Returns the standardised path if a directory stands there. A missing entry, a failed status call
// and an entry of another kind all count as unavailable; a symbolic link is tested first because
// it has its own message.
QString ArchiveDirectoryAccessService::requireRealDirectory(const QString &folderPath)
{
    const QString standardized = ArchivePaths::standardized(folderPath);
    std::optional<FileStatus> status;
    try {
        status = PosixFiles::status(standardized);
    } catch (const FileSystemError &) {
        throw Error(Error::Case::directoryUnavailable);
    }
    if (!status)
        throw Error(Error::Case::directoryUnavailable);
    if (status->kind == FileKind::symbolicLink)
        throw Error(Error::Case::symbolicLinkNotAllowed);
    if (status->kind != FileKind::directory)
        throw Error(Error::Case::directoryUnavailable);
    return standardized;
}

// Compares the resolved paths first and falls back to file identity, which also matches one folder
// reached by two different paths. A failed lookup counts as not the same.
bool ArchiveDirectoryAccessService::isSameDirectory(const QString &first, const QString &second)
{
    const QString firstResolved = ArchivePaths::resolved(first);
    const QString secondResolved = ArchivePaths::resolved(second);
    if (firstResolved == secondResolved)
        return true;
    try {
        const std::optional<FileIdentity> firstIdentity = SafeFiles::identity(firstResolved);
        const std::optional<FileIdentity> secondIdentity = SafeFiles::identity(secondResolved);
        // Both must be present, since two empty optionals would compare equal.
        return firstIdentity && secondIdentity && *firstIdentity == *secondIdentity;
    } catch (const FileSystemError &) {
        return false;
    }
}

bool ArchiveDirectoryAccessService::isPathWithin(const QString &path, const QString &container)
{
    const QString resolvedPath = ArchivePaths::resolved(path);
    const QString resolvedContainer = ArchivePaths::resolved(container);
    // The prefix test below would look for "//" here and match nothing, so the root is handled
    // apart.
    if (resolvedContainer == QLatin1String("/"))
        return true;
    // The added slash keeps siblings out: /data/arch contains /data/arch/1 but not /data/archive.
    return resolvedPath == resolvedContainer || resolvedPath.startsWith(resolvedContainer + QLatin1Char('/'));
}

// Creates a bookmark only after both folders have passed the directory check and proved to be the
// same one.
QByteArray ArchiveDirectoryAccessService::bookmarkIfSameDirectory(const QString &chosenDirectory,
                                                                  const QString &recordedDirectory) const
{
    const QString chosen = requireRealDirectory(chosenDirectory);
    const QString recorded = requireRealDirectory(recordedDirectory);
    if (!isSameDirectory(chosen, recorded))
        throw Error(Error::Case::selectedDirectoryMismatch);
    return m_calls.createBookmarkData(chosen);
}

// With hasAccess the caller already holds access, so none is started or stopped here. Otherwise
// the scope lasts until the bookmark has been created. A refused start is an error only where a
// security scope is required.
QByteArray ArchiveDirectoryAccessService::authorizeSelectedDirectory(QString selectedPath, QString recordedPath,
                                                                     bool hasAccess)
{
    const QString recorded = validatedRecordedDirectoryURL(recordedPath);
    const QString chosen = ArchivePaths::standardized(selectedPath);
    if (hasAccess)
        return bookmarkIfSameDirectory(chosen, recorded);
    const AccessScope access(m_calls, chosen);
    if (!access.started() && m_requiresSecurityScope)
        throw Error(Error::Case::authorizationRequired);
    return bookmarkIfSameDirectory(chosen, recorded);
}

// Works out the path without starting access or checking that the folder exists. Without a
// bookmark, or with one that fails to resolve, the recorded path is returned unless a security
// scope is required.
QString ArchiveDirectoryAccessService::resolveAuthorizedURL(QString recordedPath,
                                                            std::optional<QByteArray> bookmarkData)
{
    const QString recorded = validatedRecordedDirectoryURL(recordedPath);
    const auto withoutBookmark = [&] {
        if (m_requiresSecurityScope)
            throw Error(Error::Case::authorizationRequired);
        return recorded;
    };
    if (!bookmarkData)
        return withoutBookmark();
    ResolvedBookmark resolved;
    try {
        resolved = m_calls.resolveBookmarkData(*bookmarkData);
    } catch (...) {
        return withoutBookmark();
    }
    // A stale bookmark is refused even where the recorded path would do: the folder was moved or replaced.
    if (resolved.isStale)
        throw Error(Error::Case::authorizationRequired);
    const QString resolvedPath = ArchivePaths::standardized(resolved.path);
    // Compares path texts, not file identity: another path to the same folder is a mismatch here.
    if (resolvedPath != recorded)
        throw Error(Error::Case::bookmarkMismatch);
    return resolvedPath;
}

QString ArchiveDirectoryAccessService::openInFileManager(const QString &folderPath) const
{
    if (!m_calls.openURL(folderPath))
        throw Error(Error::Case::finderOpenFailed);
    return folderPath;
}

// Opens the path from the bookmark, not the recorded one, once both are known to name the same
// directory.
QString ArchiveDirectoryAccessService::openVerifiedDirectory(const QString &bookmarkDirectory,
                                                             const QString &recordedDirectory) const
{
    const QString bookmarked = requireRealDirectory(bookmarkDirectory);
    const QString recorded = requireRealDirectory(recordedDirectory);
    if (!isSameDirectory(bookmarked, recorded))
        throw Error(Error::Case::bookmarkMismatch);
    return openInFileManager(bookmarked);
}

QString ArchiveDirectoryAccessService::openThroughBookmark(const QByteArray &bookmarkData,
                                                           const QString &recordedDirectory) const
{
    ResolvedBookmark resolved;
    try {
        resolved = m_calls.resolveBookmarkData(bookmarkData);
    } catch (...) {
        // Whatever the call threw becomes one case, which lets openArchiveDirectory try the next
        // route.
        throw Error(Error::Case::authorizationRequired);
    }
    if (resolved.isStale)
        throw Error(Error::Case::authorizationRequired);
    const QString folder = ArchivePaths::standardized(resolved.path);
    // Lives until the return, so access covers both the checks and the open, and is given back on
    // a throw too.
    const AccessScope access(m_calls, folder);
    if (!access.started() && m_requiresSecurityScope)
        throw Error(Error::Case::authorizationRequired);
    return openVerifiedDirectory(folder, recordedDirectory);
}

// The root need not be the recorded folder, only contain it or be equal to it. Access is started
// on the root, but the recorded folder is what gets opened.
QString ArchiveDirectoryAccessService::openThroughRoot(const QString &authorizedRoot,
                                                       const QString &recordedDirectory) const
{
    const QString root = ArchivePaths::standardized(authorizedRoot);
    const AccessScope access(m_calls, root);
    if (!access.started() && m_requiresSecurityScope)
        throw Error(Error::Case::authorizationRequired);
    const QString checkedRoot = requireRealDirectory(root);
    const QString recorded = requireRealDirectory(recordedDirectory);
    if (!isPathWithin(recorded, checkedRoot))
        throw Error(Error::Case::authorizationRequired);
    return openInFileManager(recorded);
}

// The first route that works returns. Example with a security scope required: a mismatching
// bookmark and a root that does not contain the folder end in bookmarkMismatch; with neither
// given, the result is authorizationRequired.
QString ArchiveDirectoryAccessService::openArchiveDirectory(QString recordedPath,
                                                            std::optional<QByteArray> bookmarkData,
                                                            std::optional<QString> authorizedRoot)
{
    const QString recorded = validatedRecordedDirectoryURL(recordedPath);
    std::optional<Error::Case> pending;

    if (bookmarkData) {
        try {
            return openThroughBookmark(*bookmarkData, recorded);
        } catch (const Error &error) {
            if (isThrownAtOnce(error.errorCase()))
                throw;
            // Kept for the end, because the root may still succeed. Only a mismatch keeps its own
            // message.
            pending = error.errorCase() == Error::Case::bookmarkMismatch ? Error::Case::bookmarkMismatch
                                                                         : Error::Case::authorizationRequired;
        } catch (...) {
            pending = Error::Case::authorizationRequired;
        }
    }

    if (authorizedRoot) {
        try {
            return openThroughRoot(*authorizedRoot, recorded);
        } catch (const Error &error) {
            // Other cases are dropped here, so the reason from the bookmark is the one reported.
            if (isThrownAtOnce(error.errorCase()))
                throw;
        }
    }

    if (m_requiresSecurityScope)
        throw Error(pending.value_or(Error::Case::authorizationRequired));
    // No security scope is needed, so the recorded path may be opened directly, even after a
    // failed bookmark or root.
    return openInFileManager(requireRealDirectory(recorded));
}
