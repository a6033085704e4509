#pragma once

#include "ui/design/AppPalette.h"

#include <QWidget>

class LayoutMetricsSource;

// A short word on a rounded patch of its own tint (opacity 0.08), optionally outlined in the tint at
// 0.2: the connection badges and the "已启用" of the safety rules.
class SettingsBadge final : public QWidget
{
    Q_OBJECT

public:
    enum class Outline { none, tinted };

    SettingsBadge(const LayoutMetricsSource &metrics, QString word, AppPalette::Token tint, Outline outline,
                  QWidget *parent = nullptr);

    QString word() const { return m_word; }
    void setWord(const QString &word, AppPalette::Token tint);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont currentFont() const;

    const LayoutMetricsSource &m_metrics;
    QString m_word;
    AppPalette::Token m_tint;
    Outline m_outline;
};
