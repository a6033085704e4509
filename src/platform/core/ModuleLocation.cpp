#include "ModuleLocation.h"

#include <QCoreApplication>

namespace ModuleLocation {

QStringList candidatePaths(const QString &fileName)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder + QLatin1Char('/') + fileName,
            programFolder + QStringLiteral("/" TESSARUNE_MODULE_FOLDER_FROM_PROGRAM "/") + fileName,
            QStringLiteral(TESSARUNE_BUILD_MODULE_FOLDER "/") + fileName};
}

} // namespace ModuleLocation
