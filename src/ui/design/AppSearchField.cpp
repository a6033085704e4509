/*
 * Wraps a frameless line edit, a magnifier symbol and a clear button in a rounded panel that this
 * widget paints itself. The line edit holds the only copy of the text: typing, setText() and the
 * clear button all change it there, and its textChanged signal leads to textEdited(), which
 * updates the button and passes the text on. applyStyle() sizes and colours the parts from the
 * current metrics and palette.
 */
#include "ui/design/AppSearchField.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppPalette.h"
#include "ui/design/LayoutMetricsSource.h"
#include "ui/design/RoundedPanel.h"
#include "ui/design/SymbolIcon.h"
#include "ui/design/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

AppSearchField::AppSearchField(const LayoutMetricsSource &metrics, const QString &placeholder, QWidget *parent)
    : QWidget(parent), m_metrics(metrics),
      m_symbol(new SymbolIcon(QStringLiteral("magnifyingglass"), AppPalette::textTertiary)), m_edit(new QLineEdit),
      m_clear(new QToolButton)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_edit->setObjectName(QStringLiteral("searchEdit"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_clear->setObjectName(QStringLiteral("clearSearchButton"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setToolTip(QStringLiteral("清除搜索"));
    m_clear->setAccessibleName(QStringLiteral("清除搜索"));
    // Clicking the button leaves the keyboard focus in the line edit, so the user can type on at
    // once.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    m_clear->hide();

    auto *row = new QHBoxLayout(this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    // QLineEdit's textChanged also fires for changes made by code, so setText() and clear() reach
    // textEdited() too. Setting the text it already has emits nothing.
    connect(m_edit, &QLineEdit::textChanged, this, &AppSearchField::textEdited);
    connect(m_clear, &QToolButton::clicked, this, [this] { m_edit->clear(); });
    followStyle(this, metrics, [this] { applyStyle(); });
}

QString AppSearchField::text() const
{
    return m_edit->text();
}

void AppSearchField::setText(const QString &text)
{
    m_edit->setText(text);
}

void AppSearchField::setPlaceholder(const QString &placeholder)
{
    m_edit->setPlaceholderText(placeholder);
}

void AppSearchField::textEdited(const QString &text)
{
    m_clear->setVisible(!text.isEmpty());
    Q_EMIT textChanged(text);
}

void AppSearchField::applyStyle()
{
    const ResponsiveLayoutMetrics &metrics = m_metrics.metrics();
    const int symbolSize = metrics.t(12);
    m_symbol->setPixelSize(symbolSize);
    m_edit->setFont(AppFonts::font(AppFontStyle::scaled(12), metrics));
    QPalette palette = m_edit->palette();
    // The line edit would otherwise paint its own background over the panel.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, AppPalette::color(AppPalette::textPrimary));
    palette.setColor(QPalette::PlaceholderText, AppPalette::color(AppPalette::textTertiary));
    m_edit->setPalette(palette);
    const int clearSize = metrics.t(13);
    // The pixmap has its colour and size drawn in, so a new one is made whenever the style is
    // applied; the device pixel ratio keeps it sharp on dense screens.
    m_clear->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("xmark.circle.fill"), AppPalette::textTertiary,
                                               clearSize, devicePixelRatioF())));
    m_clear->setIconSize(QSize(clearSize, clearSize));
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setSpacing(metrics.s(8));
    row->setContentsMargins(metrics.s(12), 0, metrics.s(12), 0);
    // The height grows past the scaled 38 if the line edit needs more: a hint of 42 against 38
    // gives 42, so large text is not cut off.
    setFixedHeight(qMax(metrics.s(38), m_edit->sizeHint().height()));
    update();
}

void AppSearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRoundedPanel(painter, rect(), 8, AppPalette::color(AppPalette::inputFill),
                      AppPalette::color(AppPalette::border, 0.74));
}

// A press on the panel around the line edit also starts typing, so the whole field acts as one
// input.
void AppSearchField::mousePressEvent(QMouseEvent *event)
{
    m_edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}
