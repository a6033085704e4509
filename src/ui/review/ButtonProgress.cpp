/*
 * Centres a hidden indicator inside a button and swaps it with the button's label and symbol. The
 * indicator's own hidden flag is the only record of the busy state, so show() sets it and isBusy()
 * reads it back.
 */
#include "ui/review/ButtonProgress.h"

#include "ui/design/ActivityIndicator.h"
#include "ui/design/AppButton.h"

#include <QHBoxLayout>

ButtonProgress::ButtonProgress(AppButton *button)
    : QObject(button)
    , m_button(button)
{
    const bool onFill = button->style() == AppButton::Style::primary;
    m_indicator = new ActivityIndicator(
        {.tint = AppPalette::brand, .lineDivisor = 7, .lineInset = 0.5, .stepInterval = 50}, 14, button);
    if (onFill)
        m_indicator->setColor(Qt::white);
    m_indicator->setObjectName(button->objectName() + QStringLiteral("Progress"));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_indicator, 0, Qt::AlignCenter);
    m_indicator->hide();
}

void ButtonProgress::show(bool busy, const QString &title, const QString &symbol)
{
    m_indicator->setVisible(busy);
    m_button->setText(busy ? QString() : title);
    m_button->setSymbolName(busy ? QString() : symbol);
}

bool ButtonProgress::isBusy() const
{
    // isHidden() reflects the explicit hide, so the answer holds even while the window is not on
    // screen, when isVisible() would be false.
    return !m_indicator->isHidden();
}
