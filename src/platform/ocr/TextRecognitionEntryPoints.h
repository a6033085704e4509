#pragma once

#include <QImage>
#include <QString>

// What the text recognition module (Tesseract and the libraries it links) gives the program; see
// TextRecognizer, which loads it on first use.
struct TextRecognitionEntryPoints {
    // `stopRequested` is asked between words; once it says yes the page ends with an empty text.
    QString (*recognize)(const QImage &image, bool (*stopRequested)());
    bool (*isAvailable)();
    QString (*engineVersion)();
};
