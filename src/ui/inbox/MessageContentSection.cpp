/*
 * Shows the body text of the current task's message, or the state of loading it. present() asks
 * the view for its task and store, reduces them to one MessageBodyContent value, and hands that
 * with the previously shown value to beginShowing, which decides whether widgets are built at all.
 * The value's kind then selects one of three layouts, and a fixed note follows whichever was
 * built. The reload button signals the detail view rather than this section, so its outcome
 * appears here through a later present().
 */
#include "ui/inbox/MessageContentSection.h"

#include "store/DeliveryStore.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/WrappingText.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailWidgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The message box: input fill in a rounded rectangle of radius 8 with a border outline.
class MessageBox final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The palette colours are looked up on each paint rather than stored, so a plain repaint picks
    // up changed colours.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::inputFill),
                          AppPalette::color(AppPalette::border));
    }
};

} // namespace

void MessageContentSection::present()
{
    const DeliveryTask &task = m_view.task();
    DeliveryStore &store = m_view.store();
    const MessageBodyContent content =
        messageBodyContent(store.messageBodyState(task.id), store.displayedMessageRowIDs(task.id), task.messageID);
    // Everything below appends to m_layout, so going on after a false result would add a second
    // set of rows under those already there.
    if (!beginShowing(m_shown, content, 12))
        return;
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    const ResponsiveLayoutMetrics &scale = metrics.metrics();

    switch (content.kind) {
    case MessageBodyContent::Kind::loaded: {
        // Set only when the body was joined from two or more rows. A message held in a single row
        // starts directly with the box.
        if (content.joinLine)
            m_layout->addWidget(symbolTextRow(metrics, QStringLiteral("link.badge.plus"), AppPalette::positive,
                                              *content.joinLine, AppFontStyle::scaled(12, AppFontWeight::semibold),
                                              AppPalette::positive, 4));
        // Created without a parent; the addWidget call on m_layout below hands it to the widget
        // that owns that layout.
        auto *box = new MessageBox;
        auto *boxLayout = new QVBoxLayout(box);
        const int padding = scale.s(14);
        boxLayout->setContentsMargins(padding, padding, padding, padding);
        auto *body = new WrappingText(metrics, content.text, AppFontStyle::scaled(14), AppPalette::textPrimary);
        body->setObjectName(QStringLiteral("messageBody"));
        boxLayout->addWidget(body);
        m_layout->addWidget(box);
        break;
    }
    case MessageBodyContent::Kind::unavailable: {
        auto *row = new QHBoxLayout;
        row->setSpacing(scale.s(10));
        auto *icon = new SymbolIcon(QStringLiteral("exclamationmark.triangle.fill"), AppPalette::caution, scale.t(14));
        auto *reason = new AppLabel(metrics, content.text, AppFontStyle::scaled(13), AppPalette::textSecondary);
        reason->setObjectName(QStringLiteral("messageBodyUnavailable"));
        reason->setWordWrap(true);
        QPushButton *reload = smallBorderedButton(metrics, QStringLiteral("重新读取"), AppFontStyle::scaled(12));
        reload->setObjectName(QStringLiteral("reloadMessageBody"));
        // The view is the receiver, so Qt drops the connection when either the button or the view
        // is destroyed.
        connect(reload, &QPushButton::clicked, &m_view, &DeliveryDetailView::reloadMessageBody);
        row->addWidget(icon, 0, Qt::AlignTop);
        // The stretch of 1 gives the reason all the spare width, so it wraps there instead of
        // pushing the button out. Top alignment keeps the icon and the button level with its first
        // line when it runs to several.
        row->addWidget(reason, 1, Qt::AlignTop);
        row->addSpacing(scale.s(8));
        row->addWidget(reload, 0, Qt::AlignTop);
        m_layout->addLayout(row);
        break;
    }
    case MessageBodyContent::Kind::loading: {
        auto *row = new QHBoxLayout;
        row->setSpacing(scale.s(10));
        row->addWidget(smallSpinner(metrics), 0, Qt::AlignVCenter);
        auto *text = new AppLabel(metrics, content.text, AppFontStyle::scaled(13), AppPalette::textSecondary);
        text->setObjectName(QStringLiteral("messageBodyLoading"));
        row->addWidget(text, 1, Qt::AlignVCenter);
        m_layout->addLayout(row);
        break;
    }
    }
    auto *note = new AppLabel(metrics,
                              QStringLiteral("此处只定点读取当前记录及符合严格续接条件的相邻 Messages 行，不运行完整处理，"
                                             "也不更新日常短信游标。"),
                              AppFontStyle::scaled(11), AppPalette::textTertiary);
    note->setWordWrap(true);
    m_layout->addWidget(note);
}
