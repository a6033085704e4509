#pragma once

#include "ui/dashboard/PriorityPanelContent.h"

#include <QWidget>

class AppLabel;
class ElidedText;
class LayoutMetricsSource;
class PlainButton;
class QHBoxLayout;
class StatusBadge;
class SurfaceCard;
class SymbolTile;

// One priority panel: the count of its list, its title, and the newest delivery of the list or its
// empty state; the header button opens the section where the list is worked through.
class PriorityPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit PriorityPanel(const LayoutMetricsSource &metrics, QWidget *parent = nullptr);

    void setContent(const PriorityPanelContent &content);
    const PriorityPanelContent &content() const { return m_content; }
    PlainButton *headerButton() const { return m_button; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void navigationRequested(AppSection section);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();
    void arrangeSummary();
    // The one-row summary when the case number, badge and time fit beside each other, else two rows.
    bool summaryFitsOneRow() const;
    bool wantsTwoRows() const;

    const LayoutMetricsSource &m_metrics;
    PriorityPanelContent m_content;
    SurfaceCard *m_card;
    QWidget *m_accentBar;
    QHBoxLayout *m_header;
    AppLabel *m_count;
    QWidget *m_titles;
    AppLabel *m_title;
    AppLabel *m_subtitle;
    PlainButton *m_button;
    QWidget *m_summaryArea;
    QWidget *m_emptyState;
    SymbolTile *m_checkTile;
    AppLabel *m_emptyText;
    QWidget *m_taskSummary;
    SymbolTile *m_symbolTile;
    QWidget *m_caseBlock;
    AppLabel *m_caseNumber;
    ElidedText *m_courtName;
    StatusBadge *m_badge;
    ElidedText *m_documents;
    AppLabel *m_receivedTime;
    bool m_twoRows = false;
};
