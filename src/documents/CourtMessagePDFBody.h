#pragma once

#include <QString>

class PdfDocument;

// Reads the message back out of a PDF this application rendered from one: only the words inside the
// body area, with the renderer's line wraps joined again. The heading, message, case and footer lines
// the application wrote around the body (its reception time, court and case number) are never read
// as the court's words.
class CourtMessagePDFBody
{
public:
    // The PDF says it was rendered here from a message: our creator and a title ending "（短信送达）".
    static bool isRendered(const PdfDocument &document);
    // The body's paragraphs joined with "\n", read from the first pages.
    static QString text(const PdfDocument &document, int maximumPageCount);
};
