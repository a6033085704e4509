#pragma once

#include "model/DirectoryMeasurement.h"
#include "model/StagingDirectoryRemovalSummary.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

// The only destructive operations on the application's own data folder. Each first proves that the
// folders it was given are the application's own ("泰萨伦" where expected, staging inside it, no symbolic
// link on the way) and then works through directory descriptors, so a link planted later is not followed
// either. Synchronous; throws LocalDataMaintenanceError for a refusal and FileSystemError otherwise.
class LocalDataMaintenanceService
{
public:
    // The live service: the default data folder and its "DownloadStaging" folder.
    LocalDataMaintenanceService();
    LocalDataMaintenanceService(QString applicationSupportRoot, QString stagingRoot);

    static QString applicationFolderName() { return QStringLiteral("泰萨伦"); }
    static QString stagingFolderName() { return QStringLiteral("DownloadStaging"); }
    // Where the data folder goes, beside itself, while it is being cleared.
    static QString setAsideFolderName()
    {
        return QLatin1Char('.') + applicationFolderName() + QStringLiteral(".clearing");
    }
    // The user's data folder plus "泰萨伦" (the temporary folder when there is none); not created here.
    static QString defaultApplicationSupportRoot();

    QString applicationSupportRoot() const { return m_applicationSupportRoot; }
    QString stagingRoot() const { return m_stagingRoot; }

    // Removes the staging folder of each task (named by its lower-case ID). Folders removed before a
    // refusal or failure stay removed.
    StagingDirectoryRemovalSummary removeStagingDirectories(const QSet<QUuid> &taskIDs) const;
    // Removes the download and merge temporaries that killed runs left in the task folders
    // (StagingTemporaryName), nothing else.
    void removeStagingTemporaries() const;
    // Removes the temporaries that saves of the local stores, cut short by a kill, left in the data folder
    // itself: those named LocalStoreFiles::temporaryName(prefix) for one of the prefixes, and those of
    // fixed name. Nothing else goes; a missing data folder is nothing to do.
    void removeStoreTemporaries(const QStringList &prefixes, const QStringList &fixedNames) const;
    // Moves the data folder, with everything in it, aside in one rename (setAsideFolderName() beside it):
    // its records go as a whole, so a kill afterwards never leaves a data folder partly emptied. A folder
    // an earlier clear left aside is removed first; a missing data folder is nothing to do. The rename is
    // not flushed here: makeSetAsideDurable() does that, on whichever thread may wait for the disk.
    void setAllLocalDataAside() const;
    // Flushes the folder holding the data folder, so that the rename outlasts a power loss.
    void makeSetAsideDurable() const;
    // Whether a clearing left the data folder set aside.
    bool hasSetAsideLocalData() const;
    // Removes the folder set aside with everything in it; nothing there is nothing to do.
    void removeSetAsideLocalData() const;
    // Creates the data folder again (0700), also tightening an existing one.
    void recreateApplicationSupportRoot() const;

    bool isExpectedApplicationSupportRoot(const QString &root) const;
    bool isSafeStagingRoot() const;
    // Whether the item itself is a link; throws FileSystemError when nothing is there.
    static bool isSymbolicLink(const QString &path);
    // Regular files below the folder and their sizes, hidden names skipped; a visible link refuses.
    static DirectoryMeasurement measureDirectory(const QString &path);
    // Equal to `folder` or below it, after removing "." and ".." (links are not resolved).
    static bool isPath(const QString &path, const QString &folder);

    static QString standardized(const QString &path);

private:
    void checkApplicationSupportRoot(const QString &root) const;

    QString m_applicationSupportRoot;
    QString m_stagingRoot;
};
