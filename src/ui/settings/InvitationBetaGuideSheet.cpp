/*
 * Builds the read-only sheet on privacy and feature limits: a fixed header with the version and a
 * done button, above a scrolling column of sections. The section texts come from
 * invitationGuideSections(), which is told the data folder and whether an update feed is
 * configured. Each section is a symbol and title over a GuideCard, which paints its own panel and
 * bullets. Everything is set up in the constructor, so an open sheet does not pick up later
 * changes to those facts.
 */
#include "InvitationBetaGuideSheet.h"

#include "model/LocalDataMaintenanceService.h"
#include "platform/update/UpdateFeedConfiguration.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/SymbolTile.h"
#include "ui/services/AppVersionInfo.h"
#include "ui/settings/SettingsContent.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A section's card: its paragraphs, each after a small brand dot, on an outlined surface panel.
class GuideCard final : public QWidget
{
public:
    GuideCard(const LayoutMetricsSource &metrics, const QStringList &items, QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        for (const QString &item : items) {
            auto *row = new QHBoxLayout;
            row->setSpacing(9);
            // A bare placeholder that paints nothing itself: it reserves the room in the row, and
            // the card finds it by name and draws the bullet there. The name must match the one in
            // paintEvent().
            auto *dot = new QWidget(this);
            dot->setFixedSize(5, 12);
            dot->setObjectName(QStringLiteral("guideBullet"));
            row->addWidget(dot, 0, Qt::AlignTop);
            auto *text = new AppLabel(metrics, item, AppFontStyle::scaled(13), AppPalette::textSecondary, this);
            text->setWordWrap(true);
            // The stretch gives the text all the width left beside the bullet, which is where it
            // wraps.
            row->addWidget(text, 1);
            column->addLayout(row);
        }
        connect(&AppAppearance::shared(), &AppAppearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::surface),
                          AppPalette::color(AppPalette::border));
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::color(AppPalette::brand));
        // Positions are read from the laid-out placeholders at each paint, so the bullets follow
        // when wrapping text moves the rows.
        for (const QWidget *dot : findChildren<QWidget *>(QStringLiteral("guideBullet")))
            painter.drawEllipse(QRectF(dot->geometry().left(), dot->geometry().top() + 7, 5, 5));
    }
};

} // namespace

// The metrics object is a child of the dialog and is created before any label, because the labels
// and buttons below are all built with it.
InvitationBetaGuideSheet::InvitationBetaGuideSheet(QWidget *parent)
    : QDialog(parent), m_metrics(new LayoutMetricsSource(ResponsiveLayoutMetrics::defaultMetrics(), this))
{
    setObjectName(QStringLiteral("invitationBetaGuideSheet"));
    setWindowTitle(QStringLiteral("隐私与功能边界"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(640, 620);
    const LayoutMetricsSource &metrics = *m_metrics;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Margins and spacing are zero so that the divider runs from edge to edge; the header and the
    // section column add their own 24.
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 24, 24, 24);
    header->setSpacing(12);
    auto *tile = new SymbolTile(QStringLiteral("lock.shield.fill"), AppPalette::brand,
                                {.radius = 8, .fillOpacity = 0.75, .fill = AppPalette::brandSoft}, this);
    tile->setSizes(38, 19);
    header->addWidget(tile);
    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(2);
    titleBlock->addWidget(new AppLabel(metrics, QStringLiteral("隐私与功能边界"),
                                       AppFontStyle::scaled(21, AppFontWeight::semibold), AppPalette::textPrimary, this));
    auto *subtitle = new AppLabel(metrics,
                                  AppVersionInfo::displayVersion() + QStringLiteral(" · ") + AppVersionInfo::editionCaption(),
                                  AppFontStyle::scaled(12, AppFontWeight::medium), AppPalette::textSecondary, this);
    subtitle->setObjectName(QStringLiteral("guideSubtitle"));
    titleBlock->addWidget(subtitle);
    header->addLayout(titleBlock);
    // Takes up the spare width, which pushes the done button to the right edge.
    header->addStretch(1);
    auto *done = new AppButton(metrics, AppButton::Style::primary, QStringLiteral("完成"), {}, this);
    done->setObjectName(QStringLiteral("guideDoneButton"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, 1.0, this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long paragraphs wrap and the sheet only scrolls
    // vertically. Without this, switching off the horizontal bar could leave text out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *sections = new QWidget(scroll);
    sections->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *sectionColumn = new QVBoxLayout(sections);
    sectionColumn->setContentsMargins(24, 24, 24, 24);
    sectionColumn->setSpacing(20);
    // Asked once, here. The folder and the feed state are passed in as facts, so the texts can
    // name the real folder and describe updates as this build is configured.
    const QList<InvitationGuideSection> content = invitationGuideSections(
        {.dataFolder = LocalDataMaintenanceService::defaultApplicationSupportRoot(),
         .updateFeedConfigured = UpdateFeedConfiguration::build().isConfigured()});
    for (const InvitationGuideSection &section : content) {
        auto *sectionLayout = new QVBoxLayout;
        sectionLayout->setSpacing(10);
        auto *label = new QHBoxLayout;
        label->setSpacing(6);
        // The widgets of a section are children of the scrolled widget rather than of the sheet,
        // so they move and are clipped with it.
        label->addWidget(new SymbolIcon(section.symbol, AppPalette::textPrimary, 14, sections));
        label->addWidget(new AppLabel(metrics, section.title, AppFontStyle::scaled(14, AppFontWeight::semibold),
                                      AppPalette::textPrimary, sections));
        label->addStretch(1);
        sectionLayout->addLayout(label);
        sectionLayout->addWidget(new GuideCard(metrics, section.items, sections));
        sectionColumn->addLayout(sectionLayout);
    }
    // Keeps the sections together at the top when they are shorter than the viewport, instead of
    // spreading them over its height.
    sectionColumn->addStretch(1);
    // Done after the layout is installed and filled, since QScrollArea expects the widget's layout
    // to be in place when it takes the widget over.
    scroll->setWidget(sections);
    // The scroll area gets all the height the header leaves of the fixed 620.
    column->addWidget(scroll, 1);
}

void InvitationBetaGuideSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(AppPalette::canvas));
}
