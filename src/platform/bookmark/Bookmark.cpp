#include "Bookmark.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <blkid/blkid.h>

#include <cstring>
#include <memory>

#include <linux/magic.h>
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

namespace {

// What the volume on a block device says of itself: its UUID and its file-system type. Reading the
// device needs access to it; without, both stay empty.
struct VolumeLabel {
    QString uuid {};
    QString type {};
};

VolumeLabel probeVolume(quint64 device)
{
    const std::unique_ptr<char, decltype(&std::free)> node(blkid_devno_to_devname(dev_t(device)), &std::free);
    if (!node)
        return {};
    const std::unique_ptr<blkid_struct_probe, decltype(&blkid_free_probe)> probe(
        blkid_new_probe_from_filename(node.get()), &blkid_free_probe);
    if (!probe)
        return {};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
    if (blkid_do_safeprobe(probe.get()) != 0)
        return {};
    VolumeLabel label;
    const char *value = nullptr;
    if (blkid_probe_lookup_value(probe.get(), "UUID", &value, nullptr) == 0 && value)
        label.uuid = QString::fromUtf8(value);
    if (blkid_probe_lookup_value(probe.get(), "TYPE", &value, nullptr) == 0 && value)
        label.type = QString::fromUtf8(value);
    return label;
}

// FAT and exFAT keep no inode numbers: Linux makes them up per mount, so a folder on such a drive shows
// another number after the drive is mounted again.
bool keepsInodeNumbers(const QString &path, const VolumeLabel &volume)
{
    static const QStringList withoutInodes = {QStringLiteral("exfat"), QStringLiteral("vfat"), QStringLiteral("msdos")};
    if (withoutInodes.contains(volume.type))
        return false;
    constexpr long exfatMagic = 0x2011BAB0;
    struct statfs fileSystem {};
    return ::statfs(PosixFiles::encodedPath(path).constData(), &fileSystem) != 0
        || (long(fileSystem.f_type) != exfatMagic && long(fileSystem.f_type) != MSDOS_SUPER_MAGIC);
}

}

// Names the file system that holds `path` so that the name survives a remount, when a removable drive
// may come back under another device number: the UUID udev lists for its block device, else the one
// the volume itself holds, else the kernel's file-system ID. Only when none is known does the device
// number stand in.
static QString fileSystemIdentifier(const QString &path, quint64 device, const VolumeLabel &volume)
{
    const QDir byUUID(QStringLiteral("/dev/disk/by-uuid"));
    for (const QString &uuid : byUUID.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat entry {};
        if (::stat(PosixFiles::encodedPath(byUUID.filePath(uuid)).constData(), &entry) == 0 && S_ISBLK(entry.st_mode)
            && quint64(entry.st_rdev) == device)
            return QStringLiteral("uuid:") + uuid;
    }
    if (!volume.uuid.isEmpty())
        return QStringLiteral("uuid:") + volume.uuid;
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
    const VolumeLabel volume = probeVolume(status->identity.device);
    const QString fileSystem = fileSystemIdentifier(path, status->identity.device, volume);
    QJsonObject record{
        {QStringLiteral("kind"), QStringLiteral("tessarune-folder-bookmark")},
        {QStringLiteral("path"), path},
        {QStringLiteral("device"), QString::number(status->identity.device)},
        {QStringLiteral("fileSystem"), fileSystem},
        {QStringLiteral("inode"), QString::number(status->identity.inode)},
    };
    // Where the drive has no inode numbers of its own, its UUID and the path name the folder; without a
    // UUID the made-up number is all there is, and a remount makes the bookmark stale.
    if (fileSystem.startsWith(QLatin1String("uuid:")) && !keepsInodeNumbers(path, volume))
        record.insert(QStringLiteral("keepsInodeNumbers"), false);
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
    const QJsonValue fileSystem = record.value(QStringLiteral("fileSystem"));
    const bool comparesInode = record.value(QStringLiteral("keepsInodeNumbers")).toBool(true) || !fileSystem.isString();
    bool sameFolder = status && status->kind == FileKind::directory
        && (!comparesInode || status->identity.inode == recorded.inode);
    if (sameFolder) {
        // Bookmarks made before the file system was recorded compare the device number.
        sameFolder = fileSystem.isString()
                         ? fileSystem.toString()
                               == fileSystemIdentifier(path, status->identity.device, probeVolume(status->identity.device))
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
