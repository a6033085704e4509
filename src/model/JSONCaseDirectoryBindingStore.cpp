/*
 * Loads, saves and merges case folder bindings held in one JSON file. The public calls copy the
 * path and their arguments into a job for the executor, so the blocking work touches no member of
 * the store. Loading prepares the folder and file, clears leftover temporaries, then reads and
 * decodes; saving sorts, encodes and replaces the file. An upsert is a load, a merge by the
 * in-memory store's rule and a save, all in one job.
 */
#include "JSONCaseDirectoryBindingStore.h"

#include "model/DecodingError.h"
#include "model/InMemoryCaseDirectoryBindingStore.h"
#include "model/JSONDeliveryTaskStore.h"
#include "model/JsonTree.h"
#include "model/JsonReader.h"
#include "model/LocalDataMaintenanceService.h"
#include "model/LocalStoreFiles.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"


#include <algorithm>

JSONCaseDirectoryBindingStore::JSONCaseDirectoryBindingStore(std::optional<QString> fileURL)
    : m_fileURL(fileURL.value_or(defaultFileURL()))
{
}

QString JSONCaseDirectoryBindingStore::defaultFileURL()
{
    return LocalDataMaintenanceService::defaultApplicationSupportRoot() + QLatin1Char('/') + fileName();
}

QCoro::Task<QList<CaseDirectoryBinding>> JSONCaseDirectoryBindingStore::loadBindings()
{
    const QString path = m_fileURL;
    return m_executor.run([path] { return loadBlocking(path); });
}

QCoro::Task<> JSONCaseDirectoryBindingStore::saveBindings(QList<CaseDirectoryBinding> bindings)
{
    const QString path = m_fileURL;
    return m_executor.run([path, bindings] { saveBlocking(path, bindings); });
}

QCoro::Task<> JSONCaseDirectoryBindingStore::upsertBinding(CaseDirectoryBinding binding)
{
    const QString path = m_fileURL;
    // Read, merge and write in one call, so two upserts never interleave.
    return m_executor.run([path, binding] {
        // A read or decoding failure throws here, before the save, so a list that could not be
        // read is not replaced by one holding just the new binding.
        QList<CaseDirectoryBinding> bindings = loadBlocking(path);
        InMemoryCaseDirectoryBindingStore::upsert(bindings, binding);
        saveBlocking(path, bindings);
    });
}

void JSONCaseDirectoryBindingStore::prepareDirectory(const QString &path)
{
    LocalStoreFiles::preparePrivateDirectory(LocalStoreFiles::folderOf(path));
}

void JSONCaseDirectoryBindingStore::prepareFile(const QString &path)
{
    prepareDirectory(path);
    // Only a missing file gets the empty array; one that exists is left as it is, even with no
    // bytes in it.
    if (!PosixFiles::status(path))
        SafeFiles::writeAtomically(path, QByteArrayLiteral("[]"),
                                     LocalStoreFiles::temporaryName(temporaryPrefix()));
    // Applied to an existing file too, so each load restores the private mode.
    LocalStoreFiles::setPrivateFileMode(path);
}

QList<CaseDirectoryBinding> JSONCaseDirectoryBindingStore::sortedByPath(QList<CaseDirectoryBinding> bindings)
{
    // Two spellings that compose to the same text count as equal here, but upsert compares the raw
    // text and keeps them as separate bindings.
    std::stable_sort(bindings.begin(), bindings.end(),
                     [](const CaseDirectoryBinding &left, const CaseDirectoryBinding &right) {
                         // UTF-16 order puts U+E000…U+FFFF after the surrogate pairs; code points do not.
                         return left.directoryPath.normalized(QString::NormalizationForm_C).toUcs4()
                                < right.directoryPath.normalized(QString::NormalizationForm_C).toUcs4();
                     });
    return bindings;
}

QByteArray JSONCaseDirectoryBindingStore::encode(const QList<CaseDirectoryBinding> &bindings)
{
    return JsonWriter::array(bindings, &CaseDirectoryBinding::writeJson, JsonWriter::Layout::indented);
}

QList<CaseDirectoryBinding> JSONCaseDirectoryBindingStore::decode(const QByteArray &bytes)
{
    // A file with no bytes, or none to read, means no bindings; the parser would not accept empty
    // text as JSON.
    if (bytes.isEmpty())
        return {};
    const JsonPath top;
    // The index goes into the coding path, so a decoding error can tell which element failed.
    return JsonTree::mapElements<CaseDirectoryBinding>(bytes, [&top](const JsonValue &element, qsizetype index) {
        return CaseDirectoryBinding::fromJson(element, top.index(index));
    });
}

QList<CaseDirectoryBinding> JSONCaseDirectoryBindingStore::loadBlocking(const QString &path)
{
    prepareFile(path);
    // Jobs run one at a time, so no save of this store is under way and a temporary found here is
    // a leftover.
    LocalStoreFiles::removeTemporaries(LocalStoreFiles::folderOf(path), {temporaryPrefix()});
    return decode(SafeFiles::readFile(path, JSONDeliveryTaskStore::maximumFileSize).value_or(QByteArray()));
}

void JSONCaseDirectoryBindingStore::saveBlocking(const QString &path, const QList<CaseDirectoryBinding> &bindings)
{
    // The folder is enough, since the write below puts the whole file in place.
    prepareDirectory(path);
    SafeFiles::writeAtomically(path, encode(sortedByPath(bindings)),
                                 LocalStoreFiles::temporaryName(temporaryPrefix()));
}
