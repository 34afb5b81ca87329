// Sector parts: every line is cut at its border devices into stretches of
// sectors; child lines without sectors of their own go to the sector in which
// they connect.
#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"
#include "LineIndex_p.h"
#include "Sector.h"
#include "SectorPart.h"

#include <QHash>

// A mismatch needs both sectors to be known. A null sector, or a device with no sector before it,
// passes, so the walks can ask before a first border has set the current sector.
bool Eqp::isInCorrectSector(const Sector *sector) const
{
    return !(sector && sectorBefore && sectorBefore != sector);
}

void Sector::addSectorPart(Sector *sector, const SectorPart &part)
{
    if (!sector) {
        return;
    }
    // The name, not the pointer, decides which registered sector receives the stretch; without a
    // match it is dropped. A heap copy is stored, so callers can go on changing and reusing their
    // own part object.
    if (Sector *registered = find(sector->name)) {
        registered->parts.append(new SectorPart(part));
    }
}

void Sector::setOuterIfLineIsNotUsed(Sector *sector)
{
    if (!sector) {
        return;
    }
    for (const SectorPart *part : sector->parts) {
        // One stretch on an unused line is enough to mark the sector, so the search ends at the
        // first one found.
        if (part->getLine() && part->getLine()->isNotUsed()) {
            if (Sector *registered = find(sector->name)) {
                registered->outer = true;
            }
            return;
        }
    }
}

namespace
{
// Call only after isInCorrectSector() has returned false: that guarantees that current and the
// item's sector before are both non-null, and they are dereferenced here without a check.
void reportWrongSector(const BeamLinePart *part, const Eqp *item, const Sector *current,
                       const Eqp *lastBorder, QStringList &errors)
{
    errors.append(QString("Part %1: unexpected sector %2 of %3 @ %4 - expected %5 of %6 @ %7")
                      .arg(part->getName(), item->getSectorBefore()->getName(), item->getEname(),
                           QString::number(item->getStart(), 'g', 6), current->getName(),
                           lastBorder ? lastBorder->getName() : QString(),
                           lastBorder ? QString::number(lastBorder->getStart(), 'g', 6) : QString()));
}
} // namespace

// The current sector, last border and open stretch are passed by reference from one line part to
// the next, so a stretch can begin in one and end in another. Take a straight line of one ten-item
// part with borders A to B at index 3 and B to C at index 7: this adds A as 0..3 and B as 3..7,
// and leaves C open from 7 to 9. A border item thus belongs to the stretches on both sides.
bool BeamLinePart::buildSectorParts(Sector *&current, Eqp *&lastBorder, SectorPart &part, unsigned vacType,
                                    QStringList &errors)
{
    const bool straight = !beamLine->isCircle();
    for (int idx = 0; idx < eqpList.count(); idx++) {
        Eqp *item = eqpList.at(idx);
        if (item->getType() == ZoltDef::EqpActive) {
            // With a vacType of 0 every active device counts; otherwise devices of another type
            // neither cut the line nor have their sector checked.
            if (vacType && unsigned(item->getVacType()) != vacType) {
                continue;
            }
            if (!item->isInCorrectSector(current)) {
                reportWrongSector(this, item, current, lastBorder, errors);
            }
            Sector *after = item->getSectorAfter();
            if (after && after != current) {
                if (straight && !part.getStartPart() && idx > 0) {
                    // The stretch from the start of the part up to this first
                    // border belongs to the sector before it.
                    part.setStartPart(this);
                    part.setStartEqpIdx(0);
                    if (!current) {
                        current = item->getSectorBefore();
                    }
                }
                if (current && part.getStartPart()) {
                    part.setEndPart(this);
                    part.setEndEqpIdx(idx);
                    Sector::addSectorPart(current, part);
                }
                part.clear(true);
                part.setStartPart(this);
                part.setStartEqpIdx(idx);
                current = after;
                lastBorder = item;
            } else if (straight && item->getSectorBefore() && !current) {
                // With no current sector, this branch is reached only by a device that names a
                // sector before it and none after it. It cuts nothing, but shows which sector the
                // stretch from item 0 belongs to.
                part.setStartPart(this);
                part.setStartEqpIdx(0);
                current = item->getSectorBefore();
                lastBorder = item;
            }
        }
        // Moving the end along with the walk gives BeamLine::buildSectorParts() an end for the
        // stretch that is still open when no further border follows.
        if (current) {
            part.setEndPart(this);
            part.setEndEqpIdx(idx);
        }
    }
    return true;
}

// Second pass over a ring, looking for the border that ends the stretch left open by
// buildSectorParts(). With ten items in one part and borders A to B at index 2 and B to A at index
// 6, the first pass adds B as 2..6 and leaves A open from 6; this pass meets index 2 again and
// adds A as 6..2, marked as closing the circle. False means no such border in this part, so the
// caller tries the next one.
bool BeamLinePart::closeCicrleSectorParts(Sector *&current, Eqp *&lastBorder, SectorPart &part,
                                          unsigned vacType, QStringList &errors)
{
    // Without an open stretch there is nothing to close, and true simply ends the caller's loop.
    if (!part.getStartPart()) {
        return true;
    }
    for (int idx = 0; idx < eqpList.count(); idx++) {
        Eqp *item = eqpList.at(idx);
        if (item->getType() != ZoltDef::EqpActive || (vacType && unsigned(item->getVacType()) != vacType)) {
            continue;
        }
        if (!item->isInCorrectSector(current)) {
            reportWrongSector(this, item, current, lastBorder, errors);
        }
        Sector *after = item->getSectorAfter();
        if (after && current && after != current) {
            part.setEndPart(this);
            part.setEndEqpIdx(idx);
            part.setCircleClose(true);
            Sector::addSectorPart(current, part);
            return true;
        }
    }
    return false;
}

void BeamLinePart::buildOrphanSectorParts(const LineIndex &lines, Sector *sector, int firstIndex,
                                          int lastIndex)
{
    // Out-of-range bounds are cut to the list; for an empty part the last index becomes -1 and the
    // loop does not run.
    firstIndex = qMax(firstIndex, 0);
    lastIndex = qMin(lastIndex, eqpList.count() - 1);
    for (int idx = firstIndex; idx <= lastIndex; idx++) {
        const Eqp *item = eqpList.at(idx);
        if (item->getType() != ZoltDef::EqpOtherLineStart && item->getType() != ZoltDef::EqpOtherLineEnd) {
            continue;
        }
        BeamLine *child = lines.findLine(item->getEname());
        if (child && !child->findFirstSector()) {
            child->addItselfAsOrphanSectorPart(sector);
        }
    }
}

void BeamLine::buildSectorParts(QStringList &errors)
{
    SectorPart part;
    part.setLine(this);
    Sector *current = nullptr;
    Eqp *lastBorder = nullptr;
    for (BeamLinePart *linePart : qAsConst(parts)) {
        linePart->buildSectorParts(current, lastBorder, part, allowedVacType, errors);
    }
    if (circle) {
        for (BeamLinePart *linePart : qAsConst(parts)) {
            if (linePart->closeCicrleSectorParts(current, lastBorder, part, allowedVacType, errors)) {
                break;
            }
        }
    } else if (current && part.getEndPart() &&
               (part.getStartPart() != part.getEndPart() || part.getStartEqpIdx() != part.getEndEqpIdx())) {
        // A border on the very last item opens a stretch that starts and ends on that same item;
        // the condition above keeps it from being added.
        Sector::addSectorPart(current, part);
    }
}

void BeamLine::buildOrphanSectorParts(const LineIndex &lines, Sector *sector, const SectorPart &sectorPart)
{
    const int startPartIdx = parts.indexOf(sectorPart.getStartPart());
    const int endPartIdx = parts.indexOf(sectorPart.getEndPart());
    if (startPartIdx < 0 || endPartIdx < 0) {
        return;
    }
    const int startIdx = sectorPart.getStartEqpIdx();
    const int endIdx = sectorPart.getEndEqpIdx();
    // A stretch whose end lies before its start runs over the origin of a
    // circular line: the start part is then walked from the start index to
    // its end first and met again at the end, up to the end index.
    const bool overOrigin = endPartIdx < startPartIdx || (endPartIdx == startPartIdx && endIdx < startIdx);
    int partIdx = startPartIdx;
    int first = startIdx;
    // The start part can be visited twice, hence one step more than there are parts. For a ring of
    // one ten-item part and a stretch 6..2, step 0 walks 6 to 9, the part index wraps to 0, and
    // step 1 walks 0 to 2 and stops.
    for (int step = 0; step <= parts.count(); step++) {
        BeamLinePart *part = parts.at(partIdx);
        const bool atEnd = partIdx == endPartIdx && !(step == 0 && overOrigin);
        part->buildOrphanSectorParts(lines, sector, first, atEnd ? endIdx : part->getEqpCount() - 1);
        if (atEnd) {
            break;
        }
        first = 0;
        if (++partIdx >= parts.count()) {
            if (!circle) {
                break;
            }
            partIdx = 0;
        }
        if (partIdx == startPartIdx && partIdx != endPartIdx) {
            break;
        }
    }
}

void BeamLine::addItselfAsOrphanSectorPart(Sector *sector)
{
    if (!sector) {
        return;
    }
    // Both ends of a child line may connect inside the same sector; it is
    // still one stretch of that sector.
    for (const SectorPart *existing : sector->getParts()) {
        if (existing->isOnOrphanLine() && existing->getLine() == this) {
            return;
        }
    }
    BeamLinePart *firstPart = nullptr;
    BeamLinePart *lastPart = nullptr;
    // Empty parts are passed over so that index 0 and the count minus one name real items. Both
    // pointers are set in the same pass, so lastPart is non-null whenever firstPart is.
    for (BeamLinePart *part : qAsConst(parts)) {
        if (!part->isEmpty()) {
            if (!firstPart) {
                firstPart = part;
            }
            lastPart = part;
        }
    }
    if (!firstPart) {
        return;
    }
    SectorPart part;
    part.setLine(this);
    part.setStartPart(firstPart);
    part.setStartEqpIdx(0);
    part.setEndPart(lastPart);
    part.setEndEqpIdx(lastPart->getEqpCount() - 1);
    part.setOnOrphanLine(true);
    Sector::addSectorPart(sector, part);
}

void DataPool::buildSectorParts(QStringList &errors)
{
    const LineIndex &index = indexOfLines();
    for (BeamLine *line : qAsConst(lines)) {
        // The ring of the circular machine is located by its beam borders.
        if (kyrFormat && line->isCircle()) {
            continue;
        }
        line->buildSectorParts(errors);
    }
    // This loop has to follow the cutting of the lines, because it searches the stretches stored
    // there for connections to child lines.
    for (Sector *sector : Sector::getOrderedList()) {
        // Orphan stretches added now are not walked again.
        const QList<SectorPart *> parts = sector->getParts();
        for (const SectorPart *part : parts) {
            if (part->getLine()) {
                part->getLine()->buildOrphanSectorParts(index, sector, *part);
            }
        }
        // The list is read afresh, so a sector whose only stretch is an orphan one added just
        // above counts as located. Sectors on a beam, or of the two vacuum types tested below, may
        // stay without parts and raise no error.
        if (!sector->getParts().isEmpty()) {
            Sector::setOuterIfLineIsNotUsed(sector);
        } else if (!sector->isOnRedBeam() && !sector->isOnBlueBeam() && !sector->isOnCrossBeam() &&
                   sector->getVacType() != ZoltDef::VacWev && sector->getVacType() != ZoltDef::VacCryo) {
            errors.append(
                QString("Location for sector %1 is not found (no sector parts)").arg(sector->getName()));
        }
    }
}

bool DataPool::isSectorListContinuous(const QList<Sector *> &sectors) const
{
    if (sectors.isEmpty()) {
        return false;
    }
    // Every listed sector must be named by a border or end item of the listed
    // sectors' parts (the first one counts as reached). Hashed, so long lists
    // stay linear.
    QHash<const Sector *, int> indexOf;
    // Filling from the back leaves the lowest index for a sector listed twice. Its later position
    // can then never be reached: for A, B, A index 2 stays false and the result is false.
    for (int idx = sectors.count() - 1; idx >= 0; idx--) {
        indexOf.insert(sectors.at(idx), idx);
    }
    QVector<bool> reached(sectors.count(), false);
    reached[0] = true;
    int reachedCount = 1;
    auto note = [&](const Eqp *item) {
        if (!item) {
            return;
        }
        for (const Sector *sector : {item->getSectorBefore(), item->getSectorAfter()}) {
            // The default of -1 keeps a sector outside the list apart from the one at index 0.
            int idx = sector ? indexOf.value(sector, -1) : -1;
            if (idx >= 0 && !reached[idx]) {
                reached[idx] = true;
                reachedCount++;
            }
        }
    };
    for (const Sector *sector : sectors) {
        for (const SectorPart *part : sector->getParts()) {
            note(part->getStartPart() ? part->getStartPart()->getEqpAt(part->getStartEqpIdx()) : nullptr);
            note(part->getEndPart() ? part->getEndPart()->getEqpAt(part->getEndEqpIdx()) : nullptr);
        }
    }
    return reachedCount == sectors.count();
}
