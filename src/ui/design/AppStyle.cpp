/*
 * Overrides the parts of Fusion that give stock controls their look and passes everything else on
 * to the base style. Fields share one painter, paintField, whether they are asked for as a combo
 * box, a spin box or a bare line edit. Scroll bar geometry is worked out in subControlRect, and
 * the drawing code asks it for the thumb, so what is painted matches what is reported for mouse
 * handling. Colours are read from AppPalette at each paint, so nothing is cached here.
 */
#include "ui/design/AppStyle.h"

#include "ui/design/AppPalette.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

constexpr int scrollBarExtent = 10;
constexpr int scrollBarThumbMinimum = 32;
constexpr qreal fieldRadius = 8;

// Text fields, combo boxes and date fields: the input fill in a rounded one-pixel outline, stronger
// while focused.
void paintField(QPainter *painter, const QRect &rect, const QStyleOption &option, bool editable)
{
    // Painter state belongs to the caller, so the hint, pen and brush set here are undone at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool focused = option.state & QStyle::State_HasFocus;
    // A one-pixel pen is centred on its path. Moving the frame in by half a pixel puts the line on
    // whole pixels and keeps it inside the rectangle, where it would otherwise be blurred and
    // clipped.
    const QRectF frame = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // Being disabled fades only the fill, to 0.6; the outline depends on focus alone.
    painter->setBrush(AppPalette::color(editable ? AppPalette::inputFill : AppPalette::surface, enabled ? 1.0 : 0.6));
    painter->setPen(QPen(focused ? AppPalette::color(AppPalette::accent, 0.8) : AppPalette::color(AppPalette::border), 1));
    painter->drawRoundedRect(frame, fieldRadius, fieldRadius);
    painter->restore();
}

void paintChevron(QPainter *painter, const QRect &rect, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow is placed around the centre with fixed offsets, 7 wide and 3.5 high, so it keeps
    // its size whatever the rectangle measures.
    const QPointF centre = QRectF(rect).center();
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-3.5, -1.5));
    chevron.lineTo(centre + QPointF(0, 2));
    chevron.lineTo(centre + QPointF(3.5, -1.5));
    painter->drawPath(chevron);
    painter->restore();
}

} // namespace

// The proxy takes ownership of the Fusion style made here.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void AppStyle::install()
{
    // QApplication takes ownership of the style, so nobody else may delete it.
    QApplication::setStyle(new AppStyle);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return scrollBarThumbMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    // A click on the track jumps there, as the desktops' own scroll bars do.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return true;
    // "取消" before the affirmative action, as GNOME orders dialog buttons, on every desktop.
    if (hint == SH_DialogButtonLayout)
        return QDialogButtonBox::GnomeLayout;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                               const QWidget *widget) const
{
    // The cast yields null for an option of another type, which then goes to the base style
    // together with all other controls.
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // No arrow buttons: the groove is the whole bar.
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect groove = bar->rect;
    const int length = horizontal ? groove.width() : groove.height();
    const int range = bar->maximum - bar->minimum;
    // With nothing to scroll the thumb fills the bar. Otherwise its share of the length is the
    // page's share of the content, at least 32 pixels; the lower bound shrinks with a bar shorter
    // than that, since qBound needs its minimum not above its maximum. The product is widened to
    // 64 bits so that large page steps do not overflow it.
    int thumbLength = length;
    if (range > 0)
        thumbLength = qBound(qMin(scrollBarThumbMinimum, length),
                             int(qint64(length) * bar->pageStep / (range + bar->pageStep)), length);
    // The thumb travels over the length it does not cover. For a 200-pixel bar with range 0 to 300
    // and page step 100, the thumb is 200 * 100 / 400 = 50 long; at position 150 it starts at 75,
    // leaving 75 pixels of track before it and 75 after.
    const int thumbStart = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                   length - thumbLength, bar->upsideDown);
    const auto along = [&](int start, int extent) {
        QRect part = horizontal ? QRect(groove.left() + start, groove.top(), extent, groove.height())
                                : QRect(groove.left(), groove.top() + start, groove.width(), extent);
        // Mirrors the part within the groove for right-to-left layouts. A vertical bar's parts
        // span the full width, so they stay where they are.
        return visualRect(bar->direction, groove, part);
    };
    // Sub page, slider and add page together cover the groove without gap or overlap; change one
    // extent and the others must follow.
    switch (subControl) {
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine:
        return {};
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return along(thumbStart, thumbLength);
    case SC_ScrollBarSubPage:
        return along(0, thumbStart);
    case SC_ScrollBarAddPage:
        return along(thumbStart + thumbLength, length - thumbStart - thumbLength);
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        // A bar with nothing to scroll is left unpainted, thumb and track alike.
        if (!bar || bar->maximum == bar->minimum)
            return;
        // The inset is for looks only: a 10-pixel bar shows a 6-pixel thumb, while the area that
        // takes the mouse stays full size.
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget).adjusted(2, 2, -2, -2);
        // Both conditions are needed: the mouse over the track also sets the hover state, but must
        // not light up the thumb.
        const bool active = (bar->activeSubControls & SC_ScrollBarSlider)
                            && (bar->state & (State_MouseOver | State_Sunken));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppPalette::color(active ? AppPalette::textSecondary : AppPalette::textTertiary, active ? 0.8 : 0.55));
        const qreal radius = qMin(thumb.width(), thumb.height()) / 2.0;
        painter->drawRoundedRect(QRectF(thumb), radius, radius);
        painter->restore();
        return;
    }
    if (control == CC_ComboBox) {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (!combo)
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        // The field covers the whole box, so it has to come before the arrow. Only an editable box
        // gets the input fill; a plain picker gets the surface colour.
        paintField(painter, combo->rect, *combo, combo->editable);
        const QRect arrow = subControlRect(control, option, SC_ComboBoxArrow, widget);
        paintChevron(painter, arrow, AppPalette::color(AppPalette::textSecondary));
        return;
    }
    if (control == CC_SpinBox) {
        const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
        if (!spin)
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (spin->frame)
            paintField(painter, spin->rect, *spin, true);
        // The base style still draws the step buttons. The copy drops the frame and edit field so
        // that Fusion does not paint its own over the field above.
        QStyleOptionSpinBox buttons = *spin;
        buttons.frame = false;
        buttons.subControls &= ~(SC_SpinBoxFrame | SC_SpinBoxEditField);
        QProxyStyle::drawComplexControl(control, &buttons, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element == PE_PanelLineEdit) {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        // A line width of zero marks a line edit without a frame, which gets no field of its own
        // here.
        if (frame && frame->lineWidth > 0) {
            paintField(painter, option->rect, *option, true);
            return;
        }
        // The text part of a combo box or date field stands on its owner's field.
        const QWidget *owner = widget ? widget->parentWidget() : nullptr;
        // The owner has already painted the field, so a second panel would cover it.
        if (qobject_cast<const QComboBox *>(owner) || qobject_cast<const QAbstractSpinBox *>(owner))
            return;
    }
    // paintField draws the outline along with the fill, so a separate frame would double it.
    if (element == PE_FrameLineEdit)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    // The palette's button text is the accent, for the app's own link-like buttons; stock pickers and
    // buttons read as text.
    if (element == CE_ComboBoxLabel || element == CE_PushButtonLabel) {
        // Read from a dynamic property of the widget; without a widget or the property the text
        // takes the primary colour.
        const bool destructive = widget && widget->property("destructive").toBool();
        const QColor text = AppPalette::color(destructive ? AppPalette::negative : AppPalette::textPrimary);
        // Takes the option by value, as its own type, so the copy's text and icon go with it.
        const auto drawInText = [&](auto copy) {
            // The disabled group is left alone, so disabled controls keep the palette's own dimmed
            // text.
            copy.palette.setColor(QPalette::Active, QPalette::ButtonText, text);
            copy.palette.setColor(QPalette::Inactive, QPalette::ButtonText, text);
            QProxyStyle::drawControl(element, &copy, painter, widget);
        };
        if (element == CE_ComboBoxLabel) {
            if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option))
                return drawInText(*combo);
        } else if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            return drawInText(*button);
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    // The base size comes first and only its height is raised: 26 becomes 32, 40 stays 40.
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ComboBox || type == CT_LineEdit || type == CT_SpinBox)
        result.setHeight(qMax(result.height(), minimumFieldHeight));
    return result;
}
