#pragma once

#include "ui/inbox/InboxPageContent.h"
#include "ui/inbox/InboxTaskRowContent.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class AppLabel;
class Badge;
class InboxTaskListModel;
class InboxTaskRowDelegate;
class LayoutMetricsSource;
class QListView;
class QStackedLayout;
class SymbolIcon;
class SurfaceCard;

// One list card of an inbox page: the pending column, the archived column or the single list. A
// heading with the card's count, then either the rows (a list view over task ids) or the card's empty
// state. A refresh updates the rows in place and keeps the row the user looks at where it was.
class InboxColumnCard final : public QWidget
{
    Q_OBJECT

public:
    InboxColumnCard(const LayoutMetricsSource &metrics, InboxCard card, QWidget *parent = nullptr);

    InboxCard card() const { return m_card; }
    // The rows, the store's selection and the empty state to show when there are none.
    void present(const QList<InboxTaskRowInput> &rows, const std::optional<QUuid> &selection,
                 const InboxEmptyState &emptyState, bool processButtonEnabled);
    void setWidths(const InboxCardWidths &widths);

    QListView *listView() const { return m_list; }
    InboxTaskListModel *model() const { return m_model; }
    AppButton *processButton() const { return m_processButton; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void taskChosen(const QUuid &taskID);
    void processNewMessagesRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();
    void updateWidths();
    int leastWidth() const;

    const LayoutMetricsSource &m_metrics;
    InboxCard m_card;
    InboxCardWidths m_widths;
    SurfaceCard *m_surface;
    QWidget *m_outline = nullptr;
    SymbolIcon *m_headingSymbol = nullptr;
    AppLabel *m_title;
    AppLabel *m_subtitle;
    Badge *m_count;
    QWidget *m_heading;
    QStackedLayout *m_body;
    QListView *m_list;
    InboxTaskListModel *m_model;
    InboxTaskRowDelegate *m_delegate;
    QWidget *m_empty;
    SymbolIcon *m_emptySymbol;
    AppLabel *m_emptyTitle;
    AppLabel *m_emptyMessage;
    AppButton *m_processButton;
};
