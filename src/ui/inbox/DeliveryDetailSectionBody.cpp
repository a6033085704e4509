/*
 * Gives a section an empty, margin-free column and blocks to fill it with; spacings come in design
 * points and are scaled by the metrics in force at the call.
 */
#include "ui/inbox/DeliveryDetailSectionBody.h"

#include "ui/design/LayoutMetricsSource.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailWidgets.h"

#include <QVBoxLayout>

DeliveryDetailSectionBody::DeliveryDetailSectionBody(DeliveryDetailView &view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void DeliveryDetailSectionBody::emptyColumn(int spacing)
{
    clearLayout(m_layout);
    m_layout->setSpacing(m_view.layoutSource().metrics().s(spacing));
}

DeliveryDetailSectionBody::Block DeliveryDetailSectionBody::newBlock(int spacing) const
{
    // Has no parent yet: whoever asks for the block must add it to a layout, which then hands it a
    // parent.
    auto *widget = new QWidget;
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_view.layoutSource().metrics().s(spacing));
    return {widget, column};
}
