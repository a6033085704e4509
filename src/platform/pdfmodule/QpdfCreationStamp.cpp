/*
 * Rewrites a PDF in memory with a given creation date and an ID computed from its content. The
 * input bytes stay untouched, and a qpdf exception comes back as no value.
 */
#include "QpdfCreationStamp.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QTimeZone>

#include <exception>
#include <memory>

std::optional<QByteArray> QpdfCreationStamp::apply(const QByteArray &pdf, const QDateTime &creationDate)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        // qpdf reads from these bytes without copying them, so `pdf` must outlive `document`.
        document.processMemoryFile("drawn", pdf.constData(), size_t(pdf.size()));
        QPDFObjectHandle trailer = document.getTrailer();
        QPDFObjectHandle information = trailer.getKey("/Info");
        // A missing key reads as a null object and gets a new dictionary; an existing one keeps
        // its other entries.
        if (!information.isDictionary()) {
            information = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", information);
        }
        // Converted to UTC first so that the Z holds: 14:30 at +02:00 on 5 March 2024 becomes
        // D:20240305123000Z.
        const QString date = QStringLiteral("D:") + creationDate.toTimeZone(QTimeZone::utc()).toString(
                                                        QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z');
        information.replaceKey("/CreationDate", QPDFObjectHandle::newString(date.toStdString()));

        QPDFWriter writer(document);
        writer.setOutputMemory();
        // Must be set before write(), which computes the ID.
        writer.setDeterministicID(true);
        writer.write();
        // getBuffer() hands over ownership; the QByteArray below makes its own copy.
        const std::unique_ptr<Buffer> buffer(writer.getBuffer());
        return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
