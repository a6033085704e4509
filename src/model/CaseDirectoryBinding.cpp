/*
 * Merges two confirmations of one folder and converts a binding to and from JSON. A merge cleans
 * the newer path as text, puts the stored names and numbers ahead of the newer ones, and removes
 * repeats after bringing them to one spelling. Reading and writing use the same five keys and
 * change no values themselves.
 */
#include "CaseDirectoryBinding.h"

#include "model/CaseNumberExtraction.h"
#include "model/JsonReader.h"
#include "model/JsonWriter.h"
#include "platform/core/TextRules.h"

#include <QDir>
#include <QSet>

namespace {

// Removes "." and ".." components and a trailing separator without touching the file system, so
// symbolic links stay as written.
QString standardizedDirectoryPath(const QString &path)
{
    // Works on the text alone: "/cases/a/../b/" becomes "/cases/b", whatever "a" is on disk.
    return QDir::cleanPath(path);
}

// Keeps the first occurrence of each name in its normal spelling. "张三(甲)" and "张 三（甲）" both become
// "张三（甲）", so one entry remains; names left empty are dropped.
QStringList uniquePartyNames(const QStringList &names)
{
    static const QRegularExpression whitespace = TextRules::unicodeRegex(QStringLiteral("\\s+"));
    QStringList unique;
    QSet<QString> seen;
    for (QString name : names) {
        name.replace(QLatin1Char('('), QStringLiteral("（")).replace(QLatin1Char(')'), QStringLiteral("）"));
        name.remove(whitespace);
        name = TextRules::trimmed(name);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        unique.append(name);
    }
    return unique;
}

} // namespace

// The two paths are not compared, so the caller has to pair bindings of the same folder.
CaseDirectoryBinding CaseDirectoryBinding::merged(const CaseDirectoryBinding &newer) const
{
    // normalizedCaseNumbers extracts numbers from each string, so an entry in which no case number
    // is recognised does not survive the merge.
    return CaseDirectoryBinding{
        .directoryPath = standardizedDirectoryPath(newer.directoryPath),
        .folderName = newer.folderName,
        .caseNumbers = CaseNumberExtraction::normalizedCaseNumbers(caseNumbers + newer.caseNumbers),
        .partyNames = uniquePartyNames(partyNames + newer.partyNames),
        .confirmedAt = confirmedAt > newer.confirmedAt ? confirmedAt : newer.confirmedAt,
    };
}

void CaseDirectoryBinding::writeJson(JsonWriter &writer) const
{
    // Keys in sorted order, as the file holds them.
    writer.insert("caseNumbers", caseNumbers);
    writer.insert("confirmedAt", confirmedAt);
    writer.insert("directoryPath", directoryPath);
    writer.insert("folderName", folderName);
    writer.insert("partyNames", partyNames);
}

CaseDirectoryBinding CaseDirectoryBinding::fromJson(const JsonValue &value, const JsonPath &codingPath)
{
    const JsonReader reader(value, codingPath);
    return CaseDirectoryBinding{
        .directoryPath = reader.string(QStringLiteral("directoryPath")),
        .folderName = reader.string(QStringLiteral("folderName")),
        .caseNumbers = reader.stringList(QStringLiteral("caseNumbers")),
        .partyNames = reader.stringList(QStringLiteral("partyNames")),
        .confirmedAt = reader.date(QStringLiteral("confirmedAt")),
    };
}
