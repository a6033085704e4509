/*
 * Shows how to grant one permission, offers a button that starts doing so, and closes by itself
 * once the connection works. The button runs the navigator, and a failed attempt reveals a note
 * with the manual path. Separately, each change of the store feeds guidanceWatch(), whose flag is
 * kept in m_sawUnavailable between calls. Without a store the sheet still shows its texts but does
 * not follow a connection.
 */
#include "PermissionGuidanceSheet.h"

#include "intake/MessagesDatabaseLocation.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/SymbolIcon.h"
#include "ui/settings/GuidanceStepList.h"
#include "ui/settings/PermissionGuidanceContent.h"
#include "ui/design/SymbolTile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Picks the connection that belongs to the guidance, so that a Messages sheet is not closed by the
// calendar becoming available, or the other way round.
ServiceConnectionState::Kind connectionKind(DataConnectionGuidance guidance, const DeliveryStore &store)
{
    switch (guidance) {
    case DataConnectionGuidance::messages:
        return store.messagesConnectionState().kind;
    case DataConnectionGuidance::calendar:
        return store.calendarConnectionState().kind;
    }
    Q_UNREACHABLE();
}

} // namespace

PermissionGuidanceSheet::PermissionGuidanceSheet(DataConnectionGuidance guidance, SystemSettingsNavigator navigator,
                                                 const DeliveryStore *store, QWidget *parent)
    : QDialog(parent), m_guidance(guidance), m_store(store), m_navigator(std::move(navigator)),
      m_metrics(new LayoutMetricsSource(ResponsiveLayoutMetrics::defaultMetrics(), this))
{
    const QString databasePath =
        store ? store->messagesDatabasePath() : MessagesDatabaseLocation::path(QSettings());
    const PermissionGuidanceContent content = permissionGuidanceContent(guidance, databasePath);
    setObjectName(QStringLiteral("permissionGuidanceSheet"));
    setWindowTitle(content.title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(520);
    const LayoutMetricsSource &metrics = *m_metrics;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    // The dialog always takes the size its layout asks for, so it grows when the failure note
    // appears and shrinks when it goes. The user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *tile = new SymbolTile(content.symbol, AppPalette::brand,
                                {.radius = 7, .fillOpacity = 0.75, .fill = AppPalette::brandSoft}, this);
    tile->setSizes(36, 18);
    header->addWidget(tile);
    auto *title = new AppLabel(metrics, content.title, AppFontStyle::scaled(20, AppFontWeight::semibold),
                               AppPalette::textPrimary, this);
    title->setObjectName(QStringLiteral("guidanceTitle"));
    header->addWidget(title, 1);
    column->addLayout(header);

    auto *explanation = new AppLabel(metrics, content.explanation, AppFontStyle::scaled(13), AppPalette::textSecondary, this);
    explanation->setObjectName(QStringLiteral("guidanceExplanation"));
    explanation->setWordWrap(true);
    // The sheet's 520 less the 24 margin on either side, which is 472. Fixing the width lets the
    // wrapped text work out its height, and the steps and the note use the same figure so that
    // they line up.
    explanation->setFixedWidth(520 - 48);
    column->addWidget(explanation);

    auto *steps = new GuidanceStepList(metrics, content.steps, this);
    steps->setFixedWidth(520 - 48);
    column->addWidget(steps);

    // Built up front with its final text and kept hidden. A hidden widget takes no room in the
    // layout, so the sheet shows no gap until an attempt fails.
    m_failureNote = new QWidget(this);
    m_failureNote->setObjectName(QStringLiteral("guidanceFailureNote"));
    auto *note = new QHBoxLayout(m_failureNote);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(6);
    note->addWidget(new SymbolIcon(QStringLiteral("exclamationmark.triangle.fill"), AppPalette::caution, 14, m_failureNote),
                    0, Qt::AlignTop);
    auto *noteText = new AppLabel(metrics, navigationFailureNote(guidance, databasePath), AppFontStyle::style(AppTextStyle::callout),
                                  AppPalette::caution, m_failureNote);
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);
    m_failureNote->setFixedWidth(520 - 48);
    m_failureNote->setVisible(false);
    column->addWidget(m_failureNote);

    auto *buttons = new QHBoxLayout;
    auto *done = new AppButton(metrics, AppButton::Style::secondary, QStringLiteral("我知道了"), {}, this);
    done->setObjectName(QStringLiteral("guidanceDoneButton"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    buttons->addStretch(1);
    auto *open = new AppButton(metrics, AppButton::Style::primary, content.openButtonTitle,
                               QStringLiteral("arrow.up.right.square"), this);
    open->setObjectName(QStringLiteral("openSystemSettingsButton"));
    connect(open, &QPushButton::clicked, this, &PermissionGuidanceSheet::openSystemSettings);
    buttons->addWidget(open);
    column->addLayout(buttons);

    connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
    if (store) {
        // Records the state at opening. With false passed in, closes cannot be true, so a sheet
        // opened over an available connection stays up; one opened over any other state is already
        // armed and closes at the first change to available.
        m_sawUnavailable = guidanceWatch(false, connectionKind(guidance, *store)).sawUnavailable;
        // Queued, so the sheet never closes in the middle of the store's own signal. The slot
        // reads the state when it runs, which may be later than the change that was announced.
        connect(store, &DeliveryStore::changed, this, &PermissionGuidanceSheet::followConnection, Qt::QueuedConnection);
    }
}

void PermissionGuidanceSheet::followConnection()
{
    if (!m_store)
        return;
    const GuidanceWatch watch = guidanceWatch(m_sawUnavailable, connectionKind(m_guidance, *m_store));
    // Stored before accept(), and also when nothing closes, because the next change is judged
    // against it.
    m_sawUnavailable = watch.sawUnavailable;
    // A sheet that is not on screen is left alone: the flag is kept, but there is nothing to
    // accept.
    if (watch.closes && isVisible())
        accept();
}

PermissionGuidanceSheet::~PermissionGuidanceSheet() = default;

void PermissionGuidanceSheet::openSystemSettings()
{
    // The counterpart may run a dialog of its own; the sheet may be closed meanwhile.
    const QPointer<PermissionGuidanceSheet> self(this);
    const SystemSettingsNavigator::Outcome outcome = m_navigator.open(m_guidance);
    // self is tested first because the members below are gone if the sheet was deleted during the
    // attempt. A cancelled attempt says nothing about whether the place can be opened, so the note
    // stays as it was.
    if (!self || outcome == SystemSettingsNavigator::Outcome::cancelled)
        return;
    m_navigationFailed = outcome == SystemSettingsNavigator::Outcome::failed;
    // Works both ways: a failure shows the note, and a later attempt that opens something hides it
    // again.
    m_failureNote->setVisible(m_navigationFailed);
}

void PermissionGuidanceSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::canvas));
}
