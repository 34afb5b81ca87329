// Sector order: walks the lines and numbers the sectors in the order in which
// their border devices are met.
#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "LineIndex_p.h"
#include "MainPart.h"
#include "Sector.h"

#include <QSet>

// One walk into child lines, started from a line where a child connects. Lines
// may be connected in a cycle: the walk enters each line at most once, so it
// always ends.
class SectorWalk
{
public:
    SectorWalk(const LineIndex &lines, const BeamLine *root) : lines(lines) { walked.insert(root); }

    const LineIndex &lines;
    // Enters the line; false when the walk has been there already.
    bool enter(const BeamLine *line)
    {
        if (walked.contains(line))
            return false;
        walked.insert(line);
        return true;
    }

private:
    QSet<const BeamLine *> walked;
};

namespace
{
bool isConnectionMarker(const Eqp *item)
{
    return item->getType() == ZoltDef::EqpOtherLineStart || item->getType() == ZoltDef::EqpOtherLineEnd;
}
} // namespace

// ---------------------------------------------------------------- one item

bool Eqp::checkForNewSector(bool circular, Sector *&current, bool sameMainPart)
{
    // Numbers the sectors this item touches and moves current along: with A current, an item
    // between A and B numbers B and makes it current. False, possible only with sameMainPart,
    // tells a child walk that it has reached another main part.
    Sector *before = sectorBefore;
    Sector *after = sectorAfter;
    // On a straight line the sector before comes first: with current A and an item between X and
    // B, X is numbered, then B. On a ring the sector before counts only if the item has no sector
    // after, in the last test below.
    if (!circular && before && before != current) {
        if (sameMainPart && !before->hasCommonMainPart(current)) {
            return false;
        }
        Sector::setOrder(before);
        current = before;
    }
    if (after) {
        if (after == current) {
            return true;
        }
        if (sameMainPart && !after->hasCommonMainPart(current)) {
            return false;
        }
        Sector::setOrder(after);
        current = after;
        return true;
    }
    if (before && before != current) {
        if (sameMainPart && !before->hasCommonMainPart(current)) {
            return false;
        }
        Sector::setOrder(before);
        current = before;
    }
    return true;
}

// ---------------------------------------------------------------- sectors

void Sector::setOrder(Sector *sector)
{
    // The first meeting fixes the number, so walks may cross the same sector again without
    // changing the order. Zero means not yet numbered, and a name that find() does not know uses
    // up no number.
    if (!sector || sector->order > 0) {
        return;
    }
    if (Sector *registered = find(sector->name)) {
        registered->order = ++nextOrderValue;
    }
}

// ---------------------------------------------------------------- line parts

void BeamLinePart::setKyrBeamSectorOrders(int startIndex)
{
    const int count = eqpList.count();
    startIndex = qBound(0, startIndex, count);
    // Wraps within this one part: with 5 items and start 3 the order is 3, 4, 0, 1, 2. A start
    // equal to the count is allowed and means item 0. An empty part never reaches the modulo.
    for (int step = 0; step < count; step++) {
        const Eqp *item = eqpList.at((startIndex + step) % count);
        if (item->isBeamVacType() && item->getSectorAfter()) {
            Sector::setOrder(item->getSectorAfter());
        }
    }
}

void BeamLinePart::setKyrIsolSectorOrders()
{
    for (const Eqp *item : qAsConst(eqpList)) {
        if (!item->isBeamVacType() && item->getSectorBefore()) {
            Sector::setOrder(item->getSectorBefore());
        }
    }
}

Sector *BeamLinePart::findFirstSector(int &index) const
{
    for (int idx = 0; idx < eqpList.count(); idx++) {
        const Eqp *item = eqpList.at(idx);
        if (item->getType() == ZoltDef::EqpActive && item->getSectorBefore()) {
            index = idx;
            return item->getSectorBefore();
        }
    }
    index = eqpList.count();
    return nullptr;
}

Sector *BeamLinePart::findFirstSectorOfAnotherMainPart(Sector *sector, int &index) const
{
    for (int idx = 0; idx < eqpList.count(); idx++) {
        const Eqp *item = eqpList.at(idx);
        if (item->getType() == ZoltDef::EqpActive && item->getSectorBefore() &&
            !item->getSectorBefore()->hasCommonMainPart(sector)) {
            index = idx;
            return item->getSectorBefore();
        }
    }
    index = eqpList.count();
    return nullptr;
}

Sector *BeamLinePart::findLastSectorOfMainPart(Sector *sector) const
{
    for (int idx = eqpList.count() - 1; idx >= 0; idx--) {
        const Eqp *item = eqpList.at(idx);
        if (item->getType() != ZoltDef::EqpActive) {
            continue;
        }
        // The last active device that has a sector decides alone. If its sector belongs to another
        // main part the answer is null, even when earlier devices would match.
        Sector *found = item->getSectorAfter() ? item->getSectorAfter() : item->getSectorBefore();
        if (found) {
            return found->hasCommonMainPart(sector) ? found : nullptr;
        }
    }
    return nullptr;
}

MainPart *BeamLinePart::findFirstMainPartBackward(int &index) const
{
    for (int idx = eqpList.count() - 1; idx >= 0; idx--) {
        const Eqp *item = eqpList.at(idx);
        if (item->isBeamVacType() && item->getSectorAfter() && item->getSectorAfter()->getFirstMainPart()) {
            index = idx;
            return item->getSectorAfter()->getFirstMainPart();
        }
    }
    index = -1;
    return nullptr;
}

// index is both the item to start from, going backwards, and the result; on false it keeps the
// value it came with.
bool BeamLinePart::findFirstOtherMainPartBackward(MainPart *mainPart, int &index) const
{
    for (int idx = qMin(index, eqpList.count() - 1); idx >= 0; idx--) {
        const Eqp *item = eqpList.at(idx);
        if (!item->isBeamVacType() || !item->getSectorAfter()) {
            continue;
        }
        MainPart *other = item->getSectorAfter()->getFirstMainPart();
        if (other && other != mainPart) {
            index = idx;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- lines

Sector *BeamLine::findFirstSector() const
{
    for (const BeamLinePart *part : parts) {
        int index;
        if (Sector *sector = part->findFirstSector(index)) {
            return sector;
        }
    }
    return nullptr;
}

// Searches the last part of the line only. If the sectors after its beam items have the first main
// parts M1, M2, M2, the backward search takes M2 from item 2 and then stops at item 0, the last
// one of M1. orderKyrSectors() therefore starts at index + 1. With a null result index is not a
// usable position.
BeamLinePart *BeamLine::findStartOfSectorsBeforeIp1(int &index) const
{
    index = -1;
    if (parts.isEmpty()) {
        return nullptr;
    }
    BeamLinePart *last = parts.last();
    MainPart *mainPart = last->findFirstMainPartBackward(index);
    if (!mainPart) {
        return nullptr;
    }
    return last->findFirstOtherMainPartBackward(mainPart, index) ? last : nullptr;
}

void BeamLine::setKyrBeamSectorOrders(BeamLinePart *part, int startIndex)
{
    if (part) {
        part->setKyrBeamSectorOrders(startIndex);
    }
}

void BeamLine::setKyrIsolSectorOrders()
{
    for (BeamLinePart *part : qAsConst(parts)) {
        part->setKyrIsolSectorOrders();
    }
}

// Picks the device where the numbering of a ring begins, so that it does not fall inside a main
// part running across the origin. The result is null only if the line has no parts; a line without
// sectors starts at item 0 of its first part.
BeamLinePart *BeamLine::findStartForSectorOrderOnCircular(int &index) const
{
    index = 0;
    if (parts.isEmpty()) {
        return nullptr;
    }
    Sector *first = nullptr;
    BeamLinePart *firstPart = nullptr;
    int firstIndex = 0;
    for (BeamLinePart *part : parts) {
        if ((first = part->findFirstSector(firstIndex))) {
            firstPart = part;
            break;
        }
    }
    if (!first) {
        return parts.first();
    }
    // Does the main part of the sector at the origin continue at the end of the
    // ring? Only the last device of the ring that has a sector tells.
    bool continuesAtEnd = false;
    for (int partIdx = parts.count() - 1; partIdx >= 0; partIdx--) {
        const BeamLinePart *part = parts.at(partIdx);
        bool hasSectorDevice = false;
        for (const Eqp *item : part->getEqpList()) {
            if (item->getType() == ZoltDef::EqpActive &&
                (item->getSectorBefore() || item->getSectorAfter())) {
                hasSectorDevice = true;
                break;
            }
        }
        if (hasSectorDevice) {
            continuesAtEnd = part->findLastSectorOfMainPart(first) != nullptr;
            break;
        }
    }
    if (!continuesAtEnd) {
        index = firstIndex;
        return firstPart;
    }
    for (BeamLinePart *part : parts) {
        // A miss writes the item count into its argument; the local variable keeps index at 0 for
        // the fallback below, which is reached when no device has a sector of another main part
        // before it.
        int otherIndex;
        if (part->findFirstSectorOfAnotherMainPart(first, otherIndex)) {
            index = otherIndex;
            return part;
        }
    }
    return parts.first();
}

void BeamLine::orderSectorsOfStraightLine(const LineIndex &lines, QStringList &errors)
{
    Q_UNUSED(errors)
    Sector *current = nullptr;
    for (BeamLinePart *part : qAsConst(parts)) {
        for (Eqp *item : part->getEqpList()) {
            // A child connected here is numbered before the line goes on: with A before the
            // marker, C on the child and B after it, the order is A, C, B if C shares a main part
            // with A. A marker met before the first sector is skipped. current is passed by value,
            // so the child's walk does not move it.
            if (current && isConnectionMarker(item)) {
                SectorWalk walk(lines, this);
                orderSectorsOfChildLine(walk, item, part->getName(), current);
            }
            if (item->getType() == ZoltDef::EqpActive) {
                item->checkForNewSector(circle, current, false);
            }
        }
    }
}

void BeamLine::orderSectorsOfCircularLine(const LineIndex &lines, QStringList &errors)
{
    Q_UNUSED(errors)
    int startIndex = 0;
    BeamLinePart *startPart = findStartForSectorOrderOnCircular(startIndex);
    if (!startPart) {
        return;
    }
    DebugCtl::message(DebugCtl::isData(),
                      QString("BeamLine::orderSectorsOfCircularLine(%1): start from part %2 eqp %3\n")
                          .arg(name, startPart->getName(), QString::number(startIndex)));
    Sector *current = nullptr;
    const int partCount = parts.count();
    const int startPartIdx = parts.indexOf(startPart);
    // Every item exactly once: the start part from the start index, the other
    // parts, then the start part again up to the start index.
    for (int step = 0; step <= partCount; step++) {
        // With 3 parts and a start at item 4 of part 1, step 0 takes part 1 from item 4, steps 1
        // and 2 take parts 2 and 0, and step 3 returns to part 1 for items 0 to 3.
        BeamLinePart *part = parts.at((startPartIdx + step) % partCount);
        const QList<Eqp *> &items = part->getEqpList();
        int from = step == 0 ? startIndex : 0;
        int to = step == partCount ? qMin(startIndex, items.count()) : items.count();
        for (int idx = from; idx < to; idx++) {
            Eqp *item = items.at(idx);
            if (current && isConnectionMarker(item)) {
                SectorWalk walk(lines, this);
                orderSectorsOfChildLine(walk, item, part->getName(), current);
            }
            if (item->getType() == ZoltDef::EqpActive) {
                item->checkForNewSector(true, current, false);
            }
        }
    }
}

// The name of the part holding the marker tells which end of the child is connected. A match with
// its start part walks the child forwards, one with its end part backwards, so the walk always
// leads away from the connection. If both match, forwards wins; if neither does, nothing is
// numbered.
void BeamLine::orderSectorsOfChildLine(SectorWalk &walk, Eqp *marker, const QString &partitionName,
                                       Sector *current)
{
    BeamLine *child = walk.lines.findLine(marker->getEname());
    if (!child) {
        return;
    }
    if (partitionName == child->startPart) {
        child->orderSectorsOfChildLineForward(walk, this, current);
    } else if (partitionName == child->endPart) {
        child->orderSectorsOfChildLineBackward(walk, this, current);
    }
}

namespace
{
// A marker through which a child walk continues into a further line.
bool leadsToOtherChild(const Eqp *item, const BeamLine *parent)
{
    // The vacuum type is tested as a bit mask, so either bit rules the marker out. One that names
    // the parent only leads back to where the walk came from.
    return isConnectionMarker(item) && !(item->getVacType() & (ZoltDef::VacWev | ZoltDef::VacCryo)) &&
           item->getEname() != parent->getName();
}
} // namespace

void BeamLine::orderSectorsOfChildLineForward(SectorWalk &walk, BeamLine *parent, Sector *current)
{
    if (!walk.enter(this)) {
        return;
    }
    for (BeamLinePart *part : qAsConst(parts)) {
        for (Eqp *item : part->getEqpList()) {
            if (current && leadsToOtherChild(item, parent)) {
                orderSectorsOfChildLine(walk, item, part->getName(), current);
            }
            // Leaving the main part ends this line's walk only; the caller goes on behind its
            // marker.
            if (item->getType() == ZoltDef::EqpActive && !item->checkForNewSector(circle, current, true)) {
                return;
            }
        }
    }
}

void BeamLine::orderSectorsOfChildLineBackward(SectorWalk &walk, BeamLine *parent, Sector *current)
{
    if (!walk.enter(this)) {
        return;
    }
    // Parts and items both run in reverse, but checkForNewSector() still takes the sector before
    // and then the one after. Coming from B over an item between A and B, A gets its number, B
    // keeps its own and current ends on B again.
    for (int partIdx = parts.count() - 1; partIdx >= 0; partIdx--) {
        BeamLinePart *part = parts.at(partIdx);
        const QList<Eqp *> &items = part->getEqpList();
        for (int idx = items.count() - 1; idx >= 0; idx--) {
            Eqp *item = items.at(idx);
            if (current && leadsToOtherChild(item, parent)) {
                orderSectorsOfChildLine(walk, item, part->getName(), current);
            }
            if (item->getType() == ZoltDef::EqpActive && !item->checkForNewSector(circle, current, true)) {
                return;
            }
        }
    }
}

// ---------------------------------------------------------------- data pool

bool DataPool::orderKyrSectors(QStringList &errors)
{
    const LineIndex &index = indexOfLines();
    BeamLine *ring = getCircularLine();
    int startIndex = -1;
    BeamLinePart *startPart = ring ? ring->findStartOfSectorsBeforeIp1(startIndex) : nullptr;
    if (!startPart) {
        errors.append("Not found first sector before IP1");
        return false;
    }
    // Beam sectors of the ring are numbered first, the sectors before its other items follow, and
    // the straight lines number only what is left, because setOrder() keeps the first number. A
    // failed start search returns before any number is given.
    ring->setKyrBeamSectorOrders(startPart, startIndex + 1);
    ring->setKyrIsolSectorOrders();
    for (BeamLine *line : qAsConst(lines)) {
        if (!line->isCircle()) {
            line->orderSectorsOfStraightLine(index, errors);
        }
    }
    Sector::rebuildOrderedList();
    return true;
}

bool DataPool::orderSurveySectors(QStringList &errors)
{
    const LineIndex &index = indexOfLines();
    // Rings go first, so a sector shared with a straight line takes its number from the ring.
    for (BeamLine *line : qAsConst(lines)) {
        if (line->isCircle()) {
            line->orderSectorsOfCircularLine(index, errors);
        }
    }
    for (BeamLine *line : qAsConst(lines)) {
        if (!line->isCircle()) {
            line->orderSectorsOfStraightLine(index, errors);
        }
    }
    Sector::rebuildOrderedList();
    for (const Sector *sector : Sector::getOrderedList()) {
        // Order 0 means that no walk met the sector. This is reported but does not fail the call,
        // which returns true in either case.
        if (sector->getOrder() == 0) {
            errors.append(QString("No equipment in sector <%1>").arg(sector->getName()));
        }
    }
    return true;
}
