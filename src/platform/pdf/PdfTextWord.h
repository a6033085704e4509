#pragma once

#include <QRectF>
#include <QString>

// One word of a page's text layer and where it stands, in points from the page's top-left corner.
struct PdfTextWord {
    QString text {};
    QRectF box {};
    bool hasSpaceAfter = false;

    bool operator==(const PdfTextWord &) const = default;
};
