#pragma once

#include <QImage>
#include <QString>

// Recognises Simplified Chinese and English text in a page image with Tesseract. Each thread keeps its
// own engine, since one engine must not be used from two threads at once.
class TextRecognizer
{
public:
    // The recognised text; nothing recognisable (or no engine) gives an empty text.
    static QString recognize(const QImage &image);
    // Whether the chi_sim+eng engine can be started on this machine.
    static bool isAvailable();
    // The engine's version, which decides what it recognises.
    static QString engineVersion();
};
