#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// The creation date and content-derived document ID written by qpdf, inside the PDF module.
class QpdfCreationStamp
{
public:
    static std::optional<QByteArray> apply(const QByteArray &pdf, const QDateTime &creationDate);
};
