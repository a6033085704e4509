#pragma once

#include <QImage>
#include <QString>

// Recognises Simplified Chinese and English text in a page image with Tesseract. Each thread keeps its
// own engine, since one engine must not be used from two threads at once. Tesseract lives in a module
// ("tessarune-text-recognition.so", found as ModuleLocation says) loaded on first use, so the program
// starts without it; without the module nothing is recognised and the engine counts as unavailable.
class TextRecognizer
{
public:
    // The recognised text; nothing recognisable (or no engine) gives an empty text, and so does a page cut
    // short by the launch's end (PoolWork::requestStop).
    static QString recognize(const QImage &image);
    // Whether the chi_sim+eng engine can be started on this machine.
    static bool isAvailable();
    // The engine's version, which decides what it recognises.
    static QString engineVersion();
};
