#include "ui/inbox/DeliveryDetailSections.h"

#include "ui/inbox/DeliveryDetailView.h"

#include <QVBoxLayout>

DeliveryDetailSections::DeliveryDetailSections(DeliveryDetailView &view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void DeliveryDetailSections::present()
{
}
