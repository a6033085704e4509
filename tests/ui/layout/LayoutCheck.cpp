/*
 * Measures a widget tree that is already laid out and collects one line of text per fault.
 * layoutFaults() checks the root's own text, then checkChildren() goes down the tree, testing each
 * child's place in its parent, its overlap with siblings and, through checkText(), whether its
 * text fits. The faults are appended to one shared list and the tree is left as it was, so sizes
 * must be final before the call.
 */
#include "LayoutCheck.h"

#include "ui/design/AppLabel.h"

#include <cmath>
#include <memory>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

namespace {

// Text is cut to 24 characters to keep a fault line short. Without an object name the class name
// stands in, so an unnamed label reads like QLabel「案号」.
QString nameOf(const QWidget &widget)
{
    QString name = widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                                 : widget.objectName();
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        name += QStringLiteral("「%1」").arg(label->text().left(24));
    else if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        name += QStringLiteral("「%1」").arg(button->text().left(24));
    return name;
}

// Builds the path from the widget upwards and stops at root, so parents above root stay out. Only
// the last part carries the text as well, as in page/card/probe「案号」. The list holds at least the
// widget itself, which makes last() valid.
QString pathOf(const QWidget &widget, const QWidget &root)
{
    QStringList parts;
    for (const QWidget *step = &widget; step; step = step->parentWidget()) {
        parts.prepend(step->objectName().isEmpty() ? QString::fromLatin1(step->metaObject()->className())
                                                   : step->objectName());
        if (step == &root)
            break;
    }
    parts.last() = nameOf(widget);
    return parts.join(QLatin1Char('/'));
}

QString sizeText(const QRect &rect)
{
    return QStringLiteral("%1×%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// Goes into nested layouts too, as a row inside a column still places children of the same parent
// widget. An item that is no layout gives null here, which ends the recursion at the first test.
bool isPlacedBy(const QLayout *layout, const QWidget *child)
{
    if (!layout)
        return false;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (item->widget() == child)
            return true;
        if (isPlacedBy(item->layout(), child))
            return true;
    }
    return false;
}

// A scroll area's viewport shows a part of its content by design.
bool isScrollViewport(const QWidget &widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

void checkText(const QWidget &widget, const QString &path, QStringList &faults)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        // heightForWidth() and font metrics are compared with plain text here, so a label set to
        // rich text is left out.
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return;
        const auto *appLabel = qobject_cast<const AppLabel *>(label);
        // 0 means no limit. A one-line label that has a limit is not measured below, since it may
        // elide its text.
        const int lineLimit = appLabel ? appLabel->maximumLineCount() : 0;
        const QRect contents = label->contentsRect();
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            int needed = label->heightForWidth(label->width());
            // A label with a line limit needs no more than its allowed lines: at a line spacing of
            // 20 and a limit of 2, a text of 100 px needs only 40.
            if (lineLimit > 0)
                needed = std::min(needed, metrics.lineSpacing() * lineLimit);
            if (label->height() < needed)
                faults << QStringLiteral("%1: wrapped text cut, %2 px tall where it needs %3 at width %4")
                              .arg(path).arg(label->height()).arg(needed).arg(label->width());
        } else if (lineLimit == 0) {
            // QLabel's default indent is -1, meaning unset, and must not shrink the needed width.
            const int needed = metrics.horizontalAdvance(label->text()) + 2 * label->margin() + std::max(0, label->indent());
            // One pixel short is tolerated: with 100 needed, 99 passes and 98 is a fault.
            if (contents.width() < needed - 1)
                faults << QStringLiteral("%1: one-line text cut, %2 px wide where it needs %3")
                              .arg(path).arg(contents.width()).arg(needed);
            if (contents.height() < metrics.height() - 1)
                faults << QStringLiteral("%1: one-line text cut, %2 px tall where it needs %3")
                              .arg(path).arg(contents.height()).arg(metrics.height());
        }
        return;
    }
    // A text view that never scrolls must be as tall as its text at its width.
    if (const auto *edit = qobject_cast<const QTextEdit *>(&widget)) {
        // With any other policy the reader may scroll to the rest, so a short view is no fault.
        if (edit->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return;
        // Setting the width on a copy leaves the live view's own layout alone.
        std::unique_ptr<QTextDocument> measured(edit->document()->clone());
        measured->setTextWidth(edit->contentsRect().width());
        // Rounded up, as 41.2 px of text does not fit in 41.
        const int needed = int(std::ceil(measured->size().height()));
        if (edit->contentsRect().height() < needed)
            faults << QStringLiteral("%1: text cut, %2 px tall where it needs %3 at width %4")
                          .arg(path).arg(edit->contentsRect().height()).arg(needed).arg(edit->contentsRect().width());
        return;
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        if (button->text().isEmpty())
            return;
        const QSize needed = button->sizeHint();
        if (button->width() < needed.width() || button->height() < needed.height())
            faults << QStringLiteral("%1: button text cut, %2×%3 where it needs %4×%5")
                          .arg(path).arg(button->width()).arg(button->height()).arg(needed.width()).arg(needed.height());
    }
}

void checkChildren(const QWidget &parent, const QWidget &root, QStringList &faults)
{
    QList<const QWidget *> placed;
    for (const QObject *object : parent.children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        // isVisibleTo() asks whether the child would show if root did, so a tree that was never
        // shown is still checked. Skipping a child also skips everything below it.
        if (!child || child->isWindow() || !child->isVisibleTo(&root) || child->size().isEmpty())
            continue;
        const QString path = pathOf(*child, root);
        // geometry() is in the parent's coordinates, hence the comparison with rect(), which
        // starts at 0,0.
        if (!isScrollViewport(parent) && !isScrollViewport(*child) && !parent.rect().contains(child->geometry()))
            faults << QStringLiteral("%1: reaches outside its parent (%2 in %3)")
                          .arg(path, sizeText(child->geometry()), sizeText(parent.rect()));
        // Only siblings placed by the layout are compared, so a child positioned by hand may lie
        // over others. Each child meets just the earlier ones, so a pair is reported once.
        if (isPlacedBy(parent.layout(), child)) {
            for (const QWidget *other : std::as_const(placed)) {
                if (other->geometry().intersects(child->geometry()))
                    faults << QStringLiteral("%1: overlaps %2 (%3 and %4)")
                                  .arg(path, nameOf(*other), sizeText(child->geometry()), sizeText(other->geometry()));
            }
            placed.append(child);
        }
        checkText(*child, path, faults);
        checkChildren(*child, root, faults);
    }
}

} // namespace

QStringList layoutFaults(const QWidget &root)
{
    QStringList faults;
    // checkChildren() starts one level down, so the root's own text is checked here.
    checkText(root, nameOf(root), faults);
    checkChildren(root, root, faults);
    return faults;
}
