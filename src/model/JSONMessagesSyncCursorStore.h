#pragma once

#include "model/MessagesSyncCursorPersisting.h"
#include "platform/core/SerialExecutor.h"

#include <QByteArray>
#include <QString>

// The messages cursor in "messages-sync-cursor-v1.json" (0600, folder 0700), its date stored as seconds
// since 2001-01-01T00:00:00Z. One call at a time, off the main thread. Throws FileSystemError and
// DecodingError.
class JSONMessagesSyncCursorStore final : public MessagesSyncCursorPersisting
{
public:
    // Without a path, the default file in the local data folder. Touches no file.
    explicit JSONMessagesSyncCursorStore(std::optional<QString> fileURL = std::nullopt);

    static QString fileName() { return QStringLiteral("messages-sync-cursor-v1.json"); }
    // The fixed name every save writes before it moves the file over the cursor's; the start removes one
    // a kill left behind.
    static QString temporaryName() { return QLatin1Char('.') + fileName() + QStringLiteral(".tmp"); }
    static QString defaultFileURL();
    QString fileURL() const { return m_fileURL; }

    QCoro::Task<std::optional<MessagesReadCursor>> load() override;
    QCoro::Task<> save(MessagesReadCursor cursor) override;

    static QByteArray encode(const MessagesReadCursor &cursor);
    static MessagesReadCursor decode(const QByteArray &bytes);

private:
    static std::optional<MessagesReadCursor> loadBlocking(const QString &path);
    static void saveBlocking(const QString &path, const MessagesReadCursor &cursor);

    QString m_fileURL;
    SerialExecutor m_executor;
};
