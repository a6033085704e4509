#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

// One A4 page at 150 dpi, drawn by `draw` into the page's rectangle: the benchmarks' PDF fixtures.
inline QByteArray drawnPdf(const std::function<void(QPainter &, const QRect &)> &draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter painter(&writer);
    draw(painter, QRect(0, 0, writer.width(), writer.height()));
    painter.end();
    return bytes;
}
