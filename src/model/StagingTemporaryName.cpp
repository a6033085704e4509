#include "StagingTemporaryName.h"

#include <QUuid>

#include <array>

namespace {

constexpr QLatin1String downloadPrefix(".incoming-");
constexpr QLatin1String mergePrefix(".pdf-merge-");
constexpr QLatin1String suffix(".pdf");

QString upperCaseIdentifier(const QUuid &identifier)
{
    return identifier.toString(QUuid::WithoutBraces).toUpper();
}

QString withFreshIdentifier(QLatin1String prefix)
{
    return prefix + upperCaseIdentifier(QUuid::createUuid()) + suffix;
}

} // namespace

QString StagingTemporaryName::forDownload()
{
    return withFreshIdentifier(downloadPrefix);
}

QString StagingTemporaryName::forMerge()
{
    return withFreshIdentifier(mergePrefix);
}

bool StagingTemporaryName::isOne(const QString &name)
{
    if (!name.endsWith(suffix))
        return false;
    for (const QLatin1String prefix : std::array{downloadPrefix, mergePrefix}) {
        if (!name.startsWith(prefix))
            continue;
        const QString identifier = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
        const QUuid parsed = QUuid::fromString(identifier);
        return !parsed.isNull() && upperCaseIdentifier(parsed) == identifier;
    }
    return false;
}
