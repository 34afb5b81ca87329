// SynLine: construction, direction, tags, colour, moves, bounds and dumps.
// The items and their placement are in SynLineItems.cpp, the
// painting in SynLinePaint.cpp.
#include "SynLine_p.h"

#include "BeamLine.h"
#include "BeamLineEqpIterator.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "EqpWidget.h"
#include "MainPart.h"
#include "SynEqpItem_p.h"
#include "SynXmlPainter_p.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

// A line covers either a main part or, with the other constructor, a range of sectors. buildTags
// chooses its iterator by whether mainPart is set.
SynLine::SynLine(const SynGeometry &geometry, BeamLine *beamLine, MainPart *mainPart)
    : geometry(geometry), beamLine(beamLine), mainPart(mainPart)
{
}

SynLine::SynLine(const SynGeometry &geometry, BeamLine *beamLine, Sector *firstSector, Sector *lastSector)
    : geometry(geometry), beamLine(beamLine), firstSector(firstSector), lastSector(lastSector)
{
}

// The line owns its items; pointers to them end with it.
SynLine::~SynLine()
{
    qDeleteAll(items);
}

const QString &SynLine::getName() const
{
    return beamLine->getName();
}

// Types without a colour of their own get the plain pipe colour, the same one
// SynLayout::borrowPipeColor gives a line without connections.
const QString &SynLine::colorOfVacType(int vacType)
{
    switch (vacType) {
    case ZoltDef::VacBlueBeam:
        return SynXmlPainter::colorBluePipe;
    case ZoltDef::VacRedBeam:
        return SynXmlPainter::colorRedPipe;
    case ZoltDef::VacCrossBeam:
    case ZoltDef::VacBeamC:
    case ZoltDef::VacTypeD:
        return SynXmlPainter::colorCrossPipe;
    case ZoltDef::VacWev:
        return SynXmlPainter::colorWevPipe;
    case ZoltDef::VacCryo:
        return SynXmlPainter::colorCryoPipe;
    default:
        return SynXmlPainter::colorPipe;
    }
}

// Needs a non-null connection. Every type other than EqpLineStart counts as a line end.
ZoltDef::EqpType SynLine::markerTypeOf(const Eqp *connEqp)
{
    return connEqp->getType() == ZoltDef::EqpLineStart ? ZoltDef::EqpOtherLineStart
                                                       : ZoltDef::EqpOtherLineEnd;
}

// Must run once the connections are known. In the Kyr format only the start type decides and the
// connections stay where they are. Otherwise a line joined at one end only is turned when its type
// runs against the drawing: a lone end connection of type ConnRightOutput becomes the start
// connection, and the line is marked reverse. With two connections nothing changes.
void SynLine::checkReverse()
{
    if (DataPool::getInstance().isKyrFormat()) {
        const ZoltDef::ConnType type = beamLine->getStartType();
        reverse = !beamLine->getStartPart().isEmpty() &&
                  (type == ZoltDef::ConnLeftInput || type == ZoltDef::ConnRightInput);
        return;
    }
    const ZoltDef::ConnType startType = beamLine->getStartType();
    const ZoltDef::ConnType endType = beamLine->getEndType();
    if (!startConnEqp && endConnEqp &&
        (endType == ZoltDef::ConnLeftOutput || endType == ZoltDef::ConnRightOutput)) {
        startConnEqp = endConnEqp;
        endConnEqp = nullptr;
        reverse = true;
    } else if (!endConnEqp && startConnEqp &&
               (startType == ZoltDef::ConnLeftInput || startType == ZoltDef::ConnRightInput)) {
        endConnEqp = startConnEqp;
        startConnEqp = nullptr;
        reverse = true;
    }
}

// Only a free end gets a tag, so the connections and the direction must be settled first. On a
// reversed line the label before the first device belongs to the drawn end, hence the swap.
void SynLine::buildTags()
{
    BeamLineEqpIterator iter = mainPart ? BeamLineEqpIterator(beamLine, mainPart)
                                        : BeamLineEqpIterator(beamLine, firstSector, lastSector);
    if (!startConnEqp) {
        startTag = reverse ? iter.getLabelAfterLast() : iter.getLabelBeforeFirst();
        if (!startTag.isEmpty())
            startTagSize = geometry.textSize(startTag);
    }
    if (!endConnEqp) {
        endTag = reverse ? iter.getLabelBeforeFirst() : iter.getLabelAfterLast();
        if (!endTag.isEmpty())
            endTagSize = geometry.textSize(endTag);
    }
}

// The bounds come last because they are derived from the extents, the row and the connection
// points. The colour needs the items to exist.
void SynLine::layoutLine()
{
    buildTags();
    numberGroups();
    placeItems();
    choosePipeColor();
    updateBounds();
}

// The first active item decides, even over a colour borrowed from the parent. A borrowed colour
// survives only on a line without active items, and the plain colour is the last resort.
void SynLine::choosePipeColor()
{
    for (const SynEqpItem *item : qAsConst(items)) {
        if (item->getType() == ZoltDef::EqpActive) {
            pipeColor = colorOfVacType(item->getEqp()->getVacType());
            return;
        }
    }
    if (pipeColor.isEmpty())
        pipeColor = SynXmlPainter::colorPipe;
}

// The label edges of a border item are kept apart from its rectangle, so they have to be shifted
// as well.
void SynLine::moveItem(SynEqpItem *item, int dx, SynChildLineList &children, QSet<QString> &childNames)
{
    item->getRect().translate(dx, 0);
    if (item->isBorder() && item->getLabelHeight() != 0) {
        item->setLabelLeft(item->getLabelLeft() + dx);
        item->setLabelRight(item->getLabelRight() + dx);
    }
    // A start marker is reported each time, an end marker only if its line is not yet listed. End
    // before start therefore gives two entries for one line; SynLayout's moved sets skip the
    // second.
    if (item->getType() == ZoltDef::EqpOtherLineStart) {
        children.append(SynChildLine{item->displayName(), true});
        childNames.insert(item->displayName());
    } else if (item->getType() == ZoltDef::EqpOtherLineEnd && !childNames.contains(item->displayName())) {
        children.append(SynChildLine{item->displayName(), false});
        childNames.insert(item->displayName());
    }
}

// Pass false for moveConnPoints when the junction has just been set and only the line moves
// towards it, true when the parent moves along. The list is added to, not cleared, and names
// already in it count as reported.
void SynLine::moveHorizontally(int dx, bool moveConnPoints, SynChildLineList &children)
{
    if (moveConnPoints) {
        startConnX += dx;
        endConnX += dx;
    }
    QSet<QString> childNames;
    for (const SynChildLine &child : qAsConst(children))
        childNames.insert(child.lineName);
    for (SynEqpItem *item : qAsConst(items))
        moveItem(item, dx, children, childNames);
    startX += dx;
    startXBeamLine += dx;
    endX += dx;
    endXBeamLine += dx;
    updateBounds();
}

// Unlike the horizontal move this reports no children: rows are set line by line, and nothing
// follows.
void SynLine::moveVertically(int dy, bool moveConnPoints)
{
    if (moveConnPoints) {
        startConnY += dy;
        endConnY += dy;
    }
    for (SynEqpItem *item : qAsConst(items))
        item->getRect().translate(0, dy);
    y += dy;
    updateBounds();
}

// The item at index stays and those after it move, so the line grows at its end while its start is
// unchanged. An index out of range changes nothing. The result counts the whole list, including
// entries the caller passed in.
int SynLine::shiftItemsFrom(int index, int dx, SynChildLineList &children)
{
    if (index < 0 || index >= items.size())
        return 0;
    const int a = items.at(index)->anchor();
    bool activePassed = false;
    // Only the nearest passive item before the junction matters, and only if it reaches the
    // anchor. With an active item in between it is widened, so that it still covers that item;
    // otherwise it moves. From 100 to 199 with anchor 150 and dx 40, it becomes 100 to 239 or 140
    // to 239.
    for (int j = index - 1; j >= 0; --j) {
        SynEqpItem *item = items.at(j);
        if (item->getType() == ZoltDef::EqpActive) {
            activePassed = true;
        } else if (item->getType() == ZoltDef::EqpPassive) {
            if (item->getRect().right() >= a) {
                if (activePassed)
                    item->getRect().setWidth(item->getRect().width() + dx);
                else
                    item->getRect().translate(dx, 0);
            }
            break;
        }
    }
    QSet<QString> childNames;
    for (const SynChildLine &child : qAsConst(children))
        childNames.insert(child.lineName);
    for (int j = index + 1; j < items.size(); ++j)
        moveItem(items.at(j), dx, children, childNames);
    endX += dx;
    endXBeamLine += dx;
    updateBounds();
    return children.size();
}

void SynLine::stretchEndTo(int newEndX)
{
    // Must come before endX is overwritten, since it needs the old value. With ends at 200 and
    // 210, stretching to 260 gives 260 and 270.
    endXBeamLine += newEndX - endX;
    endX = newEndX;
}

// The index is rebuilt only when marked dirty, so any change to the order or number of items has
// to set that flag; moves do not matter. If two markers share name and type, the later item wins.
int SynLine::findChildMarker(const QString &lineName, ZoltDef::EqpType markerType)
{
    if (markersDirty) {
        markerIndex.clear();
        for (int i = 0; i < items.size(); ++i) {
            const SynEqpItem *item = items.at(i);
            if ((item->getType() == ZoltDef::EqpOtherLineStart ||
                 item->getType() == ZoltDef::EqpOtherLineEnd) &&
                item->getEqp())
                markerIndex.insert(qMakePair(item->getEqp()->getEname(), static_cast<int>(item->getType())),
                                   i);
        }
        markersDirty = false;
    }
    return markerIndex.value(qMakePair(lineName, static_cast<int>(markerType)), -1);
}

// The marker's left edge. Pass an index from findChildMarker: x can be negative during the layout,
// so -1 is not a distinct error value.
int SynLine::markerX(int index) const
{
    if (index < 0 || index >= items.size())
        return -1;
    return items.at(index)->getRect().left();
}

// Not symmetric: a line without connections is no obstacle as other, whatever this line is.
// Touching counts, so a line ending at 300 overlaps one that starts at 300, but not one at 301.
bool SynLine::overlaps(const SynLine *other) const
{
    if (!other->startConnEqp && !other->endConnEqp)
        return false;
    return y + descent >= other->y - other->ascent && other->y + other->descent >= y - ascent &&
           endX >= other->startX && other->endX >= startX;
}

// A connection point widens the bounds towards its own side only, but up or down as needed, so
// that the way to the parent's row is included. QRect counts both corners: from 10 to 200 the
// width is 191.
void SynLine::updateBounds()
{
    int left = startX;
    if (startConnEqp && startConnX < left)
        left = startConnX;
    int right = endX;
    if (endConnEqp && endConnX > right)
        right = endConnX;
    int top = y - ascent;
    int bottom = y + descent;
    if (startConnEqp) {
        top = std::min(top, startConnY);
        bottom = std::max(bottom, startConnY);
    }
    if (endConnEqp) {
        top = std::min(top, endConnY);
        bottom = std::max(bottom, endConnY);
    }
    bounds = QRect(QPoint(left, top), QPoint(right, bottom));
}

// Reports only items whose state differs from the last call, so repeating it with the same
// rectangle adds nothing. Items without a widget are skipped, which placementOf relies on.
void SynLine::updateVisibility(const QRect &viewRect, QList<SynViewChange> &changed)
{
    for (SynEqpItem *item : qAsConst(items)) {
        if (!item->getWidget())
            continue;
        const bool inside = viewRect.intersects(item->getRect());
        if (inside != item->isShown()) {
            item->setShown(inside);
            changed.append(SynViewChange{placementOf(item), inside});
        }
    }
}

SynWidgetPlacement SynLine::placementOf(SynEqpItem *item) const
{
    const EqpWidget *widget = item->getWidget();
    const QRect &rect = item->getRect();
    SynWidgetPlacement placement;
    placement.widgetName = item->getWidgetName();
    placement.eqp = item->getEqp();
    placement.eqpName = item->getEqp() ? item->getEqp()->getName() : QString();
    placement.widget = widget;
    placement.lineName = getName();
    placement.panel = widget->getFileName();
    // The drawing may start inside the widget's panel, so the panel goes that much further left
    // and up: a rectangle at 100 with an offset of 5 puts it at 95.
    placement.position =
        QPoint(rect.left() - widget->getInWidgetOffsetX(), rect.top() - widget->getInWidgetOffsetY());
    placement.rect = rect;
    placement.joint = rect.topLeft() + QPoint(widget->getConnLineX(), widget->getConnLineY());
    placement.direction = QLatin1String(SynEqpItem::directionName(item->getDirection()));
    placement.pipeColor = item->getPipeColor();
    return placement;
}

void SynLine::dump(QTextStream &out) const
{
    // A line made from sectors has no main part and prints an empty name.
    out << QString("  <%1>: mainPart %2\n").arg(getName(), mainPart ? mainPart->getName() : QString());
    out << QString("  horReady %1 vertReady %2\n")
               .arg(QString::number(horReady ? 1 : 0), QString::number(vertReady ? 1 : 0));
    out << QString("  startX %1 endX %2\n").arg(QString::number(startX), QString::number(endX));
    out << QString("  startXBeamLine %1 endXBeamLine %2\n")
               .arg(QString::number(startXBeamLine), QString::number(endXBeamLine));
    out << QString("  Y %1 ascent %2 descent %3\n")
               .arg(QString::number(y), QString::number(ascent), QString::number(descent));
    if (reverse)
        out << "  REVERSE DRAWING\n";
    if (startConnEqp)
        out << QString("  START at (%1, %2)\n").arg(QString::number(startConnX), QString::number(startConnY));
    // The arguments go in with one call, so a percent sign and digit within the tag is not taken
    // for a placeholder.
    if (!startTag.isEmpty())
        out << QString("  start tag %1, sizes (%2 x %3)\n")
                   .arg(startTag, QString::number(startTagSize.width()),
                        QString::number(startTagSize.height()));
    if (endConnEqp)
        out << QString("  END at (%1, %2)\n").arg(QString::number(endConnX), QString::number(endConnY));
    if (!endTag.isEmpty())
        out << QString("  end tag %1, sizes (%2 x %3)\n")
                   .arg(endTag, QString::number(endTagSize.width()), QString::number(endTagSize.height()));
    out << QString("  +++++ %1 devices:\n").arg(items.size());
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->dump(out, i);
}

void SynLine::dumpToFile(const QString &suffix) const
{
    if (!DebugCtl::isSynoptic())
        return;
    QFile file;
    if (!DebugCtl::openForWriting(QString("Syn_%1_%2.txt").arg(getName(), suffix), file))
        return;
    // Declared after the file, so the stream is destroyed first and flushes its buffer while the
    // file is still open.
    QTextStream out(&file);
    dump(out);
}
