/*
 * Builds the sections of the detail view and lays them out as a single column with dividers or as
 * two columns of panels. Each present() derives a Frame from the task and the metrics; only a
 * changed Frame tears the sections down and builds them anew, otherwise the existing ones stay.
 * Either way the sections are then told to present themselves, and they read the task from the
 * view, so the view must hold the new task before it calls present().
 */
#include "ui/inbox/DeliveryDetailSections.h"

#include "ui/design/DetailPane.h"
#include "ui/design/DetailSection.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/inbox/CaseMatchSection.h"
#include "ui/inbox/DeliveryDetailView.h"
#include "ui/inbox/DetailWidgets.h"
#include "ui/inbox/DownloadStatusSection.h"
#include "ui/inbox/MessageContentSection.h"
#include "ui/inbox/ParsingSection.h"
#include "ui/inbox/ProcessingTrailSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

DetailSection *section(const LayoutMetricsSource &metrics, const QString &title, const QString &symbol,
                       QWidget *content, const char *objectName)
{
    // Created without a parent; adding it to a layout, directly or inside a pane, is what gives it
    // an owner.
    auto *section = new DetailSection(metrics, title, symbol);
    section->setObjectName(QString::fromLatin1(objectName));
    section->contentLayout()->addWidget(content);
    return section;
}

DetailPane *pane(QWidget *content)
{
    auto *pane = new DetailPane;
    pane->contentLayout()->addWidget(content);
    return pane;
}

QWidget *sectionDivider(const LayoutMetricsSource &metrics)
{
    auto *host = new QWidget;
    auto *layout = new QHBoxLayout(host);
    // Fixed when the divider is built. That is enough because the metrics are part of the Frame,
    // so a change of scale rebuilds the dividers too.
    const int padding = metrics.metrics().s(18);
    layout->setContentsMargins(padding, 0, padding, 0);
    layout->addWidget(new Divider(Qt::Horizontal, 0.8));
    return host;
}

} // namespace

DeliveryDetailSections::DeliveryDetailSections(DeliveryDetailView &view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void DeliveryDetailSections::present()
{
    const LayoutMetricsSource &source = m_view.layoutSource();
    // Holds what the structure depends on: the arrangement, the case-match title and symbol, and
    // the metrics. Whatever else changes in the task is left to the sections' own present().
    const Frame frame {detailArrangement(m_view.task(), source.metrics().breakpoint),
                       caseMatchSectionFrame(m_view.task().matchBasis), source.metrics()};
    if (m_frame != frame)
        rebuild(frame);
    m_message->present();
    m_parsing->present();
    m_caseMatch->present();
    // Null in the arrangement for an initially ignored task, which has no download section.
    if (m_download)
        m_download->present();
    m_trail->present();
}

void DeliveryDetailSections::rebuild(const Frame &frame)
{
    // Stored first, so that the next present() with an equal Frame skips the rebuild. Every
    // section pointer is assigned again below, m_download to null where needed, so none is left
    // from the previous arrangement.
    m_frame = frame;
    clearLayout(m_layout);
    const LayoutMetricsSource &metrics = m_view.layoutSource();
    m_message = new MessageContentSection(m_view);
    m_parsing = new ParsingSection(m_view);
    m_caseMatch = new CaseMatchSection(m_view);
    m_download = frame.arrangement == DetailArrangement::initiallyIgnored ? nullptr : new DownloadStatusSection(m_view);
    m_trail = new ProcessingTrailSection(m_view);

    DetailSection *message = section(metrics, QStringLiteral("完整短信内容"), QStringLiteral("message.fill"), m_message,
                                     "messageSection");
    DetailSection *parsing = section(metrics, QStringLiteral("短信解析"), QStringLiteral("text.viewfinder"), m_parsing,
                                     "parsingSection");
    DetailSection *caseMatch = section(metrics, frame.caseMatch.title, frame.caseMatch.symbol, m_caseMatch,
                                       "caseMatchSection");
    DetailSection *download = m_download ? section(metrics, QStringLiteral("下载状态"), QStringLiteral("arrow.down.doc"),
                                                   m_download, "downloadSection")
                                         : nullptr;
    DetailSection *trail = section(metrics, QStringLiteral("处理留痕"), QStringLiteral("list.bullet.clipboard"), m_trail,
                                   "processingTrailSection");

    // Here `download` cannot be null: it is left out only for initiallyIgnored, which takes the
    // other branch.
    if (frame.arrangement == DetailArrangement::twoColumns) {
        const int gap = frame.metrics.s(14);
        const int padding = frame.metrics.s(16);
        m_layout->setSpacing(gap);
        m_layout->setContentsMargins(padding, padding, padding, padding);
        m_layout->addWidget(pane(message));
        auto *columns = new QHBoxLayout;
        columns->setSpacing(gap);
        auto *left = new QVBoxLayout;
        auto *right = new QVBoxLayout;
        left->setSpacing(gap);
        right->setSpacing(gap);
        left->addWidget(pane(parsing));
        left->addWidget(pane(caseMatch));
        // The stretch at the foot of each column takes up the height difference, so the panels of
        // the shorter column stay at the top and are not pulled apart.
        left->addStretch(1);
        right->addWidget(pane(download));
        right->addWidget(pane(trail));
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        m_layout->addLayout(columns);
    } else {
        m_layout->setSpacing(0);
        m_layout->setContentsMargins(0, 0, 0, 0);
        QList<QWidget *> sections {message, parsing, caseMatch};
        if (download)
            sections.append(download);
        sections.append(trail);
        for (qsizetype index = 0; index < sections.size(); ++index) {
            // A divider goes before each section but the first: five sections get four dividers,
            // and four sections, without the download, get three.
            if (index > 0)
                m_layout->addWidget(sectionDivider(metrics));
            m_layout->addWidget(sections.at(index));
        }
    }
    // Spare height goes below the last section when the scroll area is taller than its content.
    m_layout->addStretch(1);
}
