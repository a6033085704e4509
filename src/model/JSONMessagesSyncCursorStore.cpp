/*
 * Turns a read cursor, and during a switch the record beside it, into one small JSON object on
 * disk and back. A load goes through readBlocking and then decode or decodeSwitch; a save goes
 * through encode and then saveBlocking, all on the executor. Every save replaces the whole object:
 * save passes no record, which is how a stored switch is removed, while saveSwitch puts cursor and
 * record into a single write so that they change together.
 */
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

namespace {

// The cursor and, while a switch is under way, the switch; keys in sorted order.
struct CursorFileContent {
    MessagesReadCursor cursor {};
    std::optional<MessagesDatabaseSwitchRecord> record {};
};

// The calls follow the sorted order of the keys ("mergedIntoMessageID" before "messageID", r
// before s); a new key belongs at its sorted place.
void writeTaskRowIDs(const MessagesDatabaseSwitchRecord::TaskRowIDs &task, JsonWriter &writer)
{
    writer.insert("id", task.taskID);
    writer.insert("mergedIntoMessageID", task.mergedIntoMessageID);
    writer.insert("messageID", task.messageID);
    writer.insert("multipartMessageIDs", task.multipartMessageIDs);
}

// The path says where this entry sits in the document, so an error can point at it. The two
// optional fields may be absent; the ID and the message ID may not.
MessagesDatabaseSwitchRecord::TaskRowIDs readTaskRowIDs(const JsonValue &value, const JsonPath &path)
{
    const JsonReader reader(value, path);
    return MessagesDatabaseSwitchRecord::TaskRowIDs{
        .taskID = reader.uuid(QStringLiteral("id")),
        .messageID = reader.int64(QStringLiteral("messageID")),
        .multipartMessageIDs = reader.optionalInt64List(QStringLiteral("multipartMessageIDs")),
        .mergedIntoMessageID = reader.optionalInt64(QStringLiteral("mergedIntoMessageID"))};
}

} // namespace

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
    // The step captures a copy of the path instead of the store itself, so it touches no member
    // while it runs.
    const QString path = m_fileURL;
    return m_executor.run([path]() -> std::optional<MessagesReadCursor> {
        const std::optional<QByteArray> bytes = readBlocking(path);
        // A missing file means no cursor yet; a file that exists but cannot be decoded throws
        // instead.
        if (!bytes)
            return std::nullopt;
        return decode(*bytes);
    });
}

QCoro::Task<> JSONMessagesSyncCursorStore::save(MessagesReadCursor cursor)
{
    const QString path = m_fileURL;
    return m_executor.run([path, cursor] { saveBlocking(path, encode(cursor)); });
}

QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> JSONMessagesSyncCursorStore::loadSwitch()
{
    const QString path = m_fileURL;
    return m_executor.run([path]() -> std::optional<MessagesDatabaseSwitchRecord> {
        const std::optional<QByteArray> bytes = readBlocking(path);
        if (!bytes)
            return std::nullopt;
        // Empty also when the file has a cursor but no switch, so a caller cannot tell that from a
        // missing file.
        return decodeSwitch(*bytes);
    });
}

QCoro::Task<> JSONMessagesSyncCursorStore::saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record)
{
    const QString path = m_fileURL;
    return m_executor.run([path, cursor, record] { saveBlocking(path, encode(cursor, record)); });
}

QByteArray JSONMessagesSyncCursorStore::encode(const MessagesReadCursor &cursor,
                                               const std::optional<MessagesDatabaseSwitchRecord> &record)
{
    const auto write = [](const CursorFileContent &content, JsonWriter &writer) {
        writer.insert("databaseDate", content.cursor.databaseDate);
        writer.insert("messageID", content.cursor.messageID);
        // Stored as a plain number: 2001-01-02T00:00:00Z becomes 86400.
        writer.insert("receivedAt", DateFormats::secondsSinceReferenceDate(content.cursor.receivedAt));
        // Both switch keys are written or neither; decodeSwitch relies on this when it takes the
        // path as the sign of a switch.
        if (content.record) {
            writer.insert("switchDatabasePath", content.record->databasePath);
            writer.insertList("switchTaskRowIDs", content.record->tasks, writeTaskRowIDs);
        }
    };
    return JsonWriter::object(CursorFileContent{.cursor = cursor, .record = record}, write, JsonWriter::Layout::indented);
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
    // Checked before the conversion, so a date stored as text is reported as a wrong type, apart
    // from a missing key.
    if (!receivedAt->isNumber())
        throw DecodingError(DecodingError::Case::typeMismatch, reader.pathFor(dateKey));
    return MessagesReadCursor{.databaseDate = reader.optionalInt64(QStringLiteral("databaseDate")),
                              .receivedAt = DateFormats::dateFromReferenceSeconds(receivedAt->toDouble()),
                              .messageID = reader.int64(QStringLiteral("messageID"))};
}

std::optional<MessagesDatabaseSwitchRecord> JSONMessagesSyncCursorStore::decodeSwitch(const QByteArray &bytes)
{
    const JsonTree tree = JsonTree::parse(bytes);
    const JsonReader reader(tree.root(), JsonPath());
    const std::optional<QString> databasePath = reader.optionalString(QStringLiteral("switchDatabasePath"));
    // Without the path there is no switch, even if a task list is present; with it, the list is
    // required.
    if (!databasePath)
        return std::nullopt;
    return MessagesDatabaseSwitchRecord{.databasePath = *databasePath,
                                        .tasks = reader.list(QStringLiteral("switchTaskRowIDs"), readTaskRowIDs)};
}

std::optional<QByteArray> JSONMessagesSyncCursorStore::readBlocking(const QString &path)
{
    if (!PosixFiles::status(path))
        return std::nullopt;
    // Narrows the file's mode on every load, before its content is read.
    LocalStoreFiles::setPrivateFileMode(path);
    return SafeFiles::readFile(path, maximumFileSize);
}

// The bytes arrive fully encoded, so an encoding error leaves the old file untouched. Saves must
// stay on the one executor, since they share a temporary name.
void JSONMessagesSyncCursorStore::saveBlocking(const QString &path, const QByteArray &bytes)
{
    LocalStoreFiles::preparePrivateDirectory(LocalStoreFiles::folderOf(path));
    // A fixed temporary name: a leftover from a crash is replaced by the next save.
    SafeFiles::writeAtomically(path, bytes, temporaryName());
}
