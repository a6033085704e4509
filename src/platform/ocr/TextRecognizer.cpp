#include "TextRecognizer.h"

#include <tesseract/baseapi.h>

#include <memory>

namespace {
struct Engine {
    tesseract::TessBaseAPI api;
    bool ready = false;

    Engine()
    {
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
}

bool TextRecognizer::isAvailable()
{
    return threadEngine().ready;
}

QString TextRecognizer::recognize(const QImage &image)
{
    Engine &engine = threadEngine();
    if (!engine.ready || image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    engine.api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    const int resolution = gray.dotsPerMeterX() > 0 ? int(gray.dotsPerMeterX() * 0.0254 + 0.5) : 300;
    engine.api.SetSourceResolution(resolution < 70 ? 300 : resolution);
    const std::unique_ptr<char[]> text(engine.api.GetUTF8Text());
    engine.api.Clear();
    return text ? QString::fromUtf8(text.get()) : QString();
}
