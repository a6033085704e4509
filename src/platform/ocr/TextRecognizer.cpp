/*
 * Forwards recognition calls to a separately loaded module through its table of function pointers.
 * The first call loads the module and keeps the outcome for the whole process. When that outcome
 * is null, each call gives its empty answer: false or an empty string.
 */
#include "TextRecognizer.h"

#include "platform/core/ModuleLocation.h"
#include "platform/core/PoolWork.h"
#include "platform/ocr/TextRecognitionEntryPoints.h"

namespace {
// Loaded once, by whichever thread asks first, and never unloaded: its engines live in its threads.
const TextRecognitionEntryPoints *entryPoints()
{
    // The static's initialisation runs once even when threads race here, and a failed load is
    // remembered too, not tried again.
    static const TextRecognitionEntryPoints *const loaded = []() -> const TextRecognitionEntryPoints * {
        const std::unique_ptr<QLibrary> module = ModuleLocation::loadFirst(
            ModuleLocation::candidatePaths(QStringLiteral(TESSARUNE_TEXT_RECOGNITION_MODULE_FILE)));
        using Getter = const TextRecognitionEntryPoints *(*)();
        // Destroying the QLibrary object does not unload the library, so the returned table
        // outlives `module`.
        if (const auto getter =
                module ? reinterpret_cast<Getter>(module->resolve("tessaruneTextRecognitionEntryPoints")) : nullptr)
            return getter();
        qWarning("text recognition module not found: recognition is unavailable");
        return nullptr;
    }();
    return loaded;
}
}

bool TextRecognizer::isAvailable()
{
    const TextRecognitionEntryPoints *module = entryPoints();
    return module && module->isAvailable();
}

QString TextRecognizer::engineVersion()
{
    const TextRecognitionEntryPoints *module = entryPoints();
    return module ? module->engineVersion() : QString();
}

QString TextRecognizer::recognize(const QImage &image)
{
    const TextRecognitionEntryPoints *module = entryPoints();
    // The module gets the stop check as a function pointer and polls it while it works.
    return module ? module->recognize(image, &PoolWork::stopRequested) : QString();
}
