#pragma once

#include "ui/design/AppPalette.h"

#include <QColor>
#include <QWidget>

#include <optional>

// One symbol, tinted with a palette token (at an opacity), drawn centred in a square of `pixelSize`
// (or in the widget's fixed frame when it is larger). Repaints itself on appearance changes.
class SymbolIcon final : public QWidget
{
    Q_OBJECT

public:
    explicit SymbolIcon(QString symbolName = {}, AppPalette::Token tint = AppPalette::textPrimary, int pixelSize = 16,
                        QWidget *parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    void setSymbolName(const QString &symbolName);
    void setTint(AppPalette::Token tint, qreal opacity = 1.0);
    // A colour that is not a token: the white of the primary button.
    void setColor(const QColor &color);
    void setPixelSize(int pixelSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor currentColor() const;

    QString m_symbolName;
    AppPalette::Token m_tint;
    qreal m_opacity = 1.0;
    std::optional<QColor> m_color;
    int m_pixelSize;
};
