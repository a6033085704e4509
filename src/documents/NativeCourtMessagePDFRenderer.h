#pragma once

#include "documents/CourtMessagePDFRendering.h"
#include "documents/SecurePDFStager.h"
#include "platform/core/SerialExecutor.h"
#include "platform/core/TaskScope.h"

#include <QRectF>
#include <QTimeZone>

// Draws the message with QPdfWriter: a header on every page (heading, title and page number, sender,
// reception time, row ID, court and case number), the body in a rounded panel broken at any character,
// and a footer saying the body was not rewritten. Draws on the caller's thread and stages, with the
// flushes, on the renderer's own.
class NativeCourtMessagePDFRenderer final : public CourtMessagePDFRendering
{
public:
    static constexpr int defaultMaximumPageCount = 200;

    // `zone` only stamps a conflict name when staging.
    explicit NativeCourtMessagePDFRenderer(SecurePDFStager stager = SecurePDFStager(),
                                           QTimeZone zone = QTimeZone::systemTimeZone(),
                                           int maximumPageCount = defaultMaximumPageCount);

    QCoro::Task<CourtDocumentDownloadResult> render(QUuid taskID, qint64 messageRowID, QDateTime receivedAt, QString sender,
                                       std::optional<QString> courtName, std::optional<QString> caseNumber,
                                       QString documentTitle, QString messageBody,
                                       DeliveryTaskSource source = DeliveryTaskSource::messages) override;

    // The texts drawn on every page.
    static QString heading(DeliveryTaskSource source = DeliveryTaskSource::messages);
    static QString pageLabel(const QString &documentTitle, int pageNumber);
    // A pasted text names neither a sender nor a Messages row: it was not received from one.
    static QString messageLine(const QString &sender, const QDateTime &receivedAt, qint64 messageRowID,
                               DeliveryTaskSource source = DeliveryTaskSource::messages);
    static QString caseLine(const std::optional<QString> &courtName, const std::optional<QString> &caseNumber);
    static QString footer(DeliveryTaskSource source = DeliveryTaskSource::messages);
    // "yyyy年MM月dd日 HH:mm:ss" in Shanghai time.
    static QString receptionTimeText(const QDateTime &receivedAt);

    // Where the body is laid out on a page of that size, in points from the top-left corner, and the size
    // of its font: what reading the body back needs.
    static QRectF bodyTextArea(const QSizeF &pageSize);
    static constexpr qreal bodyPointSize = 13.5;

    static QString pdfTitle(const QString &documentTitle);
    static QString fileName(const QString &documentTitle);
    static QString creator();

private:
    QByteArray renderedPDF(const QDateTime &receivedAt, qint64 messageRowID, const QString &sender,
                           const std::optional<QString> &courtName, const std::optional<QString> &caseNumber,
                           const QString &documentTitle, const QString &body, DeliveryTaskSource source) const;

    SecurePDFStager m_stager;
    QTimeZone m_zone;
    int m_maximumPageCount;
    // Before the scope: a staging under way finishes before the rest goes.
    SerialExecutor m_stagingLane;
    TaskScope m_tasks;
};
