#pragma once

#include <QProxyStyle>

// The one look of Qt's stock controls in every window, over Fusion and the palette's tokens: scroll
// bars without arrow buttons whose thumb shows in both appearances; combo boxes, text fields and date
// fields on the input fill inside a rounded outline, at least as tall as a compact button; button and
// picker texts in the primary text colour, a destructive button's in the negative one; dialog buttons
// in GNOME's order, "取消" before the action.
class AppStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    AppStyle();

    // Makes this the application's style; call once after the QApplication exists.
    static void install();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // The least height of a combo box, text field or date field.
    static constexpr int minimumFieldHeight = 32;
};
