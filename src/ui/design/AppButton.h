#pragma once

#include "ui/design/AppButtonLook.h"

#include <QPushButton>

class DropShadow;
class LayoutMetricsSource;
class QVariantAnimation;

// A push button drawn in one of the two design styles, with an optional leading symbol. It reads the
// pressed and enabled state and the reduce-motion setting each time it paints. Use it like QPushButton:
// `clicked()`, `setEnabled()`, `setToolTip()`.
class AppButton final : public QPushButton
{
    Q_OBJECT

public:
    enum class Style { primary, secondary };

    AppButton(const LayoutMetricsSource &metrics, Style style, const QString &text, QString symbolName = {},
              QWidget *parent = nullptr);

    Style style() const { return m_style; }
    void setSymbolName(const QString &symbolName);
    // The look for the current state, from the style's table.
    AppButtonLook currentLook() const;
    // The scale the button is drawn at now (it eases between 1 and the pressed scale).
    qreal currentScale() const { return m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();
    void pressedChanged();

    const LayoutMetricsSource &m_metrics;
    Style m_style;
    QString m_symbolName;
    qreal m_scale = 1.0;
    QVariantAnimation *m_scaleAnimation;
    DropShadow *m_shadow = nullptr;
};
