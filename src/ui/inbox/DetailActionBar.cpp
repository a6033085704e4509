/*
 * Shows the actions open to the task as buttons and labels, with the outcome line beside or above
 * them. The view's presented() signal drives present(), which takes its content from the action
 * rules and DetailActions and rebuilds the items only when they differ. arrange() then splits the
 * items into rows that fit the width, and it replaces the layout only when the resulting
 * arrangement has changed. Clicks go to DetailActions, whose results come back through the view as
 * another presented().
 */
#include "ui/inbox/DetailActionBar.h"

#include "store/DeliveryStore.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailActions.h"
#include "ui/review/PartyMatchSheet.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace DetailActionBarRules;

DetailActionBar::DetailActionBar(DeliveryDetailView &view, FolderChooser chooseFolder, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_actions(new DetailActions(view, std::move(chooseFolder), this))
    , m_message(new AppLabel(view.layoutSource(), {}, AppFontStyle::scaled(11), AppPalette::textSecondary, this))
{
    setObjectName(QStringLiteral("detailActionBar"));
    m_message->setObjectName(QStringLiteral("detailActionMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    followStyle(this, view.layoutSource(), [this] { applyMetrics(); });
    connect(&view, &DeliveryDetailView::presented, this, &DetailActionBar::present);
    // Fills the bar at once, since the view may already show a task and would not signal until its
    // next redraw.
    present();
}

DetailActionBar *DetailActionBar::install(DeliveryDetailView &view, FolderChooser chooseFolder)
{
    // Has no parent at first; setActionBar() below puts it into the view's row and makes the view
    // its owner.
    auto *bar = new DetailActionBar(view, std::move(chooseFolder));
    view.setActionBar(bar);
    // Holding the view by reference is sound here, as the factory is stored in that same view and
    // goes with it.
    view.setPartyMatchSheetFactory([&view](const QUuid &taskID, std::function<void(const DeliveryTask &)> onResolved,
                                           QWidget *parent) -> QDialog * {
        return new PartyMatchSheet(view.store(), taskID, std::move(onResolved), parent);
    });
    // The view may replace and delete its bar while it still holds this prompt, so the bar is held
    // weakly.
    const QPointer<DetailActionBar> guarded(bar);
    view.setReauthorizationPrompt([guarded](const DeliveryTask &task) {
        if (guarded)
            guarded->actions().reauthorizeArchiveDirectory(task);
    });
    return bar;
}

// These names are the keys by which button() finds a button, so each action needs its own.
QString DetailActionBar::objectName(Action action)
{
    switch (action) {
    case Action::manualFinalIgnore:
        return QStringLiteral("detailAction-manualFinalIgnore");
    case Action::choosePerCaseDirectory:
        return QStringLiteral("detailAction-choosePerCaseDirectory");
    case Action::makeArchivePDF:
        return QStringLiteral("detailAction-makeArchivePDF");
    case Action::retryArchiveAudit:
        return QStringLiteral("detailAction-retryArchiveAudit");
    case Action::chooseRearchiveDirectory:
        return QStringLiteral("detailAction-chooseRearchiveDirectory");
    case Action::finalIgnore:
        return QStringLiteral("detailAction-finalIgnore");
    case Action::showCaseCandidates:
        return QStringLiteral("detailAction-showCaseCandidates");
    case Action::archive:
        return QStringLiteral("detailAction-archive");
    case Action::moveToManualReview:
        return QStringLiteral("detailAction-moveToManualReview");
    case Action::download:
        return QStringLiteral("detailAction-download");
    }
    Q_UNREACHABLE();
}

AppButton *DetailActionBar::button(Action action) const
{
    // Null when the current content has no button for the action.
    return findChild<AppButton *>(objectName(action));
}

void DetailActionBar::present()
{
    // A null id means that no task has been shown yet, which gives an empty bar.
    const Content content = m_view.task().id.isNull() ? Content {} : DetailActionBarRules::content(m_actions->input());
    // isVisibleTo() tells whether the message was hidden explicitly; isVisible() would also be
    // false whenever the bar itself is not on screen. Visibility is compared as well because an
    // empty message and no message have the same text.
    const bool messageChanged = m_message->text() != content.message.value_or(QString())
                                || m_message->isVisibleTo(this) != content.message.has_value();
    m_message->setText(content.message.value_or(QString()));
    m_message->setVisible(content.message.has_value());
    if (messageChanged) {
        // The stored arrangement does not say whether a message is present. With two rows of
        // buttons, messageBeside is false both before and after a message appears, so arrange()
        // would see no change and never put it into the layout.
        m_arrangement.reset();
        arrange();
    }
    if (m_hasContent && content == m_content)
        return;
    // When only the message or other content changed, the existing buttons are kept, and with them
    // focus and pressed state.
    const bool sameItems = m_hasContent && content.items == m_content.items;
    m_content = content;
    m_hasContent = true;
    if (!sameItems)
        rebuildItems();
}

void DetailActionBar::rebuildItems()
{
    // The items are children of the bar and a deleted widget leaves its layout by itself, so they
    // can go before arrange() replaces that layout.
    qDeleteAll(m_items);
    m_items.clear();
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    const ResponsiveLayoutMetrics &current = metrics.metrics();
    for (const Item &item : std::as_const(m_content.items)) {
        if (item.kind == Item::Kind::label) {
            auto *label = new QWidget(this);
            auto *row = new QHBoxLayout(label);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(current.s(5));
            const AppPalette::Token tone = item.tone == Tone::positive ? AppPalette::positive : AppPalette::textSecondary;
            row->addWidget(new SymbolIcon(item.symbol, tone, current.t(item.fontSize), label));
            row->addWidget(new AppLabel(metrics, item.title, AppFontStyle::scaled(item.fontSize, AppFontWeight::semibold),
                                        tone, label));
            label->setMinimumHeight(current.s(item.minHeight));
            label->setObjectName(QStringLiteral("detailActionLabel"));
            m_items.append(label);
            continue;
        }
        auto *button = new AppButton(metrics, item.prominent ? AppButton::Style::primary : AppButton::Style::secondary,
                                     item.title, item.symbol, this);
        button->setObjectName(objectName(item.action));
        button->setEnabled(item.enabled);
        button->setToolTip(item.help);
        // Kept as a property and not set as the real minimum, because arrange() applies it only
        // when there is room. Labels carry no such property and read as 0.
        button->setProperty("designMinimumWidth", current.s(item.minWidth));
        button->setMinimumHeight(current.s(item.minHeight));
        const Action action = item.action;
        // Queued: an action may open a panel or close the view's sheet, not inside the button's own click.
        connect(button, &QPushButton::clicked, m_actions, [this, action] { m_actions->perform(action); },
                Qt::QueuedConnection);
        m_items.append(button);
    }
    m_arrangement.reset();
    arrange();
}

void DetailActionBar::applyMetrics()
{
    m_arrangement.reset();
    // Sizes are scaled when an item is made, so new metrics call for new items. Before the first
    // content there is nothing to rebuild.
    if (m_hasContent)
        rebuildItems();
    else
        arrange();
}

QSize DetailActionBar::minimumSizeHint() const
{
    // Items can wrap to a row each, so the bar may shrink to its widest one: items of 90, 120 and
    // 80 ask for 120, not for their sum. The design minimums are left out, as arrange() can drop
    // them.
    int widest = 0;
    for (const QWidget *item : std::as_const(m_items))
        widest = std::max(widest, item->sizeHint().width());
    return {widest, layout() ? layout()->minimumSize().height() : 0};
}

void DetailActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void DetailActionBar::arrange()
{
    const int spacing = m_view.layoutSource().metrics().s(10);
    const int available = width();
    auto wantedWidth = [](const QWidget *item, bool withDesignMinimum) {
        const int least = withDesignMinimum ? item->property("designMinimumWidth").toInt() : 0;
        return std::max(item->sizeHint().width(), least);
    };
    // Starting one spacing below zero makes n items count n - 1 gaps: widths 100 and 120 with
    // spacing 10 give -10 + 110 + 130 = 230. No items give -10, which fits any width.
    int allInOne = -spacing;
    for (const QWidget *item : std::as_const(m_items))
        allInOne += wantedWidth(item, true) + spacing;
    // All or nothing: the items get their design minimums only if they then still fit in one row.
    const bool designMinimums = allInOne <= available;

    // Buttons fill rows from the trailing edge, in their order, each row as full as the width allows.
    QList<int> rows;
    int rowWidth = 0;
    for (const QWidget *item : std::as_const(m_items)) {
        const int wanted = wantedWidth(item, designMinimums);
        // With 300 available, spacing 10 and widths 140, 140 and 100, the second item brings the
        // row to 290 and the third would make 400, so the rows are {2, 1}. An item wider than the
        // bar still gets a row to itself.
        if (rows.isEmpty() || rowWidth + spacing + wanted > available) {
            rows.append(1);
            rowWidth = wanted;
        } else {
            ++rows.last();
            rowWidth += spacing + wanted;
        }
    }
    const bool hasMessage = m_message->isVisibleTo(this) && !m_message->text().isEmpty();
    const int messageWidth = QFontMetrics(m_message->font()).horizontalAdvance(m_message->text());
    // The message goes beside the buttons only if it fits there unwrapped. With 600 available, a
    // row of 230 and spacing 10, a message of 350 fits at 590, while one of 370 needs 610 and gets
    // its own line above, where it can wrap.
    const bool messageBeside = hasMessage && rows.size() <= 1
                               && (rows.isEmpty() ? 0 : rowWidth + spacing) + messageWidth <= available;
    const std::tuple<bool, bool, QList<int>> arrangement {messageBeside, designMinimums, rows};
    // Most steps of a resize end here, and the layout stays untouched.
    if (m_arrangement == arrangement)
        return;
    m_arrangement = arrangement;

    // A widget can have only one layout, so the old one must go before the new one is set.
    // Deleting it leaves the buttons and the message alive, as they belong to the bar.
    delete layout();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    if (hasMessage && !messageBeside)
        column->addWidget(m_message);
    qsizetype next = 0;
    // Runs at least once, so that a message without any buttons still gets a line.
    for (qsizetype row = 0; row < std::max<qsizetype>(1, rows.size()); ++row) {
        auto *line = new QHBoxLayout;
        line->setSpacing(spacing);
        // The message takes the spare width itself; elsewhere a stretch takes it. Either way the
        // buttons end up at the trailing edge.
        if (row == 0 && messageBeside)
            line->addWidget(m_message, 1);
        else
            line->addStretch(1);
        // `next` runs on across the rows; the counts in `rows` add up to the number of items, so
        // it stays within m_items.
        for (int count = row < rows.size() ? rows.at(row) : 0; count > 0; --count, ++next) {
            QWidget *item = m_items.at(next);
            // Set in both cases, since an item may still carry the minimum from an earlier, wider
            // arrangement.
            item->setMinimumWidth(designMinimums ? item->property("designMinimumWidth").toInt() : 0);
            line->addWidget(item);
        }
        column->addLayout(line);
    }
}
