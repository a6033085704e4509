#include "JSONMessagesSyncCursorStore.h"

#include "model/DecodingError.h"
#include "model/JsonTree.h"
#include "model/JsonWriter.h"
#include "model/JsonReader.h"
#include "model/LocalDataMaintenanceService.h"
#include "model/LocalStoreFiles.h"
#include "platform/core/DateFormats.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"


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
    const auto write = [](const MessagesReadCursor &value, JsonWriter &writer) {
        writer.insert("databaseDate", value.databaseDate);
        writer.insert("messageID", value.messageID);
        writer.insert("receivedAt", DateFormats::secondsSinceReferenceDate(value.receivedAt));
    };
    return JsonWriter::object(cursor, write, JsonWriter::Layout::indented);
}

MessagesReadCursor JSONMessagesSyncCursorStore::decode(const QByteArray &bytes)
{
    const JsonTree tree = JsonTree::parse(bytes);
    const JsonReader reader(tree.root(), JsonPath());
    // The date is a number of seconds here, not the ISO-8601 text of the other files.
    const QString dateKey = QStringLiteral("receivedAt");
    const std::optional<JsonValue> receivedAt = tree.root().member(dateKey);
    if (!receivedAt)
        throw DecodingError(DecodingError::Case::keyNotFound, reader.pathFor(dateKey));
    if (!receivedAt->isNumber())
        throw DecodingError(DecodingError::Case::typeMismatch, reader.pathFor(dateKey));
    return MessagesReadCursor{.databaseDate = reader.optionalInt64(QStringLiteral("databaseDate")),
                              .receivedAt = DateFormats::dateFromReferenceSeconds(receivedAt->toDouble()),
                              .messageID = reader.int64(QStringLiteral("messageID"))};
}

std::optional<MessagesReadCursor> JSONMessagesSyncCursorStore::loadBlocking(const QString &path)
{
    if (!PosixFiles::status(path))
        return std::nullopt;
    LocalStoreFiles::setPrivateFileMode(path);
    const std::optional<QByteArray> bytes = SafeFiles::readFile(path, qint64(1) << 20);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

void JSONMessagesSyncCursorStore::saveBlocking(const QString &path, const MessagesReadCursor &cursor)
{
    LocalStoreFiles::preparePrivateDirectory(LocalStoreFiles::folderOf(path));
    // A fixed temporary name: a leftover from a crash is replaced by the next save.
    SafeFiles::writeAtomically(path, encode(cursor), temporaryName());
}
