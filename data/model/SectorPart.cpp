#include "SectorPart.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "Eqp.h"

#include <QTextStream>

SectorPart::SectorPart()
    : line(nullptr), startPart(nullptr), endPart(nullptr), startEqpIdx(-1), endEqpIdx(-1), circleClose(false),
      onOrphanLine(false)
{
}

SectorPart::~SectorPart() = default;

int SectorPart::getStartPartIdx() const
{
    return line ? line->getPartIdx(startPart) : -1;
}

int SectorPart::getEndPartIdx() const
{
    return line ? line->getPartIdx(endPart) : -1;
}

bool SectorPart::isOnHiddenLine() const
{
    return line && line->isHidden();
}

void SectorPart::clear(bool keepLine)
{
    if (!keepLine) {
        line = nullptr;
    }
    startPart = endPart = nullptr;
    startEqpIdx = endEqpIdx = -1;
    circleClose = onOrphanLine = false;
}

namespace
{
// Index of the item in its part, using the index the name dictionary stored
// when it is still valid and searching the part otherwise.
int indexInPart(const BeamLinePart *part, const Eqp *item)
{
    int idx = item->getIndex();
    if (part->getEqpAt(idx) == item) {
        return idx;
    }
    return part->getIndexOfEqp(item);
}
} // namespace

bool SectorPart::isEqpInPart(const Eqp *item) const
{
    // Compares positions in line order instead of walking the stretch; the
    // result is what a SectorPartEqpIterator walk would meet.
    if (!item || !line || !startPart || !endPart) {
        return false;
    }
    BeamLinePart *itemPart = item->getBeamLinePart();
    if (!itemPart || itemPart->getBeamLine() != line) {
        return false;
    }
    int itemPartIdx = line->getPartIdx(itemPart);
    int itemIdx = indexInPart(itemPart, item);
    int firstPartIdx = line->getPartIdx(startPart);
    int lastPartIdx = line->getPartIdx(endPart);
    if (itemPartIdx < 0 || itemIdx < 0 || firstPartIdx < 0 || lastPartIdx < 0 || startEqpIdx < 0 ||
        startEqpIdx >= startPart->getEqpCount()) {
        return false;
    }
    auto before = [](int partA, int idxA, int partB, int idxB) {
        return partA < partB || (partA == partB && idxA < idxB);
    };
    bool atOrAfterStart = !before(itemPartIdx, itemIdx, firstPartIdx, startEqpIdx);
    bool atOrBeforeEnd = !before(lastPartIdx, endEqpIdx, itemPartIdx, itemIdx);
    if (!before(lastPartIdx, endEqpIdx, firstPartIdx, startEqpIdx)) {
        return atOrAfterStart && atOrBeforeEnd;
    }
    // The end lies before the start: the stretch runs over the end of the line,
    // which only a circular line continues.
    return line->isCircle() ? (atOrAfterStart || atOrBeforeEnd) : atOrAfterStart;
}

void SectorPart::countSectorConnections(const QList<Sector *> &sectors, QList<int> &connections) const
{
    if (Eqp *item = startPart ? startPart->getEqpAt(startEqpIdx) : nullptr) {
        item->countSectorConnections(sectors, connections);
    }
    if (Eqp *item = endPart ? endPart->getEqpAt(endEqpIdx) : nullptr) {
        item->countSectorConnections(sectors, connections);
    }
}

void SectorPart::dump(QTextStream &stream, int index) const
{
    const QString null("null");
    stream << QString("%1: line %2 from %3 %4 to %5 %6%7%8\n")
                  .arg(QString::number(index).rightJustified(10, ' '), line ? line->getName() : null,
                       startPart ? startPart->getName() : null, QString::number(startEqpIdx),
                       endPart ? endPart->getName() : null, QString::number(endEqpIdx),
                       circleClose ? QString(" CIRCLE CLOSE") : QString(),
                       onOrphanLine ? QString(" ON ORPHAN LINE") : QString());
}
