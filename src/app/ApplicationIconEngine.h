#pragma once

#include <QIcon>
#include <QIconEngine>

// The application icon, drawn the first time a size of it is asked for. A window system may never ask
// (Wayland names the icon through the desktop entry), and drawing every tile would hold up the start.
// Each call reaches the drawn icon's own engine at the scale it was asked for, never the display's again.
class ApplicationIconEngine final : public QIconEngine
{
public:
    QIconEngine *clone() const override;
    QString key() const override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

private:
    const QIcon &drawn();

    QIcon m_drawn;
};
