#pragma once

#include "ui/design/WrappingText.h"

class LayoutMetricsSource;

// One label and value line: the label (12×t medium) in a 66×s column, the value (14×t) selectable so it
// can be copied; both wrap at word boundaries, neither is limited in lines.
class DetailField final : public WrappingText
{
    Q_OBJECT

public:
    DetailField(const LayoutMetricsSource &metrics, const QString &label, const QString &value,
                QWidget *parent = nullptr);
};
