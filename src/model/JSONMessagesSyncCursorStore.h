#pragma once

#include "model/MessagesSyncCursorPersisting.h"
#include "platform/core/SerialExecutor.h"

#include <QByteArray>
#include <QString>

// The messages cursor in "messages-sync-cursor-v1.json" (0600, folder 0700), its date stored as seconds
// since 2001-01-01T00:00:00Z. A switch to another Messages file is saved in the same object, beside the
// new file's cursor, as "switchDatabasePath" and "switchTaskRowIDs"; a file without them has no switch
// under way, and a reader that knows nothing of them still reads the cursor. One call at a time, off the
// main thread. Throws FileSystemError and DecodingError.
class JSONMessagesSyncCursorStore final : public MessagesSyncCursorPersisting
{
public:
    // Without a path, the default file in the local data folder. Touches no file.
    explicit JSONMessagesSyncCursorStore(std::optional<QString> fileURL = std::nullopt);

    static QString fileName() { return QStringLiteral("messages-sync-cursor-v1.json"); }
    // The fixed name every save writes before it moves the file over the cursor's; the start removes one
    // a kill left behind.
    static QString temporaryName() { return QLatin1Char('.') + fileName() + QStringLiteral(".tmp"); }
    // A switch stores each moved task's row IDs: far above what a switch of 10 000 tasks writes (about 1 MB).
    static constexpr qint64 maximumFileSize = qint64(32) << 20;
    static QString defaultFileURL();
    QString fileURL() const { return m_fileURL; }

    QCoro::Task<std::optional<MessagesReadCursor>> load() override;
    QCoro::Task<> save(MessagesReadCursor cursor) override;
    QCoro::Task<std::optional<MessagesDatabaseSwitchRecord>> loadSwitch() override;
    QCoro::Task<> saveSwitch(MessagesReadCursor cursor, MessagesDatabaseSwitchRecord record) override;

    static QByteArray encode(const MessagesReadCursor &cursor,
                             const std::optional<MessagesDatabaseSwitchRecord> &record = std::nullopt);
    static MessagesReadCursor decode(const QByteArray &bytes);
    // The switch the file holds beside its cursor, if any.
    static std::optional<MessagesDatabaseSwitchRecord> decodeSwitch(const QByteArray &bytes);

private:
    static std::optional<QByteArray> readBlocking(const QString &path);
    static void saveBlocking(const QString &path, const QByteArray &bytes);

    QString m_fileURL;
    SerialExecutor m_executor;
};
