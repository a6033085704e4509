#pragma once

#include <QWidget>

// A one-pixel line in the border colour at an opacity, starting `indent` pixels from the leading edge,
// as the settings cards and the guidance steps divide their rows.
class SettingsSeparator final : public QWidget
{
    Q_OBJECT

public:
    SettingsSeparator(int indent, qreal opacity, QWidget *parent = nullptr);

    void setIndent(int indent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_indent;
    qreal m_opacity;
};
