#include "ui/design/SymbolIcons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtMath>

namespace {

// Symbol name → Tabler file (outline/<name>.svg or filled/<name>.svg under resources/icons).
const QHash<QString, QString> &symbolFiles()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("magnifyingglass"), QStringLiteral("outline/search")},
    };
    return table;
}

} // namespace

std::optional<QString> SymbolIcons::resourcePath(const QString &symbolName)
{
    const auto found = symbolFiles().constFind(symbolName);
    if (found == symbolFiles().constEnd())
        return std::nullopt;
    return QStringLiteral(":/icons/%1.svg").arg(found.value());
}

QStringList SymbolIcons::symbolNames()
{
    QStringList names = symbolFiles().keys();
    names.sort();
    return names;
}

QPixmap SymbolIcons::pixmap(const QString &symbolName, AppPalette::Token tint, int pixelSize, qreal devicePixelRatio)
{
    return pixmap(symbolName, AppPalette::color(tint), pixelSize, devicePixelRatio);
}

QPixmap SymbolIcons::pixmap(const QString &symbolName, const QColor &color, int pixelSize, qreal devicePixelRatio)
{
    const std::optional<QString> path = resourcePath(symbolName);
    if (!path || pixelSize <= 0)
        return {};
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4")
                            .arg(symbolName, color.name(QColor::HexArgb))
                            .arg(pixelSize)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    const int side = qCeil(pixelSize * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(*path);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // The files draw in one colour; paint the tint through their shape.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}
