#pragma once

#include "ui/design/AppFontStyle.h"
#include "ui/design/AppPalette.h"

#include <QTextEdit>

#include <optional>

class AppLabel;
class LayoutMetricsSource;

// Read-only, selectable plain text as tall as its text at the width it is given. By default it wraps anywhere
// when a word is longer than the line, so a long delivery link or folder path stays inside the pane. An
// optional label stands in a column of its own before the text (DetailField), the two first lines on one
// baseline; the label wraps in its column and is not selectable.
class WrappingText : public QTextEdit
{
    Q_OBJECT

public:
    struct Label {
        QString text {};
        AppFontStyle font {};
        AppPalette::Token color = AppPalette::textSecondary;
        int columnWidth = 66; // ×s
        int gap = 12;         // ×s, between the label's column and the text
    };

    WrappingText(const LayoutMetricsSource &metrics, const QString &text, AppFontStyle font, AppPalette::Token color,
                 QTextOption::WrapMode wrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere,
                 std::optional<Label> label = std::nullopt, QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    // The leading label; null without one.
    AppLabel *labelWidget() const { return m_label; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();
    void placeLabel();
    // The label's column and the gap after it; 0 without a label.
    int leadingWidth() const;

    const LayoutMetricsSource &m_metrics;
    AppFontStyle m_font;
    AppPalette::Token m_color;
    std::optional<Label> m_labelSpec;
    AppLabel *m_label = nullptr;
};
