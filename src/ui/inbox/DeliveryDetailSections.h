#pragma once

#include <QWidget>

class DeliveryDetailView;
class QVBoxLayout;

// The scroll area's content: the five sections of the detail view in the arrangement its task and the
// window's breakpoint call for (one column, one column without the download section for an initially
// ignored task, or two columns of panels at expansive).
class DeliveryDetailSections final : public QWidget
{
    Q_OBJECT

public:
    explicit DeliveryDetailSections(DeliveryDetailView &view, QWidget *parent = nullptr);

    void present();

private:
    DeliveryDetailView &m_view;
    QVBoxLayout *m_layout;
};
