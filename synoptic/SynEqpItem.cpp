/*
 * Answers questions about one item from the equipment and widget attached to it, both of which may
 * be absent. Texts then fall back to a shared empty string and the anchor to the left edge. The
 * item only borrows these objects and the pipe colour, and deletes none of them.
 */
#include "SynEqpItem_p.h"

#include "BeamLinePart.h"
#include "Eqp.h"
#include "EqpWidget.h"

#include <QTextStream>

namespace
{
// Process-wide and never reset: a widget name stays unique for the whole run,
// also across builds and instances.
int widgetCounter = 0;

// The text getters return references, so the empty case needs a string that outlives the call.
const QString &noText()
{
    static const QString empty;
    return empty;
}
} // namespace

// The colour's address is kept, not its text, so getPipeColor() follows later changes; it must not
// be null.
SynEqpItem::SynEqpItem(ZoltDef::EqpType type, const QString *pipeColor, int x, int y, int width, int height)
    : rect(x, y, width, height), pipeColor(pipeColor), type(type)
{
}

SynEqpItem::~SynEqpItem() = default;

const QString &SynEqpItem::displayName() const
{
    return eqp ? eqp->getEname() : noText();
}

// Numbers follow the order of first requests, starting at 1; an item that is never asked uses none
// up.
const QString &SynEqpItem::getWidgetName()
{
    if (widgetName.isEmpty())
        widgetName = QString("EqpWidget_%1").arg(++widgetCounter);
    return widgetName;
}

const QString &SynEqpItem::labelBefore(bool reverse) const
{
    if (!eqp)
        return noText();
    return reverse ? eqp->getLabelAfter() : eqp->getLabelBefore();
}

const QString &SynEqpItem::labelAfter(bool reverse) const
{
    if (!eqp)
        return noText();
    return reverse ? eqp->getLabelBefore() : eqp->getLabelAfter();
}

const char *SynEqpItem::directionName(Direction direction)
{
    switch (direction) {
    case DirectionUp:
        return "up";
    case DirectionDown:
        return "down";
    case DirectionRight:
        return "right";
    case DirectionLeft:
    case DirectionNone:
        break;
    }
    return "left";
}

int SynEqpItem::anchor() const
{
    // With a left edge of 100 and a connLineX of 12 the anchor is 112.
    return rect.left() + (widget ? widget->getConnLineX() : 0);
}

void SynEqpItem::dump(QTextStream &out, int index) const
{
    const QString indexText = QString::number(index).rightJustified(10, QLatin1Char(' '));
    // The long form reads the part's name, so it needs both equipment and part.
    if (eqp && eqp->getBeamLinePart()) {
        // One arg() call fills all places at once, so a "%2" inside a name is not replaced.
        out << QString("%1: <%2> type %3: part %4 eqp %5 pos (%6 %7) size (%8 x %9) group %10%11\n")
                   .arg(indexText, displayName(), QString::number(type), eqp->getBeamLinePart()->getName(),
                        QString::number(eqp->getIndex()), QString::number(rect.left()),
                        QString::number(rect.top()), QString::number(rect.width()),
                        QString::number(rect.height()), QString::number(group),
                        eqp->isSectorBorder() ? QStringLiteral(" BORDER") : QString());
    } else {
        out << QString("%1: <%2> type %3: pos (%4 %5) size (%6 x %7) group %8\n")
                   .arg(indexText, displayName(), QString::number(type), QString::number(rect.left()),
                        QString::number(rect.top()), QString::number(rect.width()),
                        QString::number(rect.height()), QString::number(group));
    }
}
