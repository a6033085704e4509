/*
 * Lets the user tie a delivery task to a case folder, by entering party names or by picking a
 * listed candidate. The constructor builds the widgets once; refresh() then fills them from the
 * store, m_isWorking and m_message. startMatching() and select() set m_isWorking and start a
 * coroutine. It ends in resolve(), which hands the task on and closes the sheet, or in
 * finishAction(), which leaves the sheet open with an optional message. The sheet can be deleted
 * during the wait, so the coroutines work from guarded pointers and copies.
 */
#include "ui/review/PartyMatchSheet.h"

#include "model/ReviewTaskActionError.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedBox.h"
#include "ui/design/SymbolIcon.h"
#include "ui/review/ButtonProgress.h"
#include "ui/review/PartyMatchRules.h"
#include "ui/review/ReviewActionErrorText.h"
#include "ui/design/SymbolTile.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

AppFontStyle fixedFont(int size, AppFontWeight weight = AppFontWeight::regular,
                 AppFontDesign design = AppFontDesign::standard)
{
    return AppFontStyle::scaled(size, weight, design);
}

RoundedBox *makeCard(QWidget *parent)
{
    return new RoundedBox({.fill = AppPalette::surface, .outline = AppPalette::border, .radius = 8}, parent);
}

} // namespace

// Labels and buttons take their sizes from m_fixedMetrics, a source the sheet owns and starts from
// the default metrics, so no metrics source has to be passed in by the caller.
PartyMatchSheet::PartyMatchSheet(DeliveryStore &store, QUuid taskID, ResolvedCallback onResolved, QWidget *parent)
    : QDialog(parent)
    , m_store(&store)
    , m_taskID(taskID)
    , m_onResolved(std::move(onResolved))
    , m_fixedMetrics(new LayoutMetricsSource(ResponsiveLayoutMetrics::defaultMetrics(), this))
{
    setObjectName(QStringLiteral("partyMatchSheet"));
    setWindowTitle(PartyMatchRules::title());
    setWindowModality(Qt::WindowModal);
    // Closing deletes the sheet, through accept() as well as reject(). A coroutine that is still
    // waiting must then find its QPointer null instead of using `this`.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(660, 320);
    // Taller than its ideal 340, so more than one candidate shows under the input card; still inside the
    // smallest main window.
    resize(720, 560);
    setAutoFillBackground(true);
    followStyle(this, *m_fixedMetrics, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, AppPalette::color(AppPalette::canvas));
        setPalette(palette);
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Divider(Qt::Horizontal, 1.0, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("partyMatchScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(18);
    stack->addWidget(makePartyInputSection());

    m_candidateSection = new QWidget(content);
    m_candidateSection->setObjectName(QStringLiteral("candidateSection"));
    auto *candidates = new QVBoxLayout(m_candidateSection);
    candidates->setContentsMargins(0, 0, 0, 0);
    candidates->setSpacing(10);
    auto *candidateHeader = new QHBoxLayout;
    candidateHeader->addWidget(new AppLabel(*m_fixedMetrics, QStringLiteral("案件候选"), fixedFont(14, AppFontWeight::semibold),
                                            AppPalette::textPrimary, m_candidateSection));
    candidateHeader->addStretch(1);
    m_candidateCount = new AppLabel(*m_fixedMetrics, {}, fixedFont(12, AppFontWeight::medium), AppPalette::textSecondary,
                                    m_candidateSection);
    m_candidateCount->setObjectName(QStringLiteral("candidateCount"));
    candidateHeader->addWidget(m_candidateCount);
    candidates->addLayout(candidateHeader);
    m_candidateRows = new QVBoxLayout;
    m_candidateRows->setSpacing(10);
    candidates->addLayout(m_candidateRows);
    stack->addWidget(m_candidateSection);

    stack->addWidget(makeMessageBanner());
    stack->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    column->addWidget(new Divider(Qt::Horizontal, 1.0, this));
    column->addWidget(makeFooter());

    // Set only once all the widgets exist: textChanged runs refresh(), which writes to the
    // subtitle, the candidate rows, the button and the banner.
    m_partyField->setText(PartyMatchRules::prefilledPartyInput(task()));
    connect(&store, &DeliveryStore::changed, this, &PartyMatchSheet::scheduleRefresh);
    // Needed even after setText(): an empty prefill leaves the empty field unchanged, so no
    // textChanged is sent and nothing would have been filled in.
    refresh();
}

PartyMatchSheet::~PartyMatchSheet() = default;

QString PartyMatchSheet::partyInput() const
{
    return m_partyField->text();
}

QWidget *PartyMatchSheet::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(14);
    auto *tile = new SymbolTile(QStringLiteral("person.text.rectangle"), AppPalette::brand, {.radius = 8}, header);
    tile->setSizes(40, 20);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new AppLabel(*m_fixedMetrics, PartyMatchRules::title(), fixedFont(20, AppFontWeight::bold),
                                  AppPalette::textPrimary, header));
    m_subtitle = new AppLabel(*m_fixedMetrics, {}, fixedFont(13, AppFontWeight::medium), AppPalette::textSecondary, header);
    m_subtitle->setObjectName(QStringLiteral("partyMatchSubtitle"));
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    row->addStretch(1);
    return header;
}

QWidget *PartyMatchSheet::makePartyInputSection()
{
    RoundedBox *card = makeCard(this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new AppLabel(*m_fixedMetrics, QStringLiteral("当事人完整名称"), fixedFont(14, AppFontWeight::semibold),
                                   AppPalette::textPrimary, card));
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_partyField = new QLineEdit(card);
    m_partyField->setObjectName(QStringLiteral("partyInput"));
    m_partyField->setPlaceholderText(PartyMatchRules::inputPlaceholder());
    m_partyField->setFont(AppFonts::font(14, AppFontWeight::regular));
    m_partyField->setMinimumHeight(30);
    // Return does not apply the button's blank check: an empty field is still passed to the store,
    // and only a running action holds it back.
    connect(m_partyField, &QLineEdit::returnPressed, this, [this] {
        if (PartyMatchRules::canSubmitPartyInput(m_isWorking))
            startMatching();
    });
    // Each edit re-evaluates the button. The same pass reads the candidates again, but
    // rebuildCandidates() returns early while they are unchanged, so typing does not recreate the
    // rows.
    connect(m_partyField, &QLineEdit::textChanged, this, &PartyMatchSheet::refresh);
    row->addWidget(m_partyField, 1);
    m_matchButton = new AppButton(*m_fixedMetrics, AppButton::Style::primary, QStringLiteral("开始匹配"),
                                  QStringLiteral("arrow.triangle.branch"), card);
    // Named before ButtonProgress is created, because that derives the indicator's name from it:
    // "startMatchingProgress".
    m_matchButton->setObjectName(QStringLiteral("startMatching"));
    m_matchButton->setMinimumWidth(104);
    // In a dialog, Return clicks an auto-default button. It is turned off here and on the sheet's
    // other buttons, so Return in the field acts through returnPressed alone and cannot also close
    // the sheet or pick a candidate.
    m_matchButton->setAutoDefault(false);
    m_matchProgress = new ButtonProgress(m_matchButton);
    connect(m_matchButton, &QPushButton::clicked, this, &PartyMatchSheet::startMatching);
    row->addWidget(m_matchButton);
    column->addLayout(row);
    auto *hint = new AppLabel(*m_fixedMetrics, PartyMatchRules::inputHint(), fixedFont(12), AppPalette::textSecondary, card);
    hint->setWordWrap(true);
    column->addWidget(hint);
    return card;
}

// Only builds the banner. refresh() fills its text and shows it just while m_message holds a
// value.
QWidget *PartyMatchSheet::makeMessageBanner()
{
    m_messageBanner = new RoundedBox({.fill = AppPalette::informational, .fillOpacity = 0.08, .radius = 7}, this);
    m_messageBanner->setObjectName(QStringLiteral("partyMatchMessage"));
    auto *row = new QHBoxLayout(m_messageBanner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(6);
    row->addWidget(new SymbolIcon(QStringLiteral("info.circle.fill"), AppPalette::informational, 14, m_messageBanner),
                   0, Qt::AlignTop);
    m_messageText = new AppLabel(*m_fixedMetrics, {}, fixedFont(13, AppFontWeight::medium), AppPalette::informational,
                                 m_messageBanner);
    m_messageText->setObjectName(QStringLiteral("partyMatchMessageText"));
    m_messageText->setWordWrap(true);
    row->addWidget(m_messageText, 1);
    return m_messageBanner;
}

// refresh() does not disable the close button, so the user can close the sheet while an action
// runs. Closing this way goes through reject() and does not itself report a result.
QWidget *PartyMatchSheet::makeFooter()
{
    auto *footer = new QWidget(this);
    footer->setFixedHeight(56);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(22, 0, 22, 0);
    auto *note = new AppLabel(*m_fixedMetrics, PartyMatchRules::footerNote(), fixedFont(12), AppPalette::textSecondary, footer);
    note->setWordWrap(true);
    row->addWidget(note, 1);
    row->addStretch(0);
    auto *close = new AppButton(*m_fixedMetrics, AppButton::Style::secondary, QStringLiteral("关闭"), {}, footer);
    close->setObjectName(QStringLiteral("closePartyMatch"));
    close->setAutoDefault(false);
    // Escape reaches reject() through the dialog itself.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return footer;
}

// Builds one row and records its button in m_selectButtons, which refresh() uses to disable the
// buttons during an action. rebuildCandidates() empties that list before it calls this.
QWidget *PartyMatchSheet::makeCandidateRow(const CaseCandidate &candidate)
{
    RoundedBox *card = makeCard(m_candidateSection);
    card->setObjectName(QStringLiteral("candidate-") + candidate.id.toString(QUuid::WithoutBraces));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(new SymbolIcon(QStringLiteral("folder"), AppPalette::informational, 16, card));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *name = new AppLabel(*m_fixedMetrics, candidate.folderName, fixedFont(14, AppFontWeight::semibold),
                              AppPalette::textPrimary, card);
    name->setMaximumLineCount(2);
    texts->addWidget(name);
    auto *path = new AppLabel(*m_fixedMetrics, candidate.path, fixedFont(11, AppFontWeight::regular, AppFontDesign::monospaced),
                              AppPalette::textSecondary, card);
    path->setMaximumLineCount(2);
    path->setSelectable(true);
    texts->addWidget(path);
    if (const std::optional<QString> numbers = PartyMatchRules::candidateCaseNumbersLine(candidate)) {
        auto *line = new AppLabel(*m_fixedMetrics, *numbers, fixedFont(11, AppFontWeight::regular, AppFontDesign::monospaced),
                                  AppPalette::textSecondary, card);
        line->setMaximumLineCount(2);
        line->setSelectable(true);
        texts->addWidget(line);
    }
    const PartyMatchRules::CandidateEvidence evidence = PartyMatchRules::candidateEvidence(candidate);
    const AppPalette::Token tone = evidence.isConfirmed ? AppPalette::positive : AppPalette::textSecondary;
    auto *evidenceRow = new QHBoxLayout;
    evidenceRow->setSpacing(4);
    evidenceRow->addWidget(new SymbolIcon(evidence.symbol, tone, 12, card));
    auto *evidenceText = new AppLabel(*m_fixedMetrics, evidence.text, fixedFont(11, AppFontWeight::medium), tone, card);
    evidenceText->setObjectName(QStringLiteral("candidateEvidence"));
    evidenceRow->addWidget(evidenceText, 1);
    texts->addLayout(evidenceRow);
    row->addLayout(texts, 1);
    row->addSpacing(10);

    auto *choose = new AppButton(*m_fixedMetrics, AppButton::Style::secondary, QStringLiteral("选择并记住"), {}, card);
    choose->setObjectName(QStringLiteral("selectCandidate"));
    choose->setAutoDefault(false);
    // The candidate is captured by value, so a click passes on exactly the one this row was built
    // from, not a reference into a list that has since been replaced.
    connect(choose, &QPushButton::clicked, this, [this, candidate] { select(candidate); });
    m_selectButtons.append(choose);
    row->addWidget(choose);
    return card;
}

// Looks the task up by its ID on every call instead of keeping a copy, so the sheet follows
// changes made in the store. Without a store, or when the store has no such task, the rules fall
// back to their texts for a missing task.
std::optional<DeliveryTask> PartyMatchSheet::task() const
{
    if (!m_store)
        return std::nullopt;
    return m_store->task(m_taskID);
}

// Merges a burst of store changes into one pass: the first queues refresh() on the event loop, and
// the following ones return until it has run. Five signals in a row lead to one queued call.
void PartyMatchSheet::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, &PartyMatchSheet::refresh, Qt::QueuedConnection);
}

void PartyMatchSheet::refresh()
{
    // Cleared first, so a store change signalled during this pass queues another one instead of
    // being dropped.
    m_refreshScheduled = false;
    const std::optional<DeliveryTask> current = task();
    m_subtitle->setText(PartyMatchRules::headerSubtitle(current));
    // Must come before the loop over m_selectButtons: rows rebuilt during an action bring new
    // buttons, and those have to be disabled as well.
    rebuildCandidates(current && m_store ? m_store->caseCandidates(*current) : QList<CaseCandidate>());

    m_matchButton->setEnabled(PartyMatchRules::canPressStartMatching(m_partyField->text(), m_isWorking));
    // show() rewrites the label and symbol on every pass, so these must stay the same as the ones
    // the button is created with in makePartyInputSection().
    m_matchProgress->show(m_isWorking, QStringLiteral("开始匹配"), QStringLiteral("arrow.triangle.branch"));
    for (AppButton *button : std::as_const(m_selectButtons))
        button->setEnabled(!m_isWorking);
    m_messageBanner->setVisible(m_message.has_value());
    m_messageText->setText(m_message.value_or(QString()));
}

// Recreates the rows only when the list differs from the one shown. m_hasShownCandidates lets the
// first call through even with no candidates; an empty list would otherwise equal the empty
// initial one, and the count and the section's visibility would not be set.
void PartyMatchSheet::rebuildCandidates(const QList<CaseCandidate> &candidates)
{
    if (m_hasShownCandidates && candidates == m_shownCandidates)
        return;
    m_hasShownCandidates = true;
    m_shownCandidates = candidates;
    // Emptied before the rows are deleted, since the buttons go with their cards and refresh()
    // would otherwise call setEnabled() on dangling pointers.
    m_selectButtons.clear();
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. The loop ends when takeAt(0) returns null for an empty layout.
    while (QLayoutItem *item = m_candidateRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const CaseCandidate &candidate : candidates)
        m_candidateRows->addWidget(makeCandidateRow(candidate));
    m_candidateCount->setText(PartyMatchRules::candidateCountText(candidates.size()));
    m_candidateSection->setVisible(!candidates.isEmpty());
}

void PartyMatchSheet::startMatching()
{
    if (m_isWorking)
        return;
    m_isWorking = true; // before the store is called: a second Return is ignored
    m_message.reset();
    refresh();
    m_tasks.start(runMatching(m_partyField->text()));
}

// Shares m_isWorking with startMatching(), so matching and choosing exclude each other. The flag
// is set and shown before the coroutine starts, and finishAction() or resolve() clears it again.
void PartyMatchSheet::select(const CaseCandidate &candidate)
{
    if (m_isWorking)
        return;
    m_isWorking = true;
    m_message.reset();
    refresh();
    m_tasks.start(runSelection(candidate));
}

// The input is taken by value, so the coroutine owns it for the whole wait. The sheet, the store
// and the callback are copied into locals before the first co_await; after it, members may be
// reached only through `self`, once that has been checked.
QCoro::Task<> PartyMatchSheet::runMatching(QString partyInput)
{
    const QPointer<PartyMatchSheet> self(this);
    const QPointer<DeliveryStore> store = m_store;
    const ResolvedCallback onResolved = m_onResolved;
    std::optional<DeliveryTask> returned;
    std::optional<QString> failure;
    try {
        QCoro::Task<DeliveryTask> supplementing = store->supplementPartyNames(partyInput, m_taskID);
        returned = co_await std::move(supplementing);
    } catch (const ReviewTaskActionError &error) {
        failure = reviewActionErrorText(error, ReviewAction::supplementParties);
    } catch (const ServiceError &error) {
        failure = error.message();
    }
    // The store is checked again because the candidates are counted after the wait. A returned
    // task that does not resolve becomes a message: with two candidates the sheet stays open and
    // asks the user to pick one, and finishAction() refreshes the rows.
    if (returned && store) {
        const PartyMatchRules::SupplementOutcome outcome =
            PartyMatchRules::supplementOutcome(*returned, store->caseCandidates(*returned).size());
        if (outcome.resolves) {
            resolve(self, onResolved, *returned);
            co_return;
        }
        failure = outcome.message;
    }
    if (self)
        self->finishAction(failure);
}

// Follows the pattern of runMatching(), with the candidate held by value because the row that
// supplied it may be rebuilt during the wait. The difference is at the end: any task the store
// returns counts as resolved, without a look at its path or at the candidate count. Only a caught
// error keeps the sheet open.
QCoro::Task<> PartyMatchSheet::runSelection(CaseCandidate candidate)
{
    const QPointer<PartyMatchSheet> self(this);
    const QPointer<DeliveryStore> store = m_store;
    const ResolvedCallback onResolved = m_onResolved;
    std::optional<DeliveryTask> returned;
    std::optional<QString> failure;
    try {
        QCoro::Task<DeliveryTask> selecting = store->selectCaseCandidate(candidate, m_taskID);
        returned = co_await std::move(selecting);
    } catch (const ReviewTaskActionError &error) {
        failure = reviewActionErrorText(error, ReviewAction::selectCandidate);
    } catch (const ServiceError &error) {
        failure = error.message();
    }
    if (returned) {
        resolve(self, onResolved, *returned);
        co_return;
    }
    if (self)
        self->finishAction(failure);
}

// Takes the sheet as a guarded pointer because it may already be gone. The callback runs even
// then, since the store's action has succeeded and the result still has to be handed on. The sheet
// is set back to idle before the callback, so it is not left showing progress if the callback
// keeps it busy.
void PartyMatchSheet::resolve(QPointer<PartyMatchSheet> self, const ResolvedCallback &onResolved,
                              const DeliveryTask &task)
{
    if (self) {
        self->m_isWorking = false;
        self->refresh();
    }
    if (onResolved)
        onResolved(task);
    // Checked a second time, because the callback may have destroyed the sheet.
    if (self)
        self->accept();
}

// Leaves the sheet open for another try. An empty message hides the banner. Both members are set
// before refresh(), which reads them to update the banner and enable the buttons again.
void PartyMatchSheet::finishAction(std::optional<QString> message)
{
    m_message = std::move(message);
    m_isWorking = false;
    refresh();
}
