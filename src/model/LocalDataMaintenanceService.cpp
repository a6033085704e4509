/*
 * Measures and removes staging folders and leftover temporaries inside the application's data
 * folder, and clears that folder as a whole by renaming it aside. Each cleaning operation first
 * standardizes the paths and checks their names, throwing before it touches anything if they do
 * not fit. Most of the work then goes through open folder descriptors and single names, so a path
 * that changes meanwhile does not lead it elsewhere. A full clear is split into steps: rename,
 * make the rename durable, remove the renamed folder, and create a new one.
 */
#include "LocalDataMaintenanceService.h"

#include "model/LocalDataMaintenanceError.h"
#include "model/LocalStoreFiles.h"
#include "model/StagingTemporaryName.h"
#include "platform/core/TextRules.h"
#include "platform/files/DirectoryTree.h"
#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace {

// Expects a standardized path. A trailing slash would give an empty name, and the name checks
// would then fail.
QString lastComponent(const QString &standardizedPath)
{
    return standardizedPath.section(QLatin1Char('/'), -1);
}

QString parentPath(const QString &standardizedPath)
{
    return QFileInfo(standardizedPath).path();
}

// The staging layout's task folder: the task's identifier in lower case.
QString taskFolderName(const QUuid &taskID)
{
    return taskID.toString(QUuid::WithoutBraces).toLower();
}

// Meant for an entry that was just seen as a folder; only then does ENOTDIR mean it changed in
// between.
bool isLinkRefusal(const FileSystemError &error)
{
    // Listed as a folder, yet now a link (ELOOP) or no folder at all: something was swapped in.
    return error.errorNumber() == ELOOP || error.errorNumber() == ENOTDIR;
}

// Opens a folder whose own name must not be a link; the folders above it are resolved as usual.
FileDescriptor openFolderItself(const QString &standardizedPath)
{
    // The added "/." makes the parent's name a middle part of the path, so a link there is
    // followed. Only the last component is left for openFolder to judge.
    const FileDescriptor parent = PosixFiles::openDirectory(parentPath(standardizedPath) + QStringLiteral("/."));
    return DirectoryTree::openFolder(lastComponent(standardizedPath), parent.get());
}

// Adds up files and bytes through all levels: files of 100 and 50 bytes beside a folder holding
// one of 10 give 3 files and 160 bytes. Folders add nothing of their own, and a link stops the
// whole count with a refusal.
DirectoryMeasurement measureOpenDirectory(int directory)
{
    DirectoryMeasurement measurement;
    for (const DirectoryEntry &entry : DirectoryTree::entries(directory)) {
        // Names starting with a dot are passed over before their kind is looked at, so neither
        // they nor anything below them shows in the totals.
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        switch (entry.status.kind) {
        case FileKind::symbolicLink:
            throw LocalDataMaintenanceError(LocalDataMaintenanceError::Case::unsafeStagingDirectory);
        case FileKind::regular:
            measurement.fileCount += 1;
            measurement.byteCount += entry.status.size;
            break;
        case FileKind::directory: {
            FileDescriptor folder;
            try {
                // Opened by name relative to the folder being listed, not by full path, so the
                // walk stays below the descriptor it started from.
                folder = DirectoryTree::openFolder(entry.name, directory);
            } catch (const FileSystemError &error) {
                if (isLinkRefusal(error))
                    throw LocalDataMaintenanceError(LocalDataMaintenanceError::Case::unsafeStagingDirectory);
                throw;
            }
            const DirectoryMeasurement inner = measureOpenDirectory(folder.get());
            measurement.fileCount += inner.fileCount;
            measurement.byteCount += inner.byteCount;
            break;
        }
        case FileKind::other:
            break;
        }
    }
    return measurement;
}

// The staging folder, reached from the data folder one component at a time so that a link anywhere on
// the way refuses; an invalid descriptor when it is missing.
FileDescriptor openStagingFolder(const QString &dataRoot, const QString &staging)
{
    try {
        const FileDescriptor dataFolder = openFolderItself(dataRoot);
        // Cutting by length works only because isSafeStagingRoot has already shown that staging
        // begins with the data folder. Both are brought to the same Unicode form first; otherwise
        // an accented letter stored as one or two units would shift the cut.
        const QString below = staging.normalized(QString::NormalizationForm_C)
                                  .mid(dataRoot.normalized(QString::NormalizationForm_C).size());
        return DirectoryTree::openBelow(dataFolder.get(), below);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == ELOOP)
            throw LocalDataMaintenanceError(LocalDataMaintenanceError::Case::unsafeStagingDirectory);
        // Nothing has reported a folder here yet, so ENOTDIR counts as missing, unlike in
        // isLinkRefusal. Other errors, such as denied access, are passed on so they do not look
        // like an empty staging folder.
        if (error.errorNumber() != ENOENT && error.errorNumber() != ENOTDIR)
            throw;
    }
    return {};
}

// The folder the data folder sits in; absent when it is missing.
std::optional<FileDescriptor> openFolderHoldingRoot(const QString &root)
{
    try {
        return PosixFiles::openDirectory(parentPath(root) + QStringLiteral("/."));
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == ENOENT || error.errorNumber() == ENOTDIR)
            return std::nullopt;
        throw;
    }
}

} // namespace

LocalDataMaintenanceService::LocalDataMaintenanceService()
    : LocalDataMaintenanceService(defaultApplicationSupportRoot(),
                                  defaultApplicationSupportRoot() + QLatin1Char('/') + stagingFolderName())
{
}

// The paths are kept as given. They are standardized and checked when a method uses them, so a
// refusal comes from the operation and not from construction.
LocalDataMaintenanceService::LocalDataMaintenanceService(QString applicationSupportRoot, QString stagingRoot)
    : m_applicationSupportRoot(std::move(applicationSupportRoot)), m_stagingRoot(std::move(stagingRoot))
{
}

QString LocalDataMaintenanceService::defaultApplicationSupportRoot()
{
    // Without a data location the temporary folder stands in; with an empty base the result would
    // lie directly under "/".
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return standardized(base + QLatin1Char('/') + applicationFolderName());
}

// Makes the path absolute and removes "." and ".." as text only: /a/x/../b becomes /a/b. Links are
// not resolved, so a link stays visible to the later checks.
QString LocalDataMaintenanceService::standardized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A comparison of names, not of what is on disk. The added slash keeps siblings apart: /a/data2 is
// not inside /a/data, while /a/data itself counts as inside.
bool LocalDataMaintenanceService::isPath(const QString &path, const QString &folder)
{
    const QString inner = standardized(path).normalized(QString::NormalizationForm_C);
    const QString outer = standardized(folder).normalized(QString::NormalizationForm_C);
    return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}

// A missing path throws instead of answering false, so callers first ask whether it exists.
bool LocalDataMaintenanceService::isSymbolicLink(const QString &path)
{
    const std::optional<FileStatus> status = PosixFiles::status(path);
    if (!status)
        throw FileSystemError(QStringLiteral("fstatat"), ENOENT, path);
    return status->kind == FileKind::symbolicLink;
}

// Besides the default location, a folder elsewhere is accepted when it has the application's
// folder name and does not sit directly under "/". With the name App, /tmp/run/App passes and /App
// does not.
bool LocalDataMaintenanceService::isExpectedApplicationSupportRoot(const QString &root) const
{
    const QString candidate = standardized(root);
    if (TextRules::equalCanonically(candidate, defaultApplicationSupportRoot()))
        return true;
    if (!TextRules::equalCanonically(lastComponent(candidate), applicationFolderName()))
        return false;
    return parentPath(candidate) != QLatin1String("/");
}

// Expects a standardized path, because lastComponent is applied to it as it stands.
void LocalDataMaintenanceService::checkApplicationSupportRoot(const QString &root) const
{
    if (!TextRules::equalCanonically(lastComponent(root), applicationFolderName())
        || !isExpectedApplicationSupportRoot(root))
        throw LocalDataMaintenanceError(LocalDataMaintenanceError::Case::unsafeApplicationSupportRoot);
}

// Looks at names and at the two end folders only; links between them are left to
// openStagingFolder. A folder that does not exist yet passes, since there is nothing to remove.
bool LocalDataMaintenanceService::isSafeStagingRoot() const
{
    const QString dataRoot = standardized(m_applicationSupportRoot);
    const QString staging = standardized(m_stagingRoot);
    if (!TextRules::equalCanonically(lastComponent(dataRoot), applicationFolderName()))
        return false;
    if (!isPath(staging, dataRoot))
        return false;
    if (PosixFiles::status(dataRoot) && isSymbolicLink(dataRoot))
        return false;
    if (PosixFiles::status(staging) && isSymbolicLink(staging))
        return false;
    return true;
}

// A path that is missing or is not a folder measures as zero files and zero bytes, so callers need
// not check for it first.
DirectoryMeasurement LocalDataMaintenanceService::measureDirectory(const QString &path)
{
    FileDescriptor folder;
    try {
        folder = openFolderItself(standardized(path));
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == ELOOP)
            throw LocalDataMaintenanceError(LocalDataMaintenanceError::Case::unsafeStagingDirectory);
        if (error.errorNumber() == ENOENT || error.errorNumber() == ENOTDIR)
            return {};
        throw;
    }
    return measureOpenDirectory(folder.get());
}

// Tasks are handled one after another in the set's unspecified order. If one throws, those before
// it are already gone and no summary is returned.
StagingDirectoryRemovalSummary LocalDataMaintenanceService::removeStagingDirectories(const QSet<QUuid> &taskIDs) const
{
    using Case = LocalDataMaintenanceError::Case;
    if (!isSafeStagingRoot())
        throw LocalDataMaintenanceError(Case::unsafeStagingDirectory);

    const QString staging = standardized(m_stagingRoot);
    const FileDescriptor stagingFolder = openStagingFolder(standardized(m_applicationSupportRoot), staging);

    StagingDirectoryRemovalSummary summary;
    for (const QUuid &taskID : taskIDs) {
        const QString name = taskFolderName(taskID);
        if (!isPath(staging + QLatin1Char('/') + name, staging))
            throw LocalDataMaintenanceError(Case::unsafeStagingDirectory);
        // The name check above still runs for each task when staging is missing; only the disk
        // work is skipped.
        if (!stagingFolder.isValid())
            continue;
        // Looked up inside the open staging folder, so the same folder is used for the check, the
        // measuring and the removal.
        const std::optional<FileStatus> status = PosixFiles::status(name, stagingFolder.get());
        if (!status)
            continue;
        if (status->kind == FileKind::symbolicLink)
            throw LocalDataMaintenanceError(Case::unsafeStagingDirectory);
        DirectoryMeasurement measurement;
        if (status->kind == FileKind::directory) {
            FileDescriptor folder;
            try {
                folder = DirectoryTree::openFolder(name, stagingFolder.get());
            } catch (const FileSystemError &error) {
                if (isLinkRefusal(error))
                    throw LocalDataMaintenanceError(Case::unsafeStagingDirectory);
                throw;
            }
            // Must come before the removal, as nothing is left to count afterwards. It also means
            // that a link found inside refuses this task while its folder is still whole.
            measurement = measureOpenDirectory(folder.get());
        }
        // An entry that is not a folder is removed as well; it counts as one removal and adds no
        // files or bytes.
        DirectoryTree::removeRecursively(name, stagingFolder.get());
        summary.removedDirectoryCount += 1;
        summary.fileCount += measurement.fileCount;
        summary.byteCount += measurement.byteCount;
    }
    return summary;
}

void LocalDataMaintenanceService::removeStagingTemporaries() const
{
    if (!isSafeStagingRoot())
        throw LocalDataMaintenanceError(LocalDataMaintenanceError::Case::unsafeStagingDirectory);
    const QString staging = standardized(m_stagingRoot);
    const FileDescriptor stagingFolder = openStagingFolder(standardized(m_applicationSupportRoot), staging);
    if (!stagingFolder.isValid())
        return;
    for (const DirectoryEntry &entry : DirectoryTree::entries(stagingFolder.get())) {
        // Only the task folders the stager makes; anything else in staging is not ours to judge.
        const QUuid taskID = QUuid::fromString(entry.name);
        // Writing the identifier out again and comparing accepts only the exact lower-case form
        // without braces. QUuid also reads upper case and braces, so parsing alone would let other
        // names through. An unreadable name parses to the null identifier and is skipped.
        if (entry.status.kind != FileKind::directory || taskID.isNull() || taskFolderName(taskID) != entry.name)
            continue;
        StagingTemporaryName::removeFrom(staging + QLatin1Char('/') + entry.name);
    }
}

void LocalDataMaintenanceService::removeStoreTemporaries(const QStringList &prefixes, const QStringList &fixedNames) const
{
    const QString root = standardized(m_applicationSupportRoot);
    checkApplicationSupportRoot(root);
    // A missing data folder holds no temporaries and is no error. Anything there that is not a
    // folder, a link included, refuses before a file is touched.
    const std::optional<FileStatus> status = PosixFiles::status(root);
    if (!status)
        return;
    if (status->kind != FileKind::directory)
        throw LocalDataMaintenanceError(LocalDataMaintenanceError::Case::unsafeApplicationSupportRoot);
    LocalStoreFiles::removeTemporaries(root, prefixes);
    for (const QString &name : fixedNames)
        LocalStoreFiles::removeTemporary(root, name);
}

// A rename within one parent folder takes the data out of use in a single step, however large it
// is; the slow deletion is left to removeSetAsideLocalData.
void LocalDataMaintenanceService::setAllLocalDataAside() const
{
    const QString root = standardized(m_applicationSupportRoot);
    checkApplicationSupportRoot(root);
    const std::optional<FileDescriptor> parent = openFolderHoldingRoot(root);
    if (!parent)
        return;
    const QString name = lastComponent(root);
    const std::optional<FileStatus> status = PosixFiles::status(name, parent->get());
    // Returning here also leaves an earlier set-aside folder alone: it is removed only when there
    // is new data to take its place.
    if (!status)
        return;
    if (status->kind == FileKind::symbolicLink)
        throw LocalDataMaintenanceError(LocalDataMaintenanceError::Case::unsafeApplicationSupportRoot);
    // What an earlier clear could not remove is nobody's record any more.
    DirectoryTree::removeRecursively(setAsideFolderName(), parent->get());
    // The target name has to be free by now, because a rename onto a folder that still has
    // contents fails.
    PosixFiles::rename(name, setAsideFolderName(), parent->get(), parent->get());
}

// Belongs after setAllLocalDataAside. The rename is recorded in the parent folder, so that is what
// gets synchronized; until then a power loss could bring the old name back.
void LocalDataMaintenanceService::makeSetAsideDurable() const
{
    const QString root = standardized(m_applicationSupportRoot);
    checkApplicationSupportRoot(root);
    if (const std::optional<FileDescriptor> parent = openFolderHoldingRoot(root))
        PosixFiles::synchronize(parent->get());
}

// True for an entry of any kind under the set-aside name, which shows that a clear was begun and
// its removal has not finished.
bool LocalDataMaintenanceService::hasSetAsideLocalData() const
{
    const QString root = standardized(m_applicationSupportRoot);
    checkApplicationSupportRoot(root);
    const std::optional<FileDescriptor> parent = openFolderHoldingRoot(root);
    return parent && PosixFiles::status(setAsideFolderName(), parent->get());
}

void LocalDataMaintenanceService::removeSetAsideLocalData() const
{
    const QString root = standardized(m_applicationSupportRoot);
    checkApplicationSupportRoot(root);
    // With no parent folder there is nothing set aside, so the call ends quietly.
    if (const std::optional<FileDescriptor> parent = openFolderHoldingRoot(root))
        DirectoryTree::removeRecursively(setAsideFolderName(), parent->get());
}

void LocalDataMaintenanceService::recreateApplicationSupportRoot() const
{
    const QString root = standardized(m_applicationSupportRoot);
    checkApplicationSupportRoot(root);
    SafeFiles::createPrivateDirectory(root);
    // Opened without following a link, so the mode lands on the folder itself.
    const FileDescriptor folder = openFolderItself(root);
    // 0700 lets only the owner list, change and enter the folder. Setting it here makes the result
    // independent of the mode the folder had before.
    PosixFiles::changeMode(folder.get(), 0700);
}
