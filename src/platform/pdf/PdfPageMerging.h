#pragma once

#include "platform/pdf/PdfPageMerger.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// A new PDF being built by the PDF module from the pages of others; PdfPageMerger hands its calls on.
class PdfPageMerging
{
public:
    virtual ~PdfPageMerging() = default;

    virtual std::optional<int> appendPages(const QByteArray &pdf) = 0;
    virtual int pageCount() const = 0;
    virtual void setCreatorAndSubject(const QString &creator, const QString &subject) = 0;
    virtual PdfPageMerger::FileWrite write(int descriptor, qint64 byteLimit) = 0;
};
