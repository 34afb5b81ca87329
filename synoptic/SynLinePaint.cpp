// SynLine: the shapes a line contributes to the panel file.
#include "SynLine_p.h"

#include "DebugCtl.h"
#include "Eqp.h"
#include "EqpWidget.h"
#include "SynEqpItem_p.h"
#include "SynXmlPainter_p.h"

#include <algorithm>

// Needs rectangles already moved to panel coordinates: they are written as they stand, while the
// pipe is drawn at y. Placement alone leaves them relative to a pipe at height 0.
void SynLine::paint(SynXmlPainter &painter)
{
    paintPassives(painter);
    paintPipe(painter);
    paintItems(painter);
}

void SynLine::paintPassives(SynXmlPainter &painter)
{
    for (const SynEqpItem *item : qAsConst(items)) {
        if (item->getType() == ZoltDef::EqpPassive)
            painter.drawFilledRect(item->getRect(), SynXmlPainter::colorPassiveFill,
                                   SynXmlPainter::colorPassiveLine, item->displayName());
    }
}

void SynLine::paintPipe(SynXmlPainter &painter)
{
    // The pipe runs between the ends widened by addItemExtent and addLabelExtents, so it reaches
    // each placed anchor. A connected end gets an extra line from there to the connection point.
    const int width = geometry.pipeLineWidth;
    painter.drawLine(startXBeamLine, y, endXBeamLine, y, pipeColor, width);
    if (startConnEqp)
        painter.drawLine(startXBeamLine, y, startConnX, startConnY, pipeColor, width);
    if (endConnEqp)
        painter.drawLine(endXBeamLine, y, endConnX, endConnY, pipeColor, width);
    if (!startTag.isEmpty())
        painter.drawText(startX, y + (startTagSize.height() >> 1), startTag, geometry.panelFont,
                         SynXmlPainter::colorStartEndTag, startTagSize.height());
    // Starts one margin behind the pipe, which matches the room that placeItems reserved up to
    // endX.
    if (!endTag.isEmpty())
        painter.drawText(endXBeamLine + geometry.marginLineText, y + (endTagSize.height() >> 1), endTag,
                         geometry.panelFont, SynXmlPainter::colorStartEndTag, endTagSize.height());
}

void SynLine::paintItems(SynXmlPainter &painter)
{
    // This local set hides the member of the same name. It is filled before any border is painted,
    // because a border may depend on a sector device that comes later in the list.
    QSet<const Sector *> pcoSectors;
    for (SynEqpItem *item : qAsConst(items)) {
        // Clearing the flags first lets the line be painted more than once. Otherwise a second run
        // would leave out the group bars.
        item->setGroupDrawn(false);
        if (item->getType() == ZoltDef::EqpSectorPco && item->getEqp())
            pcoSectors.insert(item->getEqp()->getSectorBefore());
    }
    for (int i = 0; i < items.size(); ++i) {
        SynEqpItem *item = items.at(i);
        if (item->isBorder())
            paintBorder(painter, item, pcoSectors);
        if (item->getType() == ZoltDef::EqpActive) {
            paintConnection(painter, item);
            if (item->getGroup() != 0 && !item->isGroupDrawn())
                paintGroup(painter, i);
            if (DebugCtl::isSynoptic())
                painter.drawOutlineRect(item->getRect(), SynXmlPainter::colorPassiveFill,
                                        item->displayName());
        }
    }
}

// Joins the widget's point on the line to its point on the body. Nothing is drawn when the two
// points coincide or the widget has no such connection.
void SynLine::paintConnection(SynXmlPainter &painter, const SynEqpItem *item)
{
    const EqpWidget *w = item->getWidget();
    if (!w || w->isNotConnectedToVacuum() || w->getType() == EqpWidget::WidgetNextToSource)
        return;
    if (w->getConnLineX() == w->getConnWidgetX() && w->getConnLineY() == w->getConnWidgetY())
        return;
    const int left = item->getRect().left();
    const int top = item->getRect().top();
    const int width = geometry.pipeLineWidth;
    // A connection outside the widget's columns, 0 to width - 1, is drawn as a corner: first
    // vertical, then horizontal. With connLineX = -5 the vertical part runs 5 pixels left of the
    // widget. Inside the columns one straight line is enough.
    if (w->getConnLineX() < 0 || w->getConnLineX() >= w->getWidth()) {
        painter.drawLine(left + w->getConnLineX(), top + w->getConnLineY(), left + w->getConnLineX(),
                         top + w->getConnWidgetY(), pipeColor, width);
        painter.drawLine(left + w->getConnLineX(), top + w->getConnWidgetY(), left + w->getConnWidgetX(),
                         top + w->getConnWidgetY(), pipeColor, width);
    } else {
        painter.drawLine(left + w->getConnLineX(), top + w->getConnLineY(), left + w->getConnWidgetX(),
                         top + w->getConnWidgetY(), pipeColor, width);
    }
}

// Draws the common bar of a group and one line from its middle to the pipe. It searches both ways
// from the given item, passes over items without group and stops at the first item of another
// group. Marking the members keeps paintItems from drawing the same bar again.
void SynLine::paintGroup(SynXmlPainter &painter, int index)
{
    SynEqpItem *first = items.at(index);
    const int group = first->getGroup();
    // The limits start swapped, so the first member taken sets both of them.
    int lo = endXBeamLine;
    int hi = startXBeamLine;
    auto take = [&](SynEqpItem *item) {
        item->setGroupDrawn(true);
        lo = std::min(lo, item->anchor());
        hi = std::max(hi, item->anchor());
    };
    for (int j = index; j < items.size(); ++j) {
        SynEqpItem *item = items.at(j);
        if (item->getGroup() == group)
            take(item);
        else if (item->getGroup() != 0)
            break;
    }
    for (int j = index - 1; j >= 0; --j) {
        SynEqpItem *item = items.at(j);
        if (item->getGroup() == group)
            take(item);
        else if (item->getGroup() != 0)
            break;
    }
    // Adding connLineY undoes the shift made in placeActive and gives the common row, whatever the
    // widget's height.
    const int h = first->getRect().top() + (first->getWidget() ? first->getWidget()->getConnLineY() : 0);
    const int width = geometry.pipeLineWidth;
    painter.drawLine(lo, h, hi, h, pipeColor, width);
    // The middle of the outer anchors counts, not the mean of all: anchors 100, 120 and 160 give
    // 130.
    const int mid = (lo + hi) / 2;
    painter.drawLine(mid, h, mid, y, pipeColor, width);
}

// Writes the sector names at the top, the border's name at the bottom and the vertical line
// between them. ascent and descent must already include the label rows from addLabelExtents, or
// the texts would run into the items.
void SynLine::paintBorder(SynXmlPainter &painter, const SynEqpItem *item,
                          const QSet<const Sector *> &pcoSectors)
{
    const int anchor = item->anchor();
    const int labelHeight = item->getLabelHeight();
    const Eqp *eqp = item->getEqp();
    if (!item->getPcoBefore()) {
        // On a reversed line the sector drawn on the left is the one after the border. Its name is
        // left out when a sector device on the line already stands for that sector.
        const Sector *sector = reverse ? eqp->getSectorAfter() : eqp->getSectorBefore();
        if (!pcoSectors.contains(sector)) {
            // Ends one pixel before the border line.
            const QString &text = item->labelBefore(reverse);
            painter.drawText(anchor - geometry.textSize(text).width() - 1, y + labelHeight - ascent, text,
                             geometry.panelFont, SynXmlPainter::colorSector, labelHeight);
        }
    }
    if (!item->getPcoAfter()) {
        const QString &text = item->labelAfter(reverse);
        painter.drawText(anchor + labelPaddingX, y + labelHeight - ascent, text, geometry.panelFont,
                         SynXmlPainter::colorSector, labelHeight);
    }
    const QString &name = item->displayName();
    const QSize nameSize = geometry.textSize(name);
    painter.drawText(anchor - nameSize.width() / 2, y + descent, name, geometry.panelFont,
                     SynXmlPainter::colorSector, labelHeight);
    // Stops two text heights above the bottom, so that the line does not run through the border's
    // name.
    painter.drawLine(anchor, y - ascent, anchor, y + descent - 2 * nameSize.height(),
                     SynXmlPainter::colorSector, 1);
}
