/*
 * Builds paths from the program's own folder, not the working directory, and tries them in list
 * order; a file that fails to load does not end the search.
 */
#include "ModuleLocation.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ModuleLocation {

QStringList candidatePaths(const QString &fileName)
{
    // Qt needs the application object to exist before it can give this folder.
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder + QLatin1Char('/') + fileName,
            programFolder + QStringLiteral("/" TESSARUNE_MODULE_FOLDER_FROM_PROGRAM "/") + fileName};
}

std::unique_ptr<QLibrary> loadFirst(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        auto module = std::make_unique<QLibrary>(path);
        if (module->load())
            return module;
        qWarning("module %s: %s", qPrintable(path), qPrintable(module->errorString()));
    }
    return nullptr;
}

} // namespace ModuleLocation
