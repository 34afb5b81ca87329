// Beam sector borders of the circular machine: the insulation border
// correction, the red, blue and cross borders of every sector and the filling
// of missing ones.
#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "KyrRegion.h"
#include "Sector.h"

void BeamLinePart::correctSectorBorders()
{
    for (Eqp *item : qAsConst(eqpList)) {
        if (item->getType() != ZoltDef::EqpActive ||
            (item->getVacType() != ZoltDef::VacWev && item->getVacType() != ZoltDef::VacCryo)) {
            continue;
        }
        Sector *before = item->getSectorBefore();
        Sector *after = item->getSectorAfter();
        if (!before || !after || before == after) {
            continue;
        }
        // The border lies between the nominal limits of the two sectors.
        float sum = before->getEnd() + item->getStart() + after->getStart();
        // The mean of three positions: an end at 100, a device at 104 and a start at 105 give 309
        // / 3 = 103. Device, end and start all receive this one value, so the two sectors meet
        // without a gap.
        float position = static_cast<float>(static_cast<double>(sum) / 3.0);
        item->setStart(position);
        // The limits go to the sector registered under the name; a name that find() does not know
        // is passed over, while the device keeps its new position.
        if (Sector *sector = Sector::find(before->getName())) {
            sector->setEnd(position);
        }
        if (Sector *sector = Sector::find(after->getName())) {
            sector->setStart(position);
        }
    }
}

void BeamLine::correctSectorBorders()
{
    for (BeamLinePart *part : qAsConst(parts)) {
        part->correctSectorBorders();
    }
}

// A border device closes the sector before it and opens the one after it, on the beam given by its
// vacuum type. If several devices mark the same side of a sector, the last one in line order
// stays.
void BeamLinePart::buildBeamSectorBorders()
{
    for (Eqp *item : qAsConst(eqpList)) {
        if (item->getType() != ZoltDef::EqpActive || !item->isSectorBorder()) {
            continue;
        }
        Sector *before = item->getSectorBefore();
        Sector *after = item->getSectorAfter();
        switch (item->getVacType()) {
        case ZoltDef::VacBlueBeam:
            Sector::setBlueEnd(before, item);
            Sector::setBlueStart(after, item);
            break;
        case ZoltDef::VacRedBeam:
            Sector::setRedEnd(before, item);
            Sector::setRedStart(after, item);
            break;
        case ZoltDef::VacCrossBeam:
        case ZoltDef::VacBeamC:
            Sector::setCrossEnd(before, item);
            Sector::setCrossStart(after, item);
            break;
        default:
            break;
        }
    }
}

void BeamLine::buildBeamSectorBorders()
{
    for (BeamLinePart *part : qAsConst(parts)) {
        part->buildBeamSectorBorders();
    }
}

// Looks for the nearest sector border of vacType beside eqp, forwards when direction is positive
// and backwards otherwise, and gives up at the first item outside the region. A hit sets both
// foundEqp and position. Without one, position becomes the region's limit on that side and
// foundEqp keeps the caller's value. A null region changes neither.
void BeamLine::findNeighbourSectorBorder(Eqp *eqp, const KyrRegion *region, ZoltDef::VacuumType vacType,
                                         int direction, Eqp *&foundEqp, float &position) const
{
    if (!region) {
        return;
    }
    // Walk the line by (part, index) from the item; no wrap at the line's ends.
    BeamLinePart *part = eqp ? eqp->getBeamLinePart() : nullptr;
    int partIdx = part ? parts.indexOf(part) : -1;
    int idx = -1;
    if (partIdx >= 0) {
        // The stored index is used only if it still leads back to this item; otherwise the part is
        // scanned.
        idx = part->getEqpAt(eqp->getIndex()) == eqp ? eqp->getIndex() : part->getIndexOfEqp(eqp);
    }
    auto step = [&]() -> Eqp * {
        if (direction > 0) {
            idx++;
            // A loop rather than a single test, so that empty parts are skipped: with parts of 3,
            // 0 and 2 items, a step from item 2 of the first lands on item 0 of the third.
            while (partIdx < parts.count() && idx >= parts.at(partIdx)->getEqpCount()) {
                partIdx++;
                idx = 0;
            }
            return partIdx < parts.count() ? parts.at(partIdx)->getEqpAt(idx) : nullptr;
        }
        idx--;
        while (partIdx >= 0 && idx < 0) {
            partIdx--;
            idx = partIdx >= 0 ? parts.at(partIdx)->getEqpCount() - 1 : -1;
        }
        return partIdx >= 0 ? parts.at(partIdx)->getEqpAt(idx) : nullptr;
    };
    // Stepping before the first test keeps eqp itself from being found as its own neighbour. An
    // item that is not on this line gives no walk, and the region limit is used.
    Eqp *item = (partIdx >= 0 && idx >= 0) ? step() : nullptr;
    while (item && region->isCoordInside(item->getStart())) {
        if (item->getVacType() == vacType && item->isSectorBorder()) {
            foundEqp = item;
            position = item->getStart();
            return;
        }
        item = step();
    }
    position = direction > 0 ? region->getEnd() : region->getStart();
}

// ---------------------------------------------------------------- sectors

namespace
{
// One border of the registered sector of that name on one beam: the device and its position.
void setBorder(Sector *sector, Eqp *item, Eqp *Sector::*border, float Sector::*position, bool Sector::*onBeam)
{
    // A null sector, as beside a device with a sector on one side only, is ignored. The flag
    // records that the sector has a border device on this beam, and finishKyrBeamSectorBorders()
    // fills gaps only for flagged beams.
    if (Sector *s = sector ? Sector::find(sector->getName()) : nullptr) {
        s->*border = item;
        s->*position = item->getStart();
        s->*onBeam = true;
    }
}
} // namespace

void Sector::setRedStart(Sector *sector, Eqp *item)
{
    setBorder(sector, item, &Sector::redStartEqp, &Sector::redStart, &Sector::onRedBeam);
}

void Sector::setRedEnd(Sector *sector, Eqp *item)
{
    setBorder(sector, item, &Sector::redEndEqp, &Sector::redEnd, &Sector::onRedBeam);
}

void Sector::setBlueStart(Sector *sector, Eqp *item)
{
    setBorder(sector, item, &Sector::blueStartEqp, &Sector::blueStart, &Sector::onBlueBeam);
}

void Sector::setBlueEnd(Sector *sector, Eqp *item)
{
    setBorder(sector, item, &Sector::blueEndEqp, &Sector::blueEnd, &Sector::onBlueBeam);
}

void Sector::setCrossStart(Sector *sector, Eqp *item)
{
    setBorder(sector, item, &Sector::crossStartEqp, &Sector::crossStart, &Sector::onCrossBeam);
}

void Sector::setCrossEnd(Sector *sector, Eqp *item)
{
    setBorder(sector, item, &Sector::crossEndEqp, &Sector::crossEnd, &Sector::onCrossBeam);
}

void Sector::finishAllKyrBeamSectorBorders(BeamLine *line)
{
    for (Sector *sector : getUpdDict(false)) {
        sector->finishKyrBeamSectorBorders(line);
    }
}

void Sector::finishKyrBeamSectorBorders(BeamLine *line)
{
    if (onRedBeam || onBlueBeam) {
        calculateRedOut();
    }
    if (onRedBeam) {
        assignMissingStartEndRed(line);
    }
    if (onBlueBeam) {
        assignMissingStartEndBlue(line);
    }
    if (onCrossBeam) {
        assignMissingStartEndCross(line);
    }
}

void Sector::calculateRedOut()
{
    float position;
    if (onRedBeam) {
        // setBorder() raises the flag together with one side's device and position, so without a
        // start device the end position is the known one. The red beam decides when the sector
        // lies on both.
        position = redStartEqp ? redStart : redEnd;
    } else if (onBlueBeam) {
        position = blueStartEqp ? blueStart : blueEnd;
    } else {
        return;
    }
    const KyrRegion *region = DataPool::getInstance().regionAtLocation(position);
    if (region && region->getType() == KyrRegion::RegionRedOut) {
        redOut = true;
    }
}

namespace
{
// Fills the missing end of a border pair from the next border of the same beam
// inside the region of the known one, or from the region limit.
void assignMissing(BeamLine *line, ZoltDef::VacuumType searchType, Eqp *&startEqp, float &startPos,
                   Eqp *&endEqp, float &endPos)
{
    if (!line || (startEqp && endEqp)) {
        return;
    }
    const DataPool &pool = DataPool::getInstance();
    // With a region from 1000 to 2000, a start at 1200 and the next matching border at 1500, the
    // end becomes 1500 with its device. If no border follows inside the region, the end becomes
    // 2000 and its device pointer stays null. With neither side known, or no region at the known
    // position, nothing changes.
    if (startEqp) {
        if (const KyrRegion *region = pool.regionAtLocation(startPos)) {
            line->findNeighbourSectorBorder(startEqp, region, searchType, 1, endEqp, endPos);
        }
    } else if (endEqp) {
        if (const KyrRegion *region = pool.regionAtLocation(endPos)) {
            line->findNeighbourSectorBorder(endEqp, region, searchType, -1, startEqp, startPos);
        }
    }
}
} // namespace

void Sector::assignMissingStartEndRed(BeamLine *line)
{
    assignMissing(line, ZoltDef::VacRedBeam, redStartEqp, redStart, redEndEqp, redEnd);
}

void Sector::assignMissingStartEndBlue(BeamLine *line)
{
    assignMissing(line, ZoltDef::VacBlueBeam, blueStartEqp, blueStart, blueEndEqp, blueEnd);
}

void Sector::assignMissingStartEndCross(BeamLine *line)
{
    // VacBeamC devices are borders too, but only VacCrossBeam ones fill a gap.
    assignMissing(line, ZoltDef::VacCrossBeam, crossStartEqp, crossStart, crossEndEqp, crossEnd);
}

// ---------------------------------------------------------------- data pool

void DataPool::correctSectorBorders()
{
    for (BeamLine *line : qAsConst(lines)) {
        if (line->isCircle()) {
            line->correctSectorBorders();
        }
    }
}

void DataPool::buildBeamSectorBorders()
{
    BeamLine *ring = getCircularLine();
    if (!ring) {
        return;
    }
    ring->buildBeamSectorBorders();
    // The neighbour searches start from border devices; give every item its
    // index now (the name dictionary sets the same values later) so that each
    // search starts without scanning its part.
    for (BeamLinePart *part : ring->getParts()) {
        const QList<Eqp *> &items = part->getEqpList();
        for (int idx = 0; idx < items.count(); idx++) {
            items.at(idx)->setIndex(idx);
        }
    }
    // Runs after the whole ring has been scanned, because a side still without a device is what
    // marks a gap; run earlier, it would fill sides whose own device had not been met yet.
    Sector::finishAllKyrBeamSectorBorders(ring);
}
