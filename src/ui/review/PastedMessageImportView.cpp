/*
 * Builds a fixed-size dialog around a text editor, shows what is recognised in the text while it
 * changes, and hands the text to the store in a coroutine. Widgets are built once in the
 * constructor; after that refresh() derives their state from the editor, the store's task,
 * m_isImporting and m_errorMessage, so code that changes one of these has to call it.
 * startImport() raises m_isImporting and starts runImport(), which either lowers it again and
 * shows the failure, or calls back and closes the sheet. The same flag blocks closing in reject()
 * and closeEvent().
 */
#include "ui/review/PastedMessageImportView.h"

#include "platform/core/ServiceError.h"
#include "store/DeliveryStore.h"
#include "ui/design/AppButton.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppLabel.h"
#include "ui/design/Divider.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedBox.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/SymbolTile.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

using namespace PastedMessageImportRules;

} // namespace

// The member initialisers matter to the body: mode() reads m_repairingTaskID and the labels take
// *m_fixedMetrics, so both must be set before the first section is built. The metrics object is a
// child of the sheet and is destroyed with it.
PastedMessageImportView::PastedMessageImportView(DeliveryStore &store, std::optional<QUuid> repairingTaskID,
                                                 ImportedCallback onImported, QWidget *parent)
    : QDialog(parent), m_store(&store), m_repairingTaskID(repairingTaskID), m_onImported(std::move(onImported)),
      m_fixedMetrics(new LayoutMetricsSource(ResponsiveLayoutMetrics::defaultMetrics(), this))
{
    setObjectName(QStringLiteral("pastedMessageImportView"));
    setWindowModality(Qt::WindowModal);
    // Closing destroys the object, which is why runImport() watches the sheet through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The header takes 78 and the footer 70 of the 600, which leaves 452, less the two dividers,
    // for the content between them.
    setFixedSize(720, 600);
    setWindowTitle(modeTexts(mode()).title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Divider(Qt::Horizontal));

    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(18);
    stack->addWidget(makeMessageSection());
    stack->addWidget(makeRecognitionSection());
    // The error line is built here and not in a section method; refresh() shows or hides it as a
    // whole, icon included, so it takes no room while there is no error.
    m_errorLine = new QWidget;
    auto *error = new QHBoxLayout(m_errorLine);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(6);
    error->addWidget(new SymbolIcon(QStringLiteral("exclamationmark.triangle.fill"), AppPalette::negative, 12));
    m_errorText = new AppLabel(*m_fixedMetrics, {}, AppFontStyle::scaled(12, AppFontWeight::medium), AppPalette::negative);
    m_errorText->setObjectName(QStringLiteral("importErrorLine"));
    m_errorText->setWordWrap(true);
    error->addWidget(m_errorText, 1);
    stack->addWidget(m_errorLine);
    stack->addWidget(makePrivacyNote());
    column->addWidget(content);
    column->addStretch(1);
    column->addWidget(new Divider(Qt::Horizontal));
    column->addWidget(makeFooter());

    // Goes through the queued variant, so a burst of store changes does not parse the text once
    // per signal.
    connect(&store, &DeliveryStore::changed, this, &PastedMessageImportView::scheduleRefresh);
    // applyStyle() uses m_editor without a null check, so it is registered only after the sections
    // exist.
    followStyle(this, *m_fixedMetrics, [this] { applyStyle(); });
    // Gives the columns, the error line and the buttons their first state; until now the value
    // labels are empty.
    refresh();
}

// The presence of a task ID alone decides the mode, even if the store no longer finds that task.
PastedMessageImportRules::Mode PastedMessageImportView::mode() const
{
    return m_repairingTaskID ? Mode::supplementing : Mode::importing;
}

// Looks the task up anew on each call instead of keeping a copy, so a refresh after a store change
// shows its current fields. Import mode and a destroyed store both give nothing, and the columns
// then rest on the preview alone.
std::optional<DeliveryTask> PastedMessageImportView::repairingTask() const
{
    if (!m_repairingTaskID || !m_store)
        return std::nullopt;
    return m_store->task(*m_repairingTaskID);
}

QWidget *PastedMessageImportView::makeHeader()
{
    const ModeTexts texts = modeTexts(mode());
    auto *header = new RoundedBox({.fill = AppPalette::surface, .radius = 0});
    header->setFixedHeight(78);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(22, 0, 22, 0);
    row->setSpacing(14);

    auto *icon = new SymbolTile(QStringLiteral("doc.on.clipboard.fill"), AppPalette::brand,
                                {.radius = 9, .fillOpacity = 0.12});
    icon->setSizes(42, 20);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addStretch(1);
    titles->addWidget(new AppLabel(*m_fixedMetrics, texts.title, AppFontStyle::scaled(20, AppFontWeight::bold),
                                   AppPalette::textPrimary));
    titles->addWidget(new AppLabel(*m_fixedMetrics, texts.subtitle, AppFontStyle::scaled(12), AppPalette::textSecondary));
    titles->addStretch(1);

    m_clipboardButton = new AppButton(*m_fixedMetrics, AppButton::Style::secondary, QStringLiteral("从剪贴板读取"),
                                      QStringLiteral("clipboard"));
    m_clipboardButton->setObjectName(QStringLiteral("pasteFromClipboardButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter on the
    // focused button would press it instead of leaving Enter to the primary button.
    m_clipboardButton->setAutoDefault(false);
    connect(m_clipboardButton, &QAbstractButton::clicked, this, &PastedMessageImportView::pasteFromClipboard);

    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(titles);
    row->addStretch(1);
    row->addWidget(m_clipboardButton, 0, Qt::AlignVCenter);
    return header;
}

QWidget *PastedMessageImportView::makeMessageSection()
{
    const ModeTexts texts = modeTexts(mode());
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->addWidget(new AppLabel(*m_fixedMetrics, QStringLiteral("短信全文"),
                                    AppFontStyle::scaled(13, AppFontWeight::semibold), AppPalette::textPrimary));
    heading->addStretch(1);
    // The picker is created in import mode only. In supplement mode m_receivedAtPicker stays null,
    // so each later use has to test it.
    if (texts.showsReceivedAtPicker) {
        heading->addWidget(new AppLabel(*m_fixedMetrics, QStringLiteral("接收时间"), AppFontStyle::scaled(12),
                                        AppPalette::textPrimary));
        // Starts at the moment the sheet is built and does not advance by itself; the user may set
        // it back to when the message came in.
        m_receivedAtPicker = new QDateTimeEdit(QDateTime::currentDateTime());
        m_receivedAtPicker->setObjectName(QStringLiteral("receivedAtPicker"));
        m_receivedAtPicker->setDisplayFormat(QStringLiteral("yyyy/M/d HH:mm"));
        m_receivedAtPicker->setCalendarPopup(true);
        m_receivedAtPicker->setFont(AppFonts::font(12, AppFontWeight::regular));
        heading->addWidget(m_receivedAtPicker);
    } else {
        heading->addWidget(new AppLabel(*m_fixedMetrics, texts.keptReceivedAtText, AppFontStyle::scaled(12),
                                        AppPalette::textSecondary));
    }
    column->addLayout(heading);

    auto *box = new RoundedBox({.fill = AppPalette::surface, .outline = AppPalette::border, .radius = 9});
    box->setFixedHeight(190);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("messageEditor"));
    m_editor->setPlaceholderText(placeholderText());
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(AppFonts::font(13, AppFontWeight::regular));
    // The viewport and the style sheet are both made see-through, so that the rounded box behind
    // the editor supplies the background.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Connected directly and not through scheduleRefresh(), so the columns and the primary button
    // already match the text when a change to the editor returns.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &PastedMessageImportView::refresh);
    boxLayout->addWidget(m_editor);
    column->addWidget(box);
    return section;
}

// Builds the four cells with fixed titles and empty values. The order of the cells is a contract
// with refresh(), which fills m_columnValues by position.
QWidget *PastedMessageImportView::makeRecognitionSection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new SymbolIcon(QStringLiteral("text.viewfinder"), AppPalette::textPrimary, 13));
    heading->addWidget(new AppLabel(*m_fixedMetrics, QStringLiteral("识别结果"),
                                    AppFontStyle::scaled(13, AppFontWeight::semibold), AppPalette::textPrimary));
    heading->addStretch(1);
    heading->addWidget(new AppLabel(*m_fixedMetrics, QStringLiteral("缺少字段也可以导入，系统会转入异常处理"),
                                    AppFontStyle::scaled(11), AppPalette::textSecondary));
    column->addLayout(heading);

    auto *box = new RoundedBox({.fill = AppPalette::surface, .outline = AppPalette::border, .radius = 9});
    box->setFixedHeight(72);
    auto *row = new QHBoxLayout(box);
    // One pixel on each side keeps the cells and dividers off the box's outline.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    const QStringList titles {QStringLiteral("法院"), QStringLiteral("案号"), QStringLiteral("当事人"),
                              QStringLiteral("送达形式")};
    for (qsizetype position = 0; position < titles.size(); ++position) {
        if (position > 0)
            row->addWidget(new Divider(Qt::Vertical));
        auto *cell = new QWidget;
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(14, 0, 14, 0);
        cellLayout->setSpacing(5);
        cellLayout->addStretch(1);
        cellLayout->addWidget(new AppLabel(*m_fixedMetrics, titles.at(position),
                                           AppFontStyle::scaled(10, AppFontWeight::medium), AppPalette::textSecondary));
        auto *value = new AppLabel(*m_fixedMetrics, {}, AppFontStyle::scaled(12, AppFontWeight::semibold),
                                   AppPalette::textPrimary);
        // Object names count from 1: position 0 is "resultColumn1" and position 3 is
        // "resultColumn4".
        value->setObjectName(QStringLiteral("resultColumn%1").arg(position + 1));
        value->setMaximumLineCount(2);
        // With the width hint ignored, a long court name cannot widen its cell. The four cells
        // share the row equally: 720 less margins of 44 and 2 is 674, so about 168 each, of which
        // 28 is padding.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        cellLayout->addWidget(value);
        cellLayout->addStretch(1);
        m_columnValues.append(value);
        row->addWidget(cell, 1);
    }
    column->addWidget(box);
    return section;
}

QWidget *PastedMessageImportView::makePrivacyNote()
{
    auto *note = new QWidget;
    auto *row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *symbol = new SymbolIcon(QStringLiteral("lock.shield.fill"), AppPalette::positive, 13);
    symbol->setContentsMargins(0, 1, 0, 0);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto *text = new AppLabel(*m_fixedMetrics, privacyNoteText(), AppFontStyle::scaled(11), AppPalette::textSecondary);
    text->setWordWrap(true);
    // The stretch gives the text all the width beside the icon, which it needs to wrap sensibly.
    row->addWidget(text, 1, Qt::AlignTop);
    return note;
}

QWidget *PastedMessageImportView::makeFooter()
{
    const ModeTexts texts = modeTexts(mode());
    auto *footer = new RoundedBox({.fill = AppPalette::surface, .radius = 0});
    footer->setFixedHeight(70);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(22, 0, 22, 0);
    row->setSpacing(12);

    m_cancelButton = new AppButton(*m_fixedMetrics, AppButton::Style::secondary, QStringLiteral("取消"));
    m_cancelButton->setObjectName(QStringLiteral("cancelImportButton"));
    m_cancelButton->setAutoDefault(false);
    // Uses reject() like Escape does, so the check for a running import applies to both.
    connect(m_cancelButton, &QAbstractButton::clicked, this, &PastedMessageImportView::reject);

    m_primaryButton = new AppButton(*m_fixedMetrics, AppButton::Style::primary, texts.primaryCaption,
                                    QStringLiteral("arrow.right.circle.fill"));
    m_primaryButton->setObjectName(QStringLiteral("importMessageButton"));
    // The fixed width keeps the footer from shifting when refresh() removes the caption and symbol
    // during an import.
    m_primaryButton->setFixedWidth(156);
    // Enter presses this button from places that do not use the key themselves; in the editor
    // Enter still starts a new line.
    m_primaryButton->setDefault(true);
    connect(m_primaryButton, &QAbstractButton::clicked, this, &PastedMessageImportView::startImport);
    // The bar is a child of the button but in no layout, so refresh() has to place it. A range of
    // 0 to 0 makes it an indeterminate, moving bar.
    auto *busy = new QProgressBar(m_primaryButton);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(48, 6);
    busy->setVisible(false);
    m_primaryBusy = busy;

    row->addWidget(m_cancelButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new AppLabel(*m_fixedMetrics, texts.footerHint, AppFontStyle::scaled(11), AppPalette::textSecondary),
                   0, Qt::AlignVCenter);
    row->addWidget(m_primaryButton, 0, Qt::AlignVCenter);
    return footer;
}

// Writes resolved colours into the palettes. A QPalette holds plain colours and not tokens, so
// this has to run again whenever the style changes.
void PastedMessageImportView::applyStyle()
{
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Text, AppPalette::color(AppPalette::textPrimary));
    palette.setColor(QPalette::PlaceholderText, AppPalette::color(AppPalette::textSecondary, 0.75));
    m_editor->setPalette(palette);
    // `this->` is needed because the local variable `palette` above hides the method of that name.
    QPalette sheet = this->palette();
    sheet.setColor(QPalette::Window, AppPalette::color(AppPalette::canvas));
    setPalette(sheet);
    // Makes the sheet paint the Window colour set just above behind its content.
    setAutoFillBackground(true);
    refresh();
}

// Merges several requests into one refresh: three store changes before the event loop runs again
// queue a single call, because the second and third find the flag raised.
void PastedMessageImportView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the refresh, so that a change arriving during it can queue another
            // one.
            m_refreshScheduled = false;
            refresh();
        },
        Qt::QueuedConnection);
}

// Recomputes all the changing widget state from scratch, so it may be called at any time and any
// number of times. It reads the editor but does not write to it, so it cannot set itself off
// through textChanged.
void PastedMessageImportView::refresh()
{
    // The footer is built last, so a call that comes while the constructor is still building
    // sections ends here.
    if (!m_editor || !m_primaryButton)
        return;
    const QString text = m_editor->toPlainText();
    // In supplement mode the current time merely fills the parser's parameter; the sheet displays
    // the kept-time text instead.
    const QDateTime receivedAt = m_receivedAtPicker ? m_receivedAtPicker->dateTime() : QDateTime::currentDateTime();
    const ResultColumns columns = resultColumns(preview(text, receivedAt), repairingTask());
    // Must keep the order of the titles in makeRecognitionSection(), or values would appear under
    // the wrong heading.
    const QList<ResultColumn> values {columns.court, columns.caseNumber, columns.parties, columns.deliveryForm};
    for (qsizetype position = 0; position < values.size() && position < m_columnValues.size(); ++position) {
        // The list is typed as QLabel, but makeRecognitionSection() appends nothing except
        // AppLabel objects, which is what makes this cast valid.
        auto *label = static_cast<AppLabel *>(m_columnValues.at(position));
        label->setText(values.at(position).value);
        label->setColorToken(values.at(position).isUnrecognized ? AppPalette::brand : AppPalette::textPrimary);
    }

    m_errorLine->setVisible(m_errorMessage.has_value());
    m_errorText->setText(m_errorMessage.value_or(QString()));
    m_clipboardButton->setEnabled(!m_isImporting);
    if (m_receivedAtPicker)
        m_receivedAtPicker->setEnabled(!m_isImporting);
    // The editor is locked because runImport() works on a copy of the text; edits made during the
    // import would not reach the store.
    m_editor->setReadOnly(m_isImporting);
    m_editor->setEnabled(!m_isImporting);
    m_cancelButton->setEnabled(!m_isImporting);
    // Depends on text being present and no import running, not on what was recognised: a message
    // whose four columns are all unrecognised can still be imported.
    m_primaryButton->setEnabled(canStartImport(text, m_isImporting));
    m_primaryButton->setText(m_isImporting ? QString() : modeTexts(mode()).primaryCaption);
    static_cast<AppButton *>(m_primaryButton)->setSymbolName(m_isImporting ? QString() : QStringLiteral("arrow.right.circle.fill"));
    m_primaryBusy->setVisible(m_isImporting);
    // Centres the bar: (156 - 48) / 2 puts it 54 from the left. It is worked out on each refresh
    // because the button's size may have changed since it was built.
    m_primaryBusy->move((m_primaryButton->width() - m_primaryBusy->width()) / 2,
                        (m_primaryButton->height() - m_primaryBusy->height()) / 2);
}

void PastedMessageImportView::pasteFromClipboard()
{
    if (m_isImporting)
        return;
    // An old failure must not stay on display beside newly pasted text.
    m_errorMessage.reset();
    // QClipboard::text() gives an empty string when there is no text, so here the optional always
    // holds a value and the blank check in clipboardText() does the work.
    const QString clipboard = QGuiApplication::clipboard()->text();
    if (const std::optional<QString> text = clipboardText(clipboard))
        m_editor->setPlainText(*text);
    else
        m_errorMessage = emptyClipboardMessage();
    // setPlainText() refreshes through textChanged, but the error branch changes no text and would
    // leave its message unseen without this call.
    refresh();
}

void PastedMessageImportView::startImport()
{
    const QString text = m_editor->toPlainText();
    // Checked again here although the button is disabled in the same cases, because the method is
    // public and can be called without the button. A store that has been destroyed makes the call
    // do nothing.
    if (!canStartImport(text, m_isImporting) || !m_store)
        return;
    m_errorMessage.reset();
    m_isImporting = true; // raised before the store call's first suspension
    refresh();
    // The picker is read now, so the import uses the time shown at the click. m_tasks keeps the
    // coroutine that is started.
    m_tasks.start(runImport(text, m_receivedAtPicker ? m_receivedAtPicker->dateTime() : QDateTime::currentDateTime()));
}

// The parameters are taken by value so that they live in the coroutine's frame; references to
// startImport()'s locals would dangle after the first suspension.
QCoro::Task<> PastedMessageImportView::runImport(QString text, QDateTime receivedAt)
{
    // Taken before the first co_await, as `this` may be dangling after it. The code up to the
    // `self` check therefore uses locals only.
    const QPointer<PastedMessageImportView> self(this);
    const QPointer<DeliveryStore> store = m_store;
    const std::optional<QUuid> repairingTaskID = m_repairingTaskID;
    // Stays empty if the store call throws, and that is how the code below tells failure from
    // success.
    std::optional<PastedMessageImportResult> result;
    QString failure;
    try {
        if (repairingTaskID) {
            // The existing task keeps its receive time, so receivedAt is not passed on in this
            // branch.
            QCoro::Task<PastedMessageImportResult> supplement = store->supplementReviewTaskMessage(*repairingTaskID, text);
            result = co_await supplement;
        } else {
            QCoro::Task<PastedMessageImportResult> import = store->importPastedMessage(text, receivedAt);
            result = co_await import;
        }
    } catch (const ServiceError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }

    // The presenting screen may have gone, taking the sheet with it.
    if (!self)
        co_return;
    if (!result) {
        // Lowering the flag before refresh() makes the controls usable again. The editor still
        // holds the text, so the user can correct it and try once more.
        m_isImporting = false;
        m_errorMessage = failure;
        refresh();
        co_return;
    }
    // The callback may delete the presenter and this sheet; it runs on a copy.
    const ImportedCallback onImported = m_onImported;
    // m_isImporting is still raised during the callback, so the sheet can neither be cancelled nor
    // start a second import from inside it.
    onImported(*result);
    if (self)
        self->accept();
}

// Cancel and Escape arrive here. Refusing during an import keeps the sheet in place to show a
// failure or to call back.
void PastedMessageImportView::reject()
{
    if (m_isImporting)
        return;
    QDialog::reject();
}

void PastedMessageImportView::closeEvent(QCloseEvent *event)
{
    if (m_isImporting) {
        // An ignored close event leaves the window open; QDialog's own handler would go on to call
        // reject().
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
