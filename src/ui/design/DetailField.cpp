/*
 * Sets up `WrappingText` as a label and value pair through its constructor arguments, then gives
 * the value and label widgets separate object names so that each can be found.
 */
#include "ui/design/DetailField.h"

#include "ui/design/AppLabel.h"

DetailField::DetailField(const LayoutMetricsSource &metrics, const QString &label, const QString &value,
                         QWidget *parent)
    : WrappingText(metrics, value, AppFontStyle::scaled(14), AppPalette::textPrimary, QTextOption::WordWrap,
                   Label {.text = label, .font = AppFontStyle::scaled(12, AppFontWeight::medium)}, parent)
{
    setObjectName(QStringLiteral("detailFieldValue"));
    labelWidget()->setObjectName(QStringLiteral("detailFieldLabel"));
}
