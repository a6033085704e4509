#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QTextEdit>

class LayoutMetricsSource;

// Read-only, selectable plain text that wraps anywhere when a word is longer than the line, so a long
// delivery link or folder path stays inside the pane; as tall as its text at the width it is given.
class WrappingText final : public QTextEdit
{
    Q_OBJECT

public:
    WrappingText(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font, AppPalette::Token color,
                 QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();

    const LayoutMetricsSource &m_metrics;
    AppFontStyle m_font;
    AppPalette::Token m_color;
};
