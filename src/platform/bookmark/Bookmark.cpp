#include "Bookmark.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

BookmarkError::BookmarkError(Case errorCase, QString path)
    : ServiceError(messageFor(errorCase, path)), m_case(errorCase)
{
}

QString BookmarkError::messageFor(Case errorCase, const QString &path)
{
    switch (errorCase) {
    case Case::notAFolder:
        return QStringLiteral("所选位置不是文件夹：%1").arg(path);
    case Case::symbolicLink:
        return QStringLiteral("不能使用符号链接作为文件夹：%1").arg(path);
    case Case::unreadable:
        return QStringLiteral("无法访问文件夹：%1").arg(path);
    case Case::corrupt:
        return QStringLiteral("文件夹授权数据已损坏");
    }
    Q_UNREACHABLE();
}

// Names the file system that holds `path` so that the name survives a remount, when a removable drive
// may come back under another device number: the UUID udev lists for its block device, else the
// kernel's file-system ID. Only when neither is known does the device number stand in.
static QString fileSystemIdentifier(const QString &path, quint64 device)
{
    const QDir byUUID(QStringLiteral("/dev/disk/by-uuid"));
    for (const QString &uuid : byUUID.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat entry {};
        if (::stat(PosixFiles::encodedPath(byUUID.filePath(uuid)).constData(), &entry) == 0 && S_ISBLK(entry.st_mode)
            && quint64(entry.st_rdev) == device)
            return QStringLiteral("uuid:") + uuid;
    }
    struct statfs fileSystem {};
    if (::statfs(PosixFiles::encodedPath(path).constData(), &fileSystem) == 0) {
        quint64 fsid = 0;
        static_assert(sizeof(fileSystem.f_fsid) == sizeof(fsid));
        std::memcpy(&fsid, &fileSystem.f_fsid, sizeof(fsid));
        if (fsid != 0)
            return QStringLiteral("fsid:") + QString::number(fsid, 16);
    }
    return QStringLiteral("device:") + QString::number(device);
}

static std::optional<FileStatus> folderStatus(const QString &path)
{
    try {
        return PosixFiles::status(path);
    } catch (const FileSystemError &) {
        throw BookmarkError(BookmarkError::Case::unreadable, path);
    }
}

QByteArray Bookmark::create(const QString &folderPath)
{
    const QString path = QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath());
    const std::optional<FileStatus> status = folderStatus(path);
    if (!status)
        throw BookmarkError(BookmarkError::Case::unreadable, path);
    if (status->kind == FileKind::symbolicLink)
        throw BookmarkError(BookmarkError::Case::symbolicLink, path);
    if (status->kind != FileKind::directory)
        throw BookmarkError(BookmarkError::Case::notAFolder, path);
    const QJsonObject record{
        {QStringLiteral("kind"), QStringLiteral("tessarune-folder-bookmark")},
        {QStringLiteral("path"), path},
        {QStringLiteral("device"), QString::number(status->identity.device)},
        {QStringLiteral("fileSystem"), fileSystemIdentifier(path, status->identity.device)},
        {QStringLiteral("inode"), QString::number(status->identity.inode)},
    };
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

ResolvedBookmark Bookmark::resolve(const QByteArray &bookmarkData)
{
    const QJsonObject record = QJsonDocument::fromJson(bookmarkData).object();
    bool deviceOk = false;
    bool inodeOk = false;
    const QString path = record.value(QStringLiteral("path")).toString();
    const FileIdentity recorded{record.value(QStringLiteral("device")).toString().toULongLong(&deviceOk),
                                record.value(QStringLiteral("inode")).toString().toULongLong(&inodeOk)};
    if (record.value(QStringLiteral("kind")).toString() != QLatin1String("tessarune-folder-bookmark")
        || path.isEmpty() || !deviceOk || !inodeOk)
        throw BookmarkError(BookmarkError::Case::corrupt);
    const std::optional<FileStatus> status = folderStatus(path);
    bool sameFolder = status && status->kind == FileKind::directory && status->identity.inode == recorded.inode;
    if (sameFolder) {
        // Bookmarks made before the file system was recorded compare the device number.
        const QJsonValue fileSystem = record.value(QStringLiteral("fileSystem"));
        sameFolder = fileSystem.isString()
                         ? fileSystem.toString() == fileSystemIdentifier(path, status->identity.device)
                         : status->identity.device == recorded.device;
    }
    return ResolvedBookmark{.path = path, .recordedIdentity = recorded, .isStale = !sameFolder};
}

bool Bookmark::startAccessing(const QString &folderPath)
{
    return ::access(PosixFiles::encodedPath(folderPath).constData(), R_OK | X_OK) == 0;
}

void Bookmark::stopAccessing(const QString &)
{
}
