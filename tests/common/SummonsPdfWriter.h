#pragma once

#include <QString>
#include <QStringList>

// Writes A4 test PDFs laid out like a court summons, one line of text per entry.
class SummonsPdfWriter
{
public:
    // The lines as real text, so the PDF has a text layer.
    static void writeTextLayer(const QString &path, const QStringList &lines);
    // The lines drawn into a picture that fills the page: a scan with no text layer.
    static void writeImageOnly(const QString &path, const QStringList &lines);
};
