/*
 * Draws the colour bar by asking the axis for the value at each pixel along its length and the
 * rule set for that value's colour, then lets the axis paint its scale. The setters for direction,
 * logarithmic mode and labels mark the axis dirty on a real change, store the setting, prepare the
 * axis and request a repaint. Rule changes reach the axis through updateLimits and new sizes
 * through resizeEvent. Painting only reads the prepared scale.
 */
#include "ValueColorConverterWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <ZoltTextHeights.h>

#include <cfloat>

ValueColorConverterWidget::ValueColorConverterWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), imageBorderColor(Qt::gray)
{
    setMinimumSize(10, 10);
}

ValueColorConverterWidget::~ValueColorConverterWidget() = default;

void ValueColorConverterWidget::prepareAxis()
{
    axis.prepare(ZoltTextMetrics(font()));
}

bool ValueColorConverterWidget::setOrientation(ControlOrientation orientation)
{
    if (orientation != Horizontal && orientation != Vertical) {
        qWarning("ValueColorConverterWidget: orientation %d refused: expected 0 (Horizontal) or 1 (Vertical)",
                 static_cast<int>(orientation));
        return false;
    }
    const bool vertical = (orientation == Vertical);
    // The scale measured its labels for the old direction; the length check
    // below would miss a change when the old extent across equals the new length.
    if (vertical != axis.isVertical())
        axis.setDirty(true);
    axis.setVertical(vertical);
    // The direction is set first because the axis takes its length from the height when vertical
    // and from the width when horizontal.
    if (vertical)
        axis.setHeight(height());
    else
        axis.setWidth(width());
    prepareAxis();
    update();
    return true;
}

void ValueColorConverterWidget::setLogarithmic(bool on)
{
    // Rules and axis each keep the mode, and isLogarithmic() reports the rules' copy, so both are
    // set together.
    rules.setLogarithmic(on);
    if (on != axis.isLogarithmic())
        axis.setDirty(true);
    axis.setLogarithmic(on);
    prepareAxis();
    update();
}

void ValueColorConverterWidget::setAxisShowLabels(bool on)
{
    if (on != axis.isShowLabels())
        axis.setDirty(true);
    axis.setShowLabels(on);
    prepareAxis();
    update();
}

void ValueColorConverterWidget::setAxisTickSize(int size)
{
    axis.setTickSize(size < 0 ? 0 : size);
}

void ValueColorConverterWidget::setAxisColor(const QColor &color)
{
    axis.setAxisColor(color);
    update();
}

void ValueColorConverterWidget::setAxisLabelColor(const QColor &color)
{
    axis.setAxisLabelColor(color);
    update();
}

void ValueColorConverterWidget::setAbsMinForLogScale(double value)
{
    // Not a number counts as not positive; an infinite minimum leaves no scale.
    axis.setAbsMinForLogScale(value > 0.0 && value <= DBL_MAX ? value : 1e-13);
}

void ValueColorConverterWidget::setImageBorderColor(const QColor &color)
{
    imageBorderColor = color;
    update();
}

void ValueColorConverterWidget::setImageBorder(bool on)
{
    imageBorder = on;
    update();
}

bool ValueColorConverterWidget::addRule(double value, const QColor &color)
{
    const bool added = rules.addRule(value, color);
    if (added)
        updateLimits();
    return added;
}

bool ValueColorConverterWidget::removeRule(double value)
{
    const bool removed = rules.removeRule(value);
    if (removed)
        updateLimits();
    return removed;
}

void ValueColorConverterWidget::clearRules()
{
    rules.clear();
    update();
}

void ValueColorConverterWidget::updateLimits()
{
    double lo = 0.0;
    double hi = 0.0;
    axis.getLimits(lo, hi);
    // getLimits widens equal limits, so a rule set whose minimum and maximum are both 5 cannot
    // match both ends and passes its limits on each time. Other unchanged limits skip the
    // preparation.
    if (rules.getMin() != lo || rules.getMax() != hi) {
        axis.setLimits(rules.getMin(), rules.getMax());
        prepareAxis();
    }
    update();
}

void ValueColorConverterWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.eraseRect(rect());
    if (axis.isVertical())
        drawVertical(painter);
    else
        drawHorizontal(painter);
}

void ValueColorConverterWidget::resizeEvent(QResizeEvent *event)
{
    // Only the extent along the bar affects the scale; drawing reads the extent across it afresh
    // from the widget.
    if (axis.isVertical()) {
        if (event->oldSize().height() == height())
            return;
        axis.setHeight(height());
    } else {
        if (event->oldSize().width() == width())
            return;
        axis.setWidth(width());
    }
    prepareAxis();
    update();
}

void ValueColorConverterWidget::drawHorizontal(QPainter &painter)
{
    int barEnd = height() - 1;
    bool withLabels = false;
    if (axis.isShowLabels()) {
        // The axis height is the room for ticks and labels. With a widget height of 60 and an axis
        // height of 20 the bar ends at row 39, leaving 20 rows below. With a widget height of 24
        // it would end at row 3, so the bar keeps the full height and the labels are dropped.
        const int b = height() - 1 - axis.height();
        if (b >= 5) {
            barEnd = b;
            withLabels = true;
        }
    }
    for (int i = 0; i < width(); ++i) {
        painter.setPen(rules.convert(axis.screenToValue(i)));
        painter.drawLine(i, 0, i, barEnd);
    }
    // Painted after the bar, whose lines would otherwise cover the ticks centred on its edge.
    axis.drawScaleHorizontal(painter, barEnd, withLabels);
    if (imageBorder) {
        painter.setPen(imageBorderColor);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width() - 1, barEnd);
    }
}

void ValueColorConverterWidget::drawVertical(QPainter &painter)
{
    int barEnd = width() - 1;
    bool withLabels = false;
    if (axis.isShowLabels()) {
        // The same split as in drawHorizontal, with the labels in the columns right of the bar.
        const int b = width() - 1 - axis.width();
        if (b >= 5) {
            barEnd = b;
            withLabels = true;
        }
    }
    for (int n = height() - 1; n >= 0; --n) {
        painter.setPen(rules.convert(axis.screenToValue(n)));
        painter.drawLine(0, n, barEnd, n);
    }
    axis.drawScaleVertical(painter, barEnd, withLabels);
    if (imageBorder) {
        painter.setPen(imageBorderColor);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, barEnd, height() - 1);
    }
}

int ValueColorConverterWidget::buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    default:
        return 0;
    }
}

void ValueColorConverterWidget::mousePressEvent(QMouseEvent *event)
{
    const int button = buttonNumber(event->button());
    if (button == 0)
        return;
    const QPoint global = mapToGlobal(event->pos());
    emit mouseDown(button, global.x(), global.y());
}

void ValueColorConverterWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double click here, and the base handler that would pass it
    // to mousePressEvent is not called, so a double click emits one mouseDown and one
    // mouseDoubleClick.
    const int button = buttonNumber(event->button());
    if (button == 0)
        return;
    const QPoint global = mapToGlobal(event->pos());
    emit mouseDoubleClick(button, global.x(), global.y());
}
