#include "Bookmark.h"

#include "platform/files/FileSystemError.h"
#include "platform/files/PosixFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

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
    const bool sameFolder = status && status->kind == FileKind::directory && status->identity == recorded;
    return ResolvedBookmark{.path = path, .recordedIdentity = recorded, .isStale = !sameFolder};
}

bool Bookmark::startAccessing(const QString &folderPath)
{
    return ::access(PosixFiles::encodedPath(folderPath).constData(), R_OK | X_OK) == 0;
}

void Bookmark::stopAccessing(const QString &)
{
}
