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
        float position = static_cast<float>(static_cast<double>(sum) / 3.0);
        item->setStart(position);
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
        idx = part->getEqpAt(eqp->getIndex()) == eqp ? eqp->getIndex() : part->getIndexOfEqp(eqp);
    }
    auto step = [&]() -> Eqp * {
        if (direction > 0) {
            idx++;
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
    Sector::finishAllKyrBeamSectorBorders(ring);
}
