#include "JSONMessagesSyncCursorStore.h"

#include "model/DecodingError.h"
#include "model/JsonDocuments.h"
#include "model/JsonReader.h"
#include "model/LocalDataMaintenanceService.h"
#include "model/LocalStoreFiles.h"
#include "platform/core/DateFormats.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"

#include <QJsonObject>

JSONMessagesSyncCursorStore::JSONMessagesSyncCursorStore(std::optional<QString> fileURL)
    : m_fileURL(fileURL.value_or(defaultFileURL()))
{
}

QString JSONMessagesSyncCursorStore::defaultFileURL()
{
    return LocalDataMaintenanceService::defaultApplicationSupportRoot() + QLatin1Char('/') + fileName();
}

QCoro::Task<std::optional<MessagesReadCursor>> JSONMessagesSyncCursorStore::load()
{
    const QString path = m_fileURL;
    return m_executor.run([path] { return loadBlocking(path); });
}

QCoro::Task<> JSONMessagesSyncCursorStore::save(MessagesReadCursor cursor)
{
    const QString path = m_fileURL;
    return m_executor.run([path, cursor] { saveBlocking(path, cursor); });
}

QByteArray JSONMessagesSyncCursorStore::encode(const MessagesReadCursor &cursor)
{
    QJsonObject object;
    if (cursor.databaseDate)
        object.insert(QStringLiteral("databaseDate"), QJsonValue(*cursor.databaseDate));
    object.insert(QStringLiteral("messageID"), QJsonValue(cursor.messageID));
    object.insert(QStringLiteral("receivedAt"), DateFormats::secondsSinceReferenceDate(cursor.receivedAt));
    return JsonDocuments::pretty(object);
}

MessagesReadCursor JSONMessagesSyncCursorStore::decode(const QByteArray &bytes)
{
    const QJsonValue document = JsonDocuments::parse(bytes);
    const JsonReader reader(document, QString());
    // The date is a number of seconds here, not the ISO-8601 text of the other files.
    const QString dateKey = QStringLiteral("receivedAt");
    const QJsonValue receivedAt = document.toObject().value(dateKey);
    if (receivedAt.isUndefined())
        throw DecodingError(DecodingError::Case::keyNotFound, reader.pathFor(dateKey));
    if (!receivedAt.isDouble())
        throw DecodingError(DecodingError::Case::typeMismatch, reader.pathFor(dateKey));
    return MessagesReadCursor{.databaseDate = reader.optionalInt64(QStringLiteral("databaseDate")),
                              .receivedAt = DateFormats::dateFromReferenceSeconds(receivedAt.toDouble()),
                              .messageID = reader.int64(QStringLiteral("messageID"))};
}

std::optional<MessagesReadCursor> JSONMessagesSyncCursorStore::loadBlocking(const QString &path)
{
    if (!PosixFiles::status(path))
        return std::nullopt;
    LocalStoreFiles::setPrivateFileMode(path);
    const std::optional<QByteArray> bytes = SafeFiles::readFile(path);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

void JSONMessagesSyncCursorStore::saveBlocking(const QString &path, const MessagesReadCursor &cursor)
{
    LocalStoreFiles::preparePrivateDirectory(LocalStoreFiles::folderOf(path));
    // A fixed temporary name: a leftover from a crash is replaced by the next save.
    LocalStoreFiles::replaceFile(path, encode(cursor), QLatin1Char('.') + fileName() + QStringLiteral(".tmp"));
}
