#pragma once

#include "model/CaseDirectoryBindingPersisting.h"
#include "platform/core/SerialExecutor.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The confirmed case folders in "case-directory-bindings-v1.json" (0600, folder 0700): one indented
// JSON array sorted by path, replaced whole through a synchronised temporary file on every save.
// One call at a time, off the main thread. Throws FileSystemError and DecodingError.
class JSONCaseDirectoryBindingStore final : public CaseDirectoryBindingPersisting
{
public:
    // Without a path, the default file in the local data folder. Touches no file.
    explicit JSONCaseDirectoryBindingStore(std::optional<QString> fileURL = std::nullopt);

    static QString fileName() { return QStringLiteral("case-directory-bindings-v1.json"); }
    // What the temporary file of a save is named after (LocalStoreFiles::temporaryName).
    static QString temporaryPrefix() { return QStringLiteral("case-directory-bindings"); }
    static QString defaultFileURL();
    QString fileURL() const { return m_fileURL; }

    QCoro::Task<QList<CaseDirectoryBinding>> loadBindings() override;
    QCoro::Task<> saveBindings(QList<CaseDirectoryBinding> bindings) override;
    QCoro::Task<> upsertBinding(CaseDirectoryBinding binding) override;

    // Blocking steps, for callers already off the main thread.
    static void prepareDirectory(const QString &path);
    // The folder, and the file holding "[]" when there was none; the file is 0600 afterwards.
    static void prepareFile(const QString &path);

    // Ascending by path, compared by code points of the composed form; equal paths keep their order.
    static QList<CaseDirectoryBinding> sortedByPath(QList<CaseDirectoryBinding> bindings);
    static QByteArray encode(const QList<CaseDirectoryBinding> &bindings);
    static QList<CaseDirectoryBinding> decode(const QByteArray &bytes);

private:
    static QList<CaseDirectoryBinding> loadBlocking(const QString &path);
    static void saveBlocking(const QString &path, const QList<CaseDirectoryBinding> &bindings);

    QString m_fileURL;
    SerialExecutor m_executor;
};
