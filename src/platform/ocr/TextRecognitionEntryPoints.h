#pragma once

#include <QImage>
#include <QString>

// What the text recognition module (Tesseract and the libraries it links) gives the program; see
// TextRecognizer, which loads it on first use.
struct TextRecognitionEntryPoints {
    QString (*recognize)(const QImage &image);
    bool (*isAvailable)();
    QString (*engineVersion)();
};
