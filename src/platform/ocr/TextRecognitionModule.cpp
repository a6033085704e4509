// The text recognition module: Tesseract behind the entry points TextRecognizer loads on first use,
// built into the module alone.

#include "platform/ocr/TextRecognitionEntryPoints.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <omp.h>

#include <memory>

namespace {
struct Engine {
    tesseract::TessBaseAPI api;
    bool ready = false;

    Engine()
    {
        // Tesseract's OpenMP regions (libgomp) would start a full set of spin-waiting threads for every
        // recognition; recognitions already run side by side on the callers' threads, so each keeps to
        // its own thread. The setting is this thread's own and holds before its first parallel region.
        omp_set_max_active_levels(0);
        ready = api.Init(nullptr, "chi_sim+eng", tesseract::OEM_LSTM_ONLY) == 0;
        if (ready) {
            api.SetPageSegMode(tesseract::PSM_AUTO);
            // Keeps Tesseract from writing its own diagnostics to the terminal.
            api.SetVariable("debug_file", "/dev/null");
        }
    }
    ~Engine() { api.End(); }
};

Engine &threadEngine()
{
    thread_local Engine engine;
    return engine;
}

bool isAvailable()
{
    return threadEngine().ready;
}

QString engineVersion()
{
    return QString::fromUtf8(tesseract::TessBaseAPI::Version());
}

QString recognize(const QImage &image, bool (*stopRequested)())
{
    if (stopRequested())
        return {};
    Engine &engine = threadEngine();
    if (!engine.ready || image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    engine.api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    const int resolution = gray.dotsPerMeterX() > 0 ? int(gray.dotsPerMeterX() * 0.0254 + 0.5) : 300;
    engine.api.SetSourceResolution(resolution < 70 ? 300 : resolution);
    // A dense page takes seconds: a quit must not wait for the rest of it.
    tesseract::ETEXT_DESC monitor;
    bool (*asked)() = stopRequested;
    monitor.cancel = [](void *predicate, int) { return (*static_cast<bool (**)()>(predicate))(); };
    monitor.cancel_this = &asked;
    std::unique_ptr<char[]> text;
    if (engine.api.Recognize(&monitor) == 0 && !stopRequested())
        text.reset(engine.api.GetUTF8Text());
    engine.api.Clear();
    return text ? QString::fromUtf8(text.get()) : QString();
}
} // namespace

extern "C" Q_DECL_EXPORT const TextRecognitionEntryPoints *tessaruneTextRecognitionEntryPoints()
{
    static const TextRecognitionEntryPoints entryPoints{
        .recognize = recognize, .isAvailable = isAvailable, .engineVersion = engineVersion};
    return &entryPoints;
}
