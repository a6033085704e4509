/*
 * Builds the settings page in a scroll area and keeps its rows in step with the delivery store and
 * the software updater. buildPage() creates the controls and leaves the changing ones in m_rows;
 * refresh() writes the current state into them, so it needs a built page. Store and updater
 * changes schedule a refresh, new metrics or a new appearance a rebuild, and each kind is merged
 * into one run per event-loop turn. Clicks lead to the store, the updater, a panel or a sheet, and
 * the view's coroutines check that it still exists after waiting.
 */
#include "SettingsView.h"

#include "model/LocalDataMaintenanceService.h"
#include "platform/workspace/WebEngineAvailability.h"
#include "platform/workspace/WorkspaceOpener.h"
#include "store/DeliveryStore.h"
#include "store/ErrorDescription.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/AppPageTitle.h"
#include "ui/design/AppSectionHeading.h"
#include "ui/design/DestructiveAlert.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/SymbolTile.h"
#include "ui/design/TagLabel.h"
#include "ui/review/FolderChoicePanel.h"
#include "ui/services/AppVersionInfo.h"
#include "ui/services/MessagesDatabasePanel.h"
#include "ui/services/SoftwareUpdateController.h"
#include "ui/services/SystemSettingsNavigator.h"
#include "ui/settings/InvitationBetaGuideSheet.h"
#include "ui/settings/PermissionGuidanceSheet.h"
#include "ui/settings/SettingsContent.h"
#include "ui/settings/SettingsSwitch.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSysInfo>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What stateRow() needs to build one connection row. The name is a prefix for object names:
// "messages" gives messagesRow, messagesBadge and messagesProgress. The fallback text is what
// connectionDetail() uses when the state brings no text of its own.
struct ConnectionRowSpec {
    QString name;
    QString title;
    QString symbol;
    QString fallbackDetail;
    // The row's detail also names the file or folder chosen here.
    bool showsChosenLocation = false;
};

// A button that shows only the help symbol; its label is its tooltip and accessible name.
// A short word on a rounded patch of its own tint: the connection badges (outlined) and the rules' "已启用".
TagLabel *settingsBadge(const LayoutMetricsSource &metrics, const QString &word, AppPalette::Token tint,
                        std::optional<qreal> outlineOpacity, QWidget *parent = nullptr)
{
    // The patch is the same for every caller; only the outline differs, 0.2 for the connection
    // badges and none for the fixed ones.
    auto *badge = new TagLabel(metrics, AppFontStyle::scaled(10, AppFontWeight::semibold), tint,
                               TagLabel::Chip{.fillOpacity = 0.08, .cornerRadius = 4, .horizontalPadding = 7,
                                              .verticalPadding = 4, .outlineOpacity = outlineOpacity},
                               parent);
    badge->setText(word);
    return badge;
}

// The symbol is a child widget in a layout, not the button's icon or text, so the label has to be
// given as tooltip and accessible name. The parent may be null if the caller puts the button into
// a parent later, as actionStack() does.
QToolButton *helpButton(const QString &objectName, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolIcon(QStringLiteral("questionmark.circle"), AppPalette::brand, 16, button));
    // Leaves 2 pixels on each side of the 16-pixel symbol.
    button->setFixedSize(20, 20);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

// The store, the updater and the metrics are held by reference and must outlive the view. The
// first page is built here, before the signals are connected, so a refresh they trigger finds its
// rows.
SettingsView::SettingsView(DeliveryStore &store, SoftwareUpdateController &softwareUpdater,
                           const LayoutMetricsSource &metrics, QWidget *parent)
    : QWidget(parent), m_store(store), m_softwareUpdater(softwareUpdater), m_metrics(metrics),
      m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("settingsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so its texts wrap and the horizontal bar can stay
    // off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The height the page needs depends on the viewport's width, so eventFilter() watches the
    // viewport, not the view, for resizes.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll);
    rebuild();
    // State changes update the rows in place; only new metrics lay the page out again.
    connect(&m_store, &DeliveryStore::changed, this, &SettingsView::scheduleRefresh, Qt::QueuedConnection);
    // Queued, so the refresh reads the updater after the code that emitted the signal has
    // returned, not in the middle of its change.
    connect(&m_softwareUpdater, &SoftwareUpdateController::willChange, this, &SettingsView::scheduleRefresh,
            Qt::QueuedConnection);
    // Margins, sizes and the direction of the two middle sections are read once in buildPage(), so
    // new metrics need a new page.
    connect(&m_metrics, &LayoutMetricsSource::metricsChanged, this, &SettingsView::scheduleRebuild);
    connect(&AppAppearance::shared(), &AppAppearance::changed, this, &SettingsView::scheduleRebuild);
}

SettingsView::~SettingsView() = default;

void SettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::canvas));
}

// Only listens: the base class's answer is passed on, so the viewport still handles the resize
// itself.
bool SettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitPageHeight();
    return QWidget::eventFilter(watched, event);
}

// The scroll area sizes the page by its size hint, which does not wrap the texts at the page's width.
void SettingsView::fitPageHeight()
{
    // There may be no page yet, because the filter is installed before the first rebuild(). A
    // minimum height above the viewport's is what makes the area scroll to the end of the wrapped
    // texts.
    if (QWidget *page = m_scroll->widget())
        page->setMinimumHeight(page->heightForWidth(m_scroll->viewport()->width()));
}

void SettingsView::scheduleRebuild()
{
    // One rebuild per event-loop turn, however many changes arrived.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    // The view is the timer's context object, so the call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuild(), so a change that arrives during the build schedules another
        // one and is not lost.
        m_rebuildScheduled = false;
        rebuild();
    });
}

// Replaces the whole page. The order matters: the scroll position is read from the old page,
// buildPage() points m_rows at the new controls, refresh() fills them and sets the page's height,
// and only then is the position put back, since a scroll bar clamps a value to its range.
void SettingsView::rebuild()
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // setWidget() would delete a page still in place at once. Taken out and passed to
    // deleteLater(), it lives until control is back in the event loop.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(buildPage());
    refresh();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Merges requests as scheduleRebuild() does: ten store changes in one turn give one refresh().
void SettingsView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        refresh();
    });
}

// Writes one connection's state into the widgets that stateRow() made. The bar and the buttons
// take turns: while a check runs the bar shows and the actions are hidden, so the row's buttons
// cannot start a second check on top of it.
void SettingsView::refreshConnectionRow(const ConnectionRow &row, const ServiceConnectionState &state,
                                        const std::optional<ChosenLocation> &chosen,
                                        const std::optional<CaseRootIndexingProgress> &reading)
{
    // A row without a badge has not been built yet, and its other pointers are no more usable.
    if (!row.badge)
        return;
    const ConnectionBadge badge = connectionBadge(state.kind);
    row.badge->setText(badge.word);
    // The tint is set on every call, so a row that leaves a coloured state goes back to the
    // secondary text colour.
    row.badge->setColor(badge.tint.value_or(AppPalette::textSecondary));
    row.detail->setText(connectionDetail(state, row.fallbackDetail, chosen, reading));
    // The label may shorten a long path, so the tooltip carries it in full. A row without a
    // location gets an empty tooltip.
    row.detail->setToolTip(chosen ? QDir::toNativeSeparators(chosen->path) : QString());
    const bool checking = state.kind == ServiceConnectionState::Kind::checking;
    // Counts fill the bar while a chosen root's documents are read; otherwise it only shows activity.
    row.progress->setRange(0, checking && reading ? reading->totalCount : 0);
    // The range is set first because QProgressBar ignores a value outside it. With 12 read of 40
    // the bar runs from 0 to 40 and stands at 12; a total of 0 leaves the range 0 to 0, which Qt
    // shows as a busy bar.
    row.progress->setValue(checking && reading ? reading->readCount : 0);
    row.progress->setVisible(checking);
    // The audit and downloader rows have no actions.
    if (row.actions)
        row.actions->setVisible(!checking);
}

// Brings every changing control in line with the store, the updater and the view's own message. It
// creates nothing and can run at any time after a page is built; actions that change only
// m_localDataMessage call it directly, since no signal announces that change.
void SettingsView::refresh()
{
    // The messages row stands for the whole page: the section builders fill m_rows in one go.
    if (!m_rows.messages.badge)
        return;
    const ServiceConnectionState messages = m_store.messagesConnectionState();
    const ServiceConnectionState calendar = m_store.calendarConnectionState();
    // The path may be empty; connectionDetail() then adds no line for it.
    refreshConnectionRow(m_rows.messages, messages,
                         ChosenLocation {QStringLiteral("数据库文件"), m_store.messagesDatabasePath()});
    // This row alone passes indexing progress, so it is the one whose bar can show counts.
    refreshConnectionRow(m_rows.caseDirectory, m_store.caseDirectoryConnectionState(),
                         ChosenLocation {QStringLiteral("案件根目录"), m_store.caseRootURL().value_or(QString())},
                         m_store.caseRootIndexingProgress());
    refreshConnectionRow(m_rows.audit, m_store.auditConnectionState());
    // The store does not supply this state; it is worked out on each refresh from whether the web
    // engine can start.
    refreshConnectionRow(m_rows.downloader, downloaderState(WebEngineAvailability::unavailableReason()));
    refreshConnectionRow(m_rows.calendar, calendar);
    // The two titles are set here because the buttons are built without text.
    m_rows.messagesButton->setText(messagesButtonTitle(messages.kind));
    m_rows.calendarButton->setText(calendarButtonTitle(calendar.kind));
    const CalendarAccountActions account = calendarAccountActions(m_store.calendarAccountServerURL().has_value());
    // These buttons have a visibility of their own inside the stack, which refreshConnectionRow()
    // hides as a whole during a check. An account that is remembered keeps both, whatever the
    // connection's state.
    m_rows.calendarRecheckButton->setVisible(account.showsRecheck);
    m_rows.calendarSignOutButton->setVisible(account.showsSignOut);
    // Work that is under way keeps the root from being changed; the button comes back with the
    // refresh after the last of it ends.
    m_rows.caseRootButton->setEnabled(canChooseCaseRoot({.hasActiveArchive = m_store.activeArchiveTaskID().has_value(),
                                                         .hasActiveDownload = m_store.activeDownloadTaskID().has_value(),
                                                         .isProcessing = m_store.isProcessingDeliveries(),
                                                         .syncKind = m_store.syncState().kind,
                                                         .isPreparingLocalServices = m_store.isPreparingLocalServices()}));
    {
        // setChecked() would otherwise emit toggled, and the handler from updateSection() would
        // write the value just read back into the updater.
        const QSignalBlocker blocker(m_rows.updateToggle);
        m_rows.updateToggle->setChecked(m_softwareUpdater.automaticallyChecksForUpdates());
    }
    // One answer governs both destructive buttons, so neither can be clicked while the store
    // refuses maintenance.
    const bool canManage = m_store.canManageLocalData();
    m_rows.cleanUpButton->setEnabled(canManage);
    m_rows.clearButton->setEnabled(canManage);
    // Without a message from the view or the store the whole line disappears, its icon included.
    const std::optional<QString> line = localDataMessageLine(m_localDataMessage, m_store.localDataMaintenanceMessage());
    m_rows.localDataMessageText->setText(line.value_or(QString()));
    m_rows.localDataMessage->setVisible(line.has_value());
    // Texts refreshed in place may need more or fewer lines.
    fitPageHeight();
}

// Creates the page without a parent; setWidget() in rebuild() hands it to the scroll area. The
// section builders overwrite m_rows as they go, so a page must be installed and refreshed right
// after it is built, or m_rows would point into a page nobody shows.
QWidget *SettingsView::buildPage()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage"));
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(metrics.s(28), metrics.s(28), metrics.s(28), metrics.s(28));
    column->setSpacing(metrics.s(22));
    column->addWidget(new AppPageTitle(m_metrics, QStringLiteral("本机与权限"), QStringLiteral("设置"),
                                       QStringLiteral("管理本地数据连接、系统授权与固定安全边界。"), std::nullopt,
                                       AppPalette::brand, page));
    column->addWidget(privacyCard());

    // Side by side on wide windows, connections first; stacked on narrow ones.
    auto *pair = new QWidget(page);
    pair->setObjectName(QStringLiteral("connectionsAndRules"));
    // The direction is chosen once for the life of the page. A window that becomes wide or narrow
    // changes it through metricsChanged and the rebuild that follows.
    auto *pairLayout = new QBoxLayout(metrics.isWideOrExpansive() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, pair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->setSpacing(metrics.s(22));
    // Equal stretch gives both sections the same share side by side, and the top alignment keeps
    // the shorter card from being pulled to the height of the longer one.
    pairLayout->addWidget(connectionsSection(), 1, Qt::AlignTop);
    pairLayout->addWidget(safetyRulesSection(), 1, Qt::AlignTop);
    column->addWidget(pair);
    column->addWidget(updateSection());
    column->addWidget(localDataSection());
    column->addWidget(identityCard());
    // Takes up the spare height when the viewport is taller than the content, so the sections stay
    // together at the top.
    column->addStretch(1);
    return page;
}

QWidget *SettingsView::privacyCard()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *card = new SurfaceCard(m_metrics, 16);
    card->setObjectName(QStringLiteral("privacyCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(metrics.s(14));
    auto *tile = new SymbolTile(QStringLiteral("person.2.badge.gearshape.fill"), AppPalette::brand,
                                {.radius = 7, .fillOpacity = 0.75, .fill = AppPalette::brandSoft}, card);
    tile->setSizes(metrics.s(34), metrics.t(18));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(metrics.s(5));
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(metrics.s(8));
    titleRow->addWidget(new AppLabel(m_metrics, AppVersionInfo::editionCaption(),
                                     AppFontStyle::scaled(14, AppFontWeight::semibold), AppPalette::textPrimary, card));
    titleRow->addWidget(settingsBadge(m_metrics, QStringLiteral("非法院官方产品"), AppPalette::caution, std::nullopt, card));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto *text = new AppLabel(m_metrics,
                              QStringLiteral("官网公开发布的本地工具。只有您主动点击处理时，才只读查询本机来自 12368 的短信；"
                                             "案件信息、短信正文和暂存文书仅保存在本机。关键送达与开庭信息请以法院原文书为准。"),
                              AppFontStyle::scaled(11), AppPalette::textSecondary, card);
    // A wrapped text makes the page's height depend on its width, which is what fitPageHeight()
    // accounts for.
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    row->addSpacing(metrics.s(12));
    auto *button = new AppButton(m_metrics, AppButton::Style::secondary, QStringLiteral("查看隐私边界"), {}, card);
    button->setObjectName(QStringLiteral("privacyBoundaryButton"));
    connect(button, &QPushButton::clicked, this, [this] {
        // One sheet at a time. It deletes itself on closing, so the member has to go null with it
        // before another click can open a new one.
        if (m_invitationGuide)
            return;
        m_invitationGuide = new InvitationBetaGuideSheet(this);
        m_invitationGuide->setAttribute(Qt::WA_DeleteOnClose);
        m_invitationGuide->open();
    });
    row->addWidget(button, 0, Qt::AlignTop);
    card->contentLayout()->addLayout(row);
    return card;
}

// The common layout of the connection, rule, update and local-data rows: tile, title over detail,
// then the trailing widgets from the leading to the trailing side. The texts have the stretch, so
// the trailing widgets line up at the row's far edge.
QWidget *SettingsView::settingsRow(const QString &symbol, AppPalette::Token tint, const QString &title,
                                   const QString &detail, int detailLines, const QList<QWidget *> &trailing)
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(metrics.s(16), metrics.s(13), metrics.s(16), metrics.s(13));
    layout->setSpacing(metrics.s(14));
    auto *tile = new SymbolTile(symbol, tint, {.radius = 6, .fillOpacity = 0.08}, row);
    tile->setSizes(metrics.s(28), metrics.t(14));
    layout->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(metrics.s(3));
    auto *titleLabel = new AppLabel(m_metrics, title, AppFontStyle::scaled(13, AppFontWeight::medium),
                                    AppPalette::textPrimary, row);
    texts->addWidget(titleLabel);
    auto *detailLabel = new AppLabel(m_metrics, detail, AppFontStyle::scaled(11), AppPalette::textSecondary, row);
    // stateRow() finds the label by this name, so the two must be changed together.
    detailLabel->setObjectName(QStringLiteral("rowDetail"));
    detailLabel->setWordWrap(true);
    // The connection rows pass 2 or 3 because their text changes with the state; rows with fixed
    // text pass 0.
    detailLabel->setMaximumLineCount(detailLines);
    texts->addWidget(detailLabel);
    layout->addLayout(texts, 1);
    layout->addSpacing(metrics.s(12));
    for (QWidget *widget : trailing) {
        // The callers create these widgets without a parent; from here on the row owns them.
        widget->setParent(row);
        layout->addWidget(widget);
    }
    return row;
}

// Stacks rows in one card with a divider before each row but the first, so five connection rows
// get four dividers. The rows become children of the card.
QWidget *SettingsView::card(const QList<QWidget *> &rows)
{
    auto *card = new SurfaceCard(m_metrics, 0);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (index > 0) {
            auto *separator = new Divider(Qt::Horizontal, 0.78, card);
            // The 58 is the sum of the row's left margin 16, its tile 28 and the gap 14 in
            // settingsRow(), so the line starts below the texts. A change to one of those belongs
            // here too.
            separator->setIndent(m_metrics.metrics().s(58));
            card->contentLayout()->addWidget(separator);
        }
        rows[index]->setParent(card);
        card->contentLayout()->addWidget(rows[index]);
    }
    return card;
}

// Takes over the heading, the card and the optional extra widget, which may be null.
// localDataSection() uses the extra for the message line under its card.
QWidget *SettingsView::section(QWidget *heading, QWidget *card, QWidget *extra)
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_metrics.metrics().s(10));
    heading->setParent(section);
    card->setParent(section);
    layout->addWidget(heading);
    layout->addWidget(card);
    if (extra) {
        extra->setParent(section);
        layout->addWidget(extra);
    }
    return section;
}

// Callers that keep the button in m_rows cast the returned QWidget back to AppButton. The view is
// the context of the connection, so an action that captures it cannot run after the view is gone.
QWidget *SettingsView::actionButton(const QString &objectName, const QString &title, std::function<void()> action)
{
    auto *button = new AppButton(m_metrics, AppButton::Style::secondary, title);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QWidget *SettingsView::connectionsSection()
{
    // Every control a state can ask for is built once; refresh() shows the ones the state wants.
    const auto stateRow = [this](ConnectionRow &widgets, const ConnectionRowSpec &spec, QWidget *actions) {
        // The 0 to 0 range makes the bar a busy indicator until refreshConnectionRow() has counts
        // to show.
        auto *progress = new QProgressBar;
        progress->setObjectName(spec.name + QStringLiteral("Progress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(m_metrics.metrics().s(40), 6);
        progress->setAccessibleName(QStringLiteral("正在检查"));
        // Word and colour are placeholders; the refresh() that follows each build sets them from
        // the state.
        auto *badge = settingsBadge(m_metrics, QString(), AppPalette::textSecondary, 0.2);
        badge->setObjectName(spec.name + QStringLiteral("Badge"));
        // The bar and the actions come before the badge, so the badge keeps its place at the row's
        // end while the other two take turns.
        QList<QWidget *> trailing{progress};
        if (actions)
            trailing.append(actions);
        trailing.append(badge);
        // Rows that name a chosen location get a third line, because connectionDetail() puts it on
        // a line of its own below the text.
        QWidget *row = settingsRow(spec.symbol, AppPalette::informational, spec.title, spec.fallbackDetail,
                                   spec.showsChosenLocation ? 3 : 2, trailing);
        row->setObjectName(spec.name + QStringLiteral("Row"));
        auto *detail = row->findChild<AppLabel *>(QStringLiteral("rowDetail"));
        // The chosen file or folder comes last: a long path loses its middle, not its name.
        if (spec.showsChosenLocation)
            detail->setElideMode(Qt::ElideMiddle);
        // Assigns the whole record, so no pointer into the previous page stays behind in it.
        widgets = {.detail = detail, .badge = badge, .actions = actions,
                   .progress = progress, .fallbackDetail = spec.fallbackDetail};
        return row;
    };
    // Gathers several controls in one widget, so that a row can hide them with one setVisible()
    // and each keeps its own visibility for when the stack comes back.
    const auto actionStack = [this](const QList<QWidget *> &widgets) {
        auto *stack = new QWidget;
        auto *layout = new QHBoxLayout(stack);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(m_metrics.metrics().s(8));
        for (QWidget *widget : widgets) {
            widget->setParent(stack);
            layout->addWidget(widget);
        }
        return stack;
    };

    // The help buttons open the guidance in whatever state the connection is, unlike the main
    // button, which does so only when permission is required.
    QToolButton *messagesHelp = helpButton(QStringLiteral("messagesHelpButton"), QStringLiteral("12368 短信授权说明"), nullptr);
    connect(messagesHelp, &QToolButton::clicked, this, [this] { showGuidance(DataConnectionGuidance::messages); });
    // Built without a title; refresh() chooses one from the connection's state.
    m_rows.messagesButton = qobject_cast<AppButton *>(
        actionButton(QStringLiteral("messagesButton"), QString(), [this] { authorizeMessages(); }));
    QWidget *messagesActions = actionStack(
        {messagesHelp,
         actionButton(QStringLiteral("chooseMessagesDatabaseButton"), QStringLiteral("选择数据库…"),
                      [this] { presentMessagesDatabasePanel(); }),
         m_rows.messagesButton});

    // This button is the row's action widget itself, without a stack: refreshConnectionRow() hides
    // it during a check, and refresh() enables it by canChooseCaseRoot().
    m_rows.caseRootButton = qobject_cast<AppButton *>(
        actionButton(QStringLiteral("caseRootButton"), QStringLiteral("选择并授权…"), [this] { presentCaseRootPanel(); }));

    QToolButton *calendarHelp = helpButton(QStringLiteral("calendarHelpButton"), QStringLiteral("开庭日历授权说明"), nullptr);
    connect(calendarHelp, &QToolButton::clicked, this, [this] { showGuidance(DataConnectionGuidance::calendar); });
    m_rows.calendarButton = qobject_cast<AppButton *>(
        actionButton(QStringLiteral("calendarButton"), QString(), [this] { authorizeCalendar(); }));
    // The task goes to the store's own() and not to m_tasks, as nothing in the view waits for its
    // end; the result reaches the row through the store's next change. Signing out works the same
    // way.
    m_rows.calendarRecheckButton = qobject_cast<AppButton *>(actionButton(
        QStringLiteral("calendarRecheckButton"), QStringLiteral("重新检查"), [this] { m_store.own(m_store.recheckCalendarAccount()); }));
    m_rows.calendarSignOutButton = qobject_cast<AppButton *>(actionButton(
        QStringLiteral("calendarSignOutButton"), QStringLiteral("退出账户"), [this] { m_store.own(m_store.signOutCalendarAccount()); }));
    QWidget *calendarActions = actionStack(
        {calendarHelp, m_rows.calendarButton, m_rows.calendarRecheckButton, m_rows.calendarSignOutButton});

    // The downloader needs no fallback text, because downloaderState() returns only available or
    // failed and connectionDetail() takes the state's own text for both. The order of this list is
    // the order on the page.
    QList<QWidget *> rows{
        stateRow(m_rows.messages,
                 {QStringLiteral("messages"), QStringLiteral("12368 短信"), QStringLiteral("message.fill"),
                  QStringLiteral("只读查询收到的 12368 必要字段；正文仅在本机处理"), true},
                 messagesActions),
        stateRow(m_rows.caseDirectory,
                 {QStringLiteral("caseDirectory"), QStringLiteral("案件目录"), QStringLiteral("folder.fill"),
                  QStringLiteral("本机索引目录名及少量 PDF 案号证据；仅在归档后写入已校验 PDF"), true},
                 m_rows.caseRootButton),
        stateRow(m_rows.audit,
                 {QStringLiteral("audit"), QStringLiteral("本地审计"), QStringLiteral("list.clipboard.fill"),
                  QStringLiteral("审计仅追加最小字段；正文型送达生成 PDF 后清除任务正文，不记录送达链接")},
                 nullptr),
        stateRow(m_rows.downloader,
                 {QStringLiteral("downloader"), QStringLiteral("法院文书下载器"), QStringLiteral("arrow.down.doc.fill"), {}},
                 nullptr),
        stateRow(m_rows.calendar,
                 {QStringLiteral("calendar"), QStringLiteral("开庭日历"), QStringLiteral("calendar"),
                  QStringLiteral("连接后由日历账户窗口请求完全访问；正式写入仍需日期时间明确")},
                 calendarActions),
    };
    return section(new AppSectionHeading(m_metrics, QStringLiteral("数据连接"), QStringLiteral("点击后显示授权步骤或打开对应设置")),
                   card(rows));
}

// Builds fixed rows that refresh() does not touch: the badges state rules that cannot be switched
// off here, so no pointer to them goes into m_rows.
QWidget *SettingsView::safetyRulesSection()
{
    struct Rule {
        const char *symbol;
        const char *title;
        const char *detail;
    };
    // The table holds plain UTF-8 literals, so the texts must go through fromUtf8() below for the
    // Chinese characters to come out right.
    static const Rule rules[] = {
        {"checkmark.shield.fill", "仅唯一案号匹配允许自动处理", "缺失、多匹配和用户锁定事项进入异常队列；当事人名称仅作精确候选匹配"},
        {"link", "保留原始签名链接", "不重写法院签名参数，不把临时地址写入审计"},
        {"doc.on.doc", "同名不同内容永不覆盖", "以 PDF 魔数、SHA-256 和文件权限共同校验"},
        {"arrow.triangle.branch", "送达事件不改变案件状态", "归档只复制 PDF 到唯一案件目录，不推进审理或执行状态"},
    };
    QList<QWidget *> rows;
    for (const Rule &rule : rules) {
        auto *badge = settingsBadge(m_metrics, QStringLiteral("已启用"), AppPalette::positive, std::nullopt);
        rows.append(settingsRow(QString::fromUtf8(rule.symbol), AppPalette::positive, QString::fromUtf8(rule.title),
                                QString::fromUtf8(rule.detail), 0, {badge}));
    }
    QWidget *rulesCard = card(rows);
    rulesCard->setObjectName(QStringLiteral("safetyRulesCard"));
    return section(new AppSectionHeading(m_metrics, QStringLiteral("安全规则"), QStringLiteral("始终生效")), rulesCard);
}

QWidget *SettingsView::updateSection()
{
    // Built switched off; the refresh() after the build sets it to the updater's value.
    auto *toggle = new SettingsSwitch;
    toggle->setObjectName(QStringLiteral("automaticUpdateToggle"));
    toggle->setAccessibleName(QStringLiteral("自动检查更新"));
    m_rows.updateToggle = toggle;
    // This runs for the user's clicks. refresh() blocks the signal when it sets the switch itself.
    connect(toggle, &QAbstractButton::toggled, this,
            [this](bool enabled) { m_softwareUpdater.setAutomaticallyChecksForUpdates(enabled); });
    QList<QWidget *> rows{
        settingsRow(QStringLiteral("arrow.triangle.2.circlepath"), AppPalette::informational, QStringLiteral("自动检查更新"),
                    QStringLiteral("启用后每天检查一次官网版本信息；不自动安装"), 0, {toggle}),
        settingsRow(QStringLiteral("arrow.down.app.fill"), AppPalette::informational, QStringLiteral("立即检查"),
                    QStringLiteral("显示版本说明后，由您决定是否下载、替换并重新启动"), 0,
                    {actionButton(QStringLiteral("checkForUpdatesButton"), QStringLiteral("检查更新…"),
                                  [this] { m_softwareUpdater.checkForUpdates(); })}),
    };
    return section(new AppSectionHeading(m_metrics, QStringLiteral("软件更新"), QStringLiteral("从官网获取经签名验证的新版，不上传案件资料")),
                   card(rows));
}

// Besides the card this builds the message line below it, which shows the outcome of opening the
// folder, copying the diagnostics, cleaning up or clearing.
QWidget *SettingsView::localDataSection()
{
    // The two buttons that delete data are kept in m_rows because refresh() disables them while
    // the store cannot manage local data. The other two stay enabled.
    m_rows.cleanUpButton = qobject_cast<AppButton *>(actionButton(
        QStringLiteral("cleanUpRecoveryCopiesButton"), QStringLiteral("清理恢复副本…"), [this] { confirmRecoveryCopyCleanup(); }));
    m_rows.clearButton = qobject_cast<AppButton *>(
        actionButton(QStringLiteral("clearLocalRecordsButton"), QStringLiteral("清除…"), [this] { confirmFullReset(); }));
    QList<QWidget *> rows{
        settingsRow(QStringLiteral("folder.badge.gearshape"), AppPalette::informational, QStringLiteral("本地数据文件夹"),
                    QStringLiteral("查看任务库、最小审计记录和安全暂存副本"), 0,
                    {actionButton(QStringLiteral("openLocalDataFolderButton"), QStringLiteral("打开文件夹"),
                                  [this] { openLocalDataFolder(); })}),
        settingsRow(QStringLiteral("trash.slash"), AppPalette::informational, QStringLiteral("已归档恢复副本"),
                    QStringLiteral("用于误选目录后的重新归档；清理后将不能由本应用自动重新归档"), 0, {m_rows.cleanUpButton}),
        settingsRow(QStringLiteral("ladybug.fill"), AppPalette::informational, QStringLiteral("问题反馈"),
                    QStringLiteral("复制不含案号、当事人、路径和短信内容的版本诊断信息"), 0,
                    {actionButton(QStringLiteral("copyDiagnosticsButton"), QStringLiteral("复制诊断信息"),
                                  [this] { copyDiagnostics(); })}),
        settingsRow(QStringLiteral("externaldrive.badge.xmark"), AppPalette::informational, QStringLiteral("清除本机使用记录"),
                    QStringLiteral("清空应用内任务与授权；不触碰已归档案件文书和日历"), 0, {m_rows.clearButton}),
    };
    // Icon and text share one widget, so that refresh() can show or hide the line as a whole.
    auto *message = new QWidget;
    auto *layout = new QHBoxLayout(message);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_metrics.metrics().s(6));
    layout->addWidget(new SymbolIcon(QStringLiteral("info.circle.fill"), AppPalette::textSecondary,
                                     m_metrics.metrics().t(11), message),
                      0, Qt::AlignTop);
    auto *text = new AppLabel(m_metrics, QString(), AppFontStyle::scaled(11), AppPalette::textSecondary, message);
    text->setObjectName(QStringLiteral("localDataMessage"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    m_rows.localDataMessage = message;
    m_rows.localDataMessageText = text;
    return section(new AppSectionHeading(m_metrics, QStringLiteral("本地数据与支持"),
                                         QStringLiteral("数据操作不会删除案件目录中的归档文书或系统日历")),
                   card(rows), message);
}

// Shows the product name, edition and version. Nothing here changes while the program runs, so the
// card leaves nothing in m_rows.
QWidget *SettingsView::identityCard()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    auto *card = new SurfaceCard(m_metrics, 16);
    card->setObjectName(QStringLiteral("identityCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(metrics.s(12));
    auto *icon = new SymbolIcon(QStringLiteral("externaldrive.fill"), AppPalette::informational, 16, card);
    // The column is wider than the 16-pixel symbol, which leaves room between the icon and the
    // texts.
    icon->setFixedWidth(metrics.s(26));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(metrics.s(3));
    texts->addWidget(new AppLabel(m_metrics, QStringLiteral("泰萨伦"), AppFontStyle::scaled(13, AppFontWeight::semibold),
                                  AppPalette::textPrimary, card));
    texts->addWidget(new AppLabel(m_metrics, AppVersionInfo::editionCaption() + QStringLiteral(" · 本地收件箱 · 隔离下载"),
                                  AppFontStyle::scaled(11), AppPalette::textSecondary, card));
    row->addLayout(texts);
    row->addStretch(1);
    auto *version = new AppLabel(m_metrics, identityVersionText(AppVersionInfo::mainBundleInfo()),
                                 AppFontStyle::scaled(11, AppFontWeight::medium), AppPalette::textSecondary, card);
    version->setObjectName(QStringLiteral("identityVersion"));
    row->addWidget(version);
    card->contentLayout()->addLayout(row);
    return card;
}

// Opens the steps for one connection and returns at once. A request made while a sheet is up is
// dropped, not queued, even if it is for the other connection.
void SettingsView::showGuidance(DataConnectionGuidance guidance)
{
    if (m_guidanceSheet)
        return;
    // Set for as long as the sheet is open and reset by its finished signal, so the member tells
    // which guidance is showing.
    m_guidance = guidance;
    // The navigator gets the store and the top-level window for the actions it carries out itself.
    // The sheet gets the store as well, so that it can close once the connection turns available.
    m_guidanceSheet = new PermissionGuidanceSheet(
        guidance,
        SystemSettingsNavigator(SystemSettingsNavigator::defaultOpenURL, SystemSettingsNavigator::storeCounterpart(m_store, window())),
        &m_store, this);
    m_guidanceSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_guidanceSheet, &QDialog::finished, this, [this] { m_guidance.reset(); });
    m_guidanceSheet->open();
}

void SettingsView::authorizeMessages()
{
    // A state that already asks for permission goes straight to the guidance, as another check
    // would first have to find out the same thing.
    if (m_store.messagesConnectionState().kind == ServiceConnectionState::Kind::permissionRequired) {
        showGuidance(DataConnectionGuidance::messages);
        return;
    }
    m_tasks.start(checkMessages());
}

// Runs the check and shows the guidance if it ends in permissionRequired. Success and other
// failures need nothing here, since the row shows them after the store's change.
QCoro::Task<> SettingsView::checkMessages()
{
    // The view can be destroyed while the check is awaited. The pointer is tested first in the
    // condition below, so m_store, a member, is not read through a dead view.
    const QPointer<SettingsView> self(this);
    co_await m_store.checkMessagesConnection();
    if (self && m_store.messagesConnectionState().kind == ServiceConnectionState::Kind::permissionRequired)
        showGuidance(DataConnectionGuidance::messages);
}

// Follows the same two paths as authorizeMessages(): guidance when permission is known to be
// required, otherwise a request whose outcome decides.
void SettingsView::authorizeCalendar()
{
    if (m_store.calendarConnectionState().kind == ServiceConnectionState::Kind::permissionRequired) {
        showGuidance(DataConnectionGuidance::calendar);
        return;
    }
    m_tasks.start(requestCalendar());
}

QCoro::Task<> SettingsView::requestCalendar()
{
    // Needed for the same reason as in checkMessages(): the calendar request may end after the
    // view has gone.
    const QPointer<SettingsView> self(this);
    co_await m_store.requestCalendarAccess();
    if (self && m_store.calendarConnectionState().kind == ServiceConnectionState::Kind::permissionRequired)
        showGuidance(DataConnectionGuidance::calendar);
}

// Asks for the case root folder, starting from the current one or from an empty path when none is
// set. The choice goes to the store, and the row changes only when the store reports it.
void SettingsView::presentCaseRootPanel()
{
    FolderPanelRequest request{
        .title = QStringLiteral("选择案件根目录并授权"),
        .prompt = QStringLiteral("选择并授权"),
        .message = QStringLiteral(
            "选择后，应用在本机读取文件夹名称、PDF 文件名和少量 PDF 文字层建立案号索引；无文字扫描件仅对受限数量的首页执行本机 OCR。"
            "案号优先，当事人名称仅作精确候选匹配，数据不会上传。只有您点击“归档到案件目录”时，才会把已校验 PDF 写入已确定的案件目录。"),
        .startFolder = m_store.caseRootURL().value_or(QString()),
    };
    // The callback runs when the panel is done and captures the store, not the view. The guarded
    // pointer turns it into a no-op if the store is gone by then, as does a panel that returns no
    // folder.
    const QPointer<DeliveryStore> store(&m_store);
    chooseFolderWithPanel(this, request, [store](std::optional<QString> folder) {
        if (folder && store)
            store->own(store->chooseCaseRoot(*folder, true));
    });
}

void SettingsView::presentMessagesDatabasePanel()
{
    chooseMessagesDatabaseWithPanel(this, m_store);
}

// Recreates the data folder and then opens it in the desktop's file manager. Each of the three
// outcomes leaves a message in the view.
void SettingsView::openLocalDataFolder()
{
    const QString root = LocalDataMaintenanceService::defaultApplicationSupportRoot();
    const LocalDataMaintenanceService service(root, root + QStringLiteral("/DownloadStaging"));
    // Opening is not attempted when the folder cannot be recreated; the error's description goes
    // into the message line.
    try {
        service.recreateApplicationSupportRoot();
    } catch (const std::exception &error) {
        m_localDataMessage = QStringLiteral("本地数据文件夹打开失败：") + localizedDescription(error);
        refresh();
        return;
    }
    // The desktop can refuse to open a folder that exists, so that result has a message of its
    // own.
    m_localDataMessage = WorkspaceOpener::openFolder(root) ? QStringLiteral("已打开本地数据文件夹。")
                                                           : QStringLiteral("未能自动打开本地数据文件夹。");
    refresh();
}

// Puts the five lines of diagnosticsText() on the clipboard. The values come from the build and
// the system, not from the store, which keeps case data out of the text.
void SettingsView::copyDiagnostics()
{
    const QString text = diagnosticsText({.info = AppVersionInfo::mainBundleInfo(),
                                          .edition = AppVersionInfo::editionCaption(),
                                          .system = QSysInfo::prettyProductName(),
                                          .architecture = QSysInfo::currentCpuArchitecture()});
    QClipboard *clipboard = QApplication::clipboard();
    // Whatever was on the clipboard is dropped before the text is set.
    clipboard->clear();
    clipboard->setText(text);
    // From here on this message hides the store's maintenance message, until another action on the
    // page replaces it.
    m_localDataMessage = QStringLiteral("版本诊断信息已复制，可发送给技术支持。");
    refresh();
}

// Deletes nothing itself: it opens the alert and returns, and clearLocalRecords() starts only when
// the alert emits confirmed. Dismissing the alert leaves the records as they are.
void SettingsView::confirmFullReset()
{
    if (m_fullResetConfirmation)
        return;
    m_fullResetConfirmation = new DestructiveAlert(
        QStringLiteral("清除全部本地记录？"),
        QStringLiteral("将清除应用内任务、恢复副本、审计记录、短信读取游标和案件目录授权。此后无法使用“重新选择目录并归档”。"
                       "已经归档到案件文件夹的文书及系统日历不会被删除。"),
        QStringLiteral("清除本机记录"), this);
    m_fullResetConfirmation->setObjectName(QStringLiteral("fullResetConfirmation"));
    m_fullResetConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    // The coroutine is started in the view's m_tasks, not in the alert, which deletes itself on
    // closing and would be gone before the work ends.
    connect(m_fullResetConfirmation, &DestructiveAlert::confirmed, this, [this] { m_tasks.start(clearLocalRecords()); });
    m_fullResetConfirmation->open();
}

// Works as confirmFullReset() does, with its own alert pointer, and leads to
// cleanUpRecoveryCopies().
void SettingsView::confirmRecoveryCopyCleanup()
{
    if (m_cleanupConfirmation)
        return;
    m_cleanupConfirmation = new DestructiveAlert(
        QStringLiteral("清理已归档恢复副本？"),
        QStringLiteral("清理后，现有已归档事项将不能再由本应用自动重新归档到其他目录。案件目录中的已归档文书不会被删除。"),
        QStringLiteral("清理恢复副本"), this);
    m_cleanupConfirmation->setObjectName(QStringLiteral("recoveryCopyCleanupConfirmation"));
    m_cleanupConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_cleanupConfirmation, &DestructiveAlert::confirmed, this, [this] { m_tasks.start(cleanUpRecoveryCopies()); });
    m_cleanupConfirmation->open();
}

// Waits for the store to clear its records and then shows what the store has to say about it.
QCoro::Task<> SettingsView::clearLocalRecords()
{
    const QPointer<SettingsView> self(this);
    // The reference is taken before the wait, so the call does not depend on reading m_store
    // through the view.
    DeliveryStore &store = m_store;
    co_await store.clearLocalRecords();
    // After the wait the members may be gone with the view, so this test must stay ahead of them.
    // The clearing itself has finished by then.
    if (!self)
        co_return;
    // Copied because the view's message has precedence: after copying diagnostics, for example,
    // the old "已复制" text would otherwise still cover the result. If the store has no message, the
    // line is emptied.
    m_localDataMessage = store.localDataMaintenanceMessage();
    refresh();
}

// Follows clearLocalRecords() step by step, but removes only the staged copies of archived items.
QCoro::Task<> SettingsView::cleanUpRecoveryCopies()
{
    const QPointer<SettingsView> self(this);
    DeliveryStore &store = m_store;
    co_await store.cleanUpArchivedStagingCopies();
    // The view may have been closed during the cleanup; then there is no line left to update.
    if (!self)
        co_return;
    m_localDataMessage = store.localDataMaintenanceMessage();
    refresh();
}
