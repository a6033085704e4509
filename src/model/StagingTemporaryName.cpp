/*
 * Names the download and merge temporaries and removes leftovers of both, using one set of
 * prefixes and one suffix so that creation and removal agree.
 */
#include "StagingTemporaryName.h"

#include "model/LocalStoreFiles.h"

namespace {

QString downloadPrefix()
{
    return QStringLiteral("incoming");
}

QString mergePrefix()
{
    return QStringLiteral("pdf-merge");
}

QString suffix()
{
    return QStringLiteral(".pdf");
}

} // namespace

QString StagingTemporaryName::forDownload()
{
    return LocalStoreFiles::temporaryName(downloadPrefix(), suffix());
}

QString StagingTemporaryName::forMerge()
{
    return LocalStoreFiles::temporaryName(mergePrefix(), suffix());
}

void StagingTemporaryName::removeFrom(const QString &folder)
{
    // A new kind of temporary must add its prefix here, or its leftovers stay.
    LocalStoreFiles::removeTemporaries(folder, {downloadPrefix(), mergePrefix()}, suffix());
}
