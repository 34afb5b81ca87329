/*
 * Steps a cursor, held as a part and an index into that part, through the items of a line: the
 * constructor copies the bounds and puts the cursor on the start, first() puts it back there, and
 * next() moves it until both part and index match the end.
 */
#include "SectorPartEqpIterator.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "SectorPart.h"

SectorPartEqpIterator::SectorPartEqpIterator(const SectorPart &sectorPart)
    : line(sectorPart.getLine()), startPart(sectorPart.getStartPart()), endPart(sectorPart.getEndPart()),
      startEqpIdx(sectorPart.getStartEqpIdx()), endEqpIdx(sectorPart.getEndEqpIdx()),
      circleClose(sectorPart.isCircleClose()), currentPart(startPart), currentIdx(startEqpIdx)
{
}

SectorPartEqpIterator::~SectorPartEqpIterator() = default;

Eqp *SectorPartEqpIterator::first()
{
    currentPart = startPart;
    currentIdx = startEqpIdx;
    return currentPart ? currentPart->getEqpAt(currentIdx) : nullptr;
}

Eqp *SectorPartEqpIterator::next()
{
    // Testing for equality, not order, lets a stretch from index 6 to index 2 run past the end of
    // its part first.
    if (!currentPart || (currentPart == endPart && currentIdx == endEqpIdx)) {
        return nullptr;
    }
    currentIdx++;
    if (currentIdx >= currentPart->getEqpCount()) {
        currentPart = line ? line->getNextPart(currentPart) : nullptr;
        currentIdx = 0;
        if (!currentPart) {
            return nullptr;
        }
    }
    return currentPart->getEqpAt(currentIdx);
}

Eqp *SectorPartEqpIterator::current() const
{
    return currentPart ? currentPart->getEqpAt(currentIdx) : nullptr;
}

bool SectorPartEqpIterator::isPartReverse() const
{
    return currentPart && currentPart->isReverse();
}
