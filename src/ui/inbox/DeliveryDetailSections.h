#pragma once

#include "ui/design/ResponsiveLayoutMetrics.h"
#include "ui/inbox/CaseMatchSectionContent.h"
#include "ui/inbox/DeliveryDetailContent.h"

#include <QWidget>

#include <optional>

class CaseMatchSection;
class DeliveryDetailView;
class DownloadStatusSection;
class MessageContentSection;
class ParsingSection;
class ProcessingTrailSection;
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
    struct Frame {
        DetailArrangement arrangement = DetailArrangement::singleColumn;
        CaseMatchSectionFrame caseMatch {};
        ResponsiveLayoutMetrics metrics {};

        bool operator==(const Frame &) const = default;
    };

    void rebuild(const Frame &frame);

    DeliveryDetailView &m_view;
    QVBoxLayout *m_layout;
    std::optional<Frame> m_frame;
    MessageContentSection *m_message = nullptr;
    ParsingSection *m_parsing = nullptr;
    CaseMatchSection *m_caseMatch = nullptr;
    DownloadStatusSection *m_download = nullptr;
    ProcessingTrailSection *m_trail = nullptr;
};
