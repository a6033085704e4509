#pragma once

#include <QDialog>

class LayoutMetricsSource;

// The privacy and feature boundary sheet: what the application is, which data stays on this computer,
// which permissions it needs and how they are withdrawn. Read-only; fixed at 640 × 620; open with open().
class InvitationBetaGuideSheet final : public QDialog
{
    Q_OBJECT

public:
    explicit InvitationBetaGuideSheet(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Fixed sizes: the default metrics, never a window's.
    LayoutMetricsSource *m_metrics;
};
