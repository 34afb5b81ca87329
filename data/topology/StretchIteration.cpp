// Stretch forms of BeamLineEqpIterator: the equipment of one main part or of a
// range of sectors on one line, and the labels around such a stretch.
#include "BeamLine.h"
#include "BeamLineEqpIterator.h"
#include "BeamLinePart.h"
#include "Eqp.h"
#include "MainPart.h"
#include "Sector.h"
#include "SectorPart.h"

BeamLineEqpIterator::BeamLineEqpIterator(BeamLine *line, MainPart *mainPart) : line(line)
{
    buildEqpList(mainPart);
}

BeamLineEqpIterator::BeamLineEqpIterator(BeamLine *line, Sector *firstSector, Sector *lastSector) : line(line)
{
    buildEqpList(firstSector, lastSector);
}

namespace
{
// Cursor over a line by (part index, item index) in line order.
struct LineCursor {
    const QList<BeamLinePart *> &parts;
    bool circle;
    int partIdx;
    int idx;

    Eqp *item() const { return parts.at(partIdx)->getEqpAt(idx); }
    // Moves to the next item; false at the end of a straight line.
    bool advance()
    {
        idx++;
        int passedParts = 0;
        while (idx >= parts.at(partIdx)->getEqpCount()) {
            idx = 0;
            if (++partIdx >= parts.count()) {
                if (!circle) {
                    return false;
                }
                partIdx = 0;
            }
            // A circular line without any item left to reach.
            if (++passedParts > parts.count()) {
                return false;
            }
        }
        return true;
    }
};

bool isValidStart(const BeamLine *line, const SectorPart *part, int &partIdx)
{
    partIdx = line->getPartIdx(part->getStartPart());
    return partIdx >= 0 && part->getStartPart()->getEqpAt(part->getStartEqpIdx()) != nullptr;
}
} // namespace

void BeamLineEqpIterator::buildEqpList(MainPart *mainPart)
{
    if (!line || !mainPart) {
        return;
    }
    const SectorPart *startPart = nullptr;
    for (const Sector *sector : Sector::getOrderedList()) {
        if ((startPart = sector->findPartOnBeamLine(line, mainPart))) {
            break;
        }
    }
    int startPartIdx;
    if (!startPart || !isValidStart(line, startPart, startPartIdx)) {
        return;
    }
    LineCursor cursor{line->getParts(), line->isCircle(), startPartIdx, startPart->getStartEqpIdx()};
    do {
        Eqp *item = cursor.item();
        if (!item->isInMainPart(mainPart)) {
            break;
        }
        items.append(item);
    } while (cursor.advance() &&
             !(cursor.partIdx == startPartIdx && cursor.idx == startPart->getStartEqpIdx()));
}

void BeamLineEqpIterator::buildEqpList(Sector *firstSector, Sector *lastSector)
{
    if (!line || !firstSector || !lastSector) {
        return;
    }
    if (line->isCircle()) {
        buildEqpListOnCircleLIne(firstSector, lastSector);
    } else {
        buildEqpListOnStrainghtLine(firstSector, lastSector);
    }
}

namespace
{
// From the first sector on (in sector order), the first sector part on the line.
const SectorPart *findRangeStart(const BeamLine *line, const Sector *firstSector)
{
    bool reached = false;
    for (const Sector *sector : Sector::getOrderedList()) {
        reached = reached || sector == firstSector;
        if (!reached) {
            continue;
        }
        if (const SectorPart *part = sector->findPartOnBeamLine(line)) {
            return part;
        }
    }
    return nullptr;
}

void buildRange(BeamLine *line, Sector *firstSector, Sector *lastSector, QList<Eqp *> &items)
{
    const SectorPart *startPart = findRangeStart(line, firstSector);
    int startPartIdx;
    if (!startPart || !isValidStart(line, startPart, startPartIdx)) {
        return;
    }
    const SectorPart *endPart = lastSector->findPartOnBeamLine(line);
    const int endPartIdx = endPart ? line->getPartIdx(endPart->getEndPart()) : -1;
    const int endIdx = endPart ? endPart->getEndEqpIdx() : -1;
    // On a ring, a last sector that ends at the border where the first one
    // begins closes the ring: the range is the whole ring, whose end is met
    // on coming round, not on the first item. (One sector whose stretch is a
    // single item still gives that item.)
    const bool wholeRing = line->isCircle() && endPart && endPart != startPart &&
                           endPartIdx == startPartIdx && endIdx == startPart->getStartEqpIdx();
    LineCursor cursor{line->getParts(), line->isCircle(), startPartIdx, startPart->getStartEqpIdx()};
    bool atStart = true;
    do {
        items.append(cursor.item());
        if (cursor.partIdx == endPartIdx && cursor.idx == endIdx && !(atStart && wholeRing)) {
            break;
        }
        atStart = false;
    } while (cursor.advance() &&
             !(cursor.partIdx == startPartIdx && cursor.idx == startPart->getStartEqpIdx()));
}
} // namespace

void BeamLineEqpIterator::buildEqpListOnCircleLIne(Sector *firstSector, Sector *lastSector)
{
    buildRange(line, firstSector, lastSector, items);
}

void BeamLineEqpIterator::buildEqpListOnStrainghtLine(Sector *firstSector, Sector *lastSector)
{
    buildRange(line, firstSector, lastSector, items);
}

namespace
{
const QString *mainPartName(const Sector *sector)
{
    const MainPart *mainPart = sector ? sector->getFirstMainPart() : nullptr;
    return mainPart ? &mainPart->getName() : nullptr;
}
} // namespace

const QString &BeamLineEqpIterator::getLabelBeforeFirst()
{
    if (!line) {
        return emptyString;
    }
    if (!line->isAutoTag()) {
        return line->getTagStart();
    }
    Eqp *firstItem = first();
    if (line->isCircle()) {
        const Sector *sector = nullptr;
        if (firstItem) {
            sector =
                firstItem->getSectorBefore() ? firstItem->getSectorBefore() : firstItem->getSectorAfter();
        }
        const QString *label = mainPartName(sector);
        return label ? *label : line->getTagStart();
    }
    // Look back from the stretch for the nearest device of another sector.
    BeamLineEqpIterator whole(line);
    if (firstItem && whole.locate(firstItem)) {
        for (Eqp *item = whole.previous(); item; item = whole.previous()) {
            const Sector *sector = item->getSectorAfter() ? item->getSectorAfter() : item->getSectorBefore();
            if (const QString *label = mainPartName(sector)) {
                return *label;
            }
        }
    }
    return line->getTagStart();
}

const QString &BeamLineEqpIterator::getLabelAfterLast()
{
    if (!line) {
        return emptyString;
    }
    if (!line->isAutoTag()) {
        return line->getTagEnd();
    }
    Eqp *lastItem = last();
    if (line->isCircle()) {
        const Sector *sector = nullptr;
        if (lastItem) {
            sector = lastItem->getSectorAfter() ? lastItem->getSectorAfter() : lastItem->getSectorBefore();
        }
        const QString *label = mainPartName(sector);
        return label ? *label : line->getTagEnd();
    }
    BeamLineEqpIterator whole(line);
    if (lastItem && whole.locate(lastItem)) {
        for (Eqp *item = whole.next(); item; item = whole.next()) {
            const Sector *sector = item->getSectorBefore() ? item->getSectorBefore() : item->getSectorAfter();
            if (const QString *label = mainPartName(sector)) {
                return *label;
            }
        }
    }
    return line->getTagEnd();
}
