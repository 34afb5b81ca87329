/*
 * Steps a cursor through a flat list of a line's items, joined from its parts in part order.
 * Construction fills the list and normally leaves the cursor at -1, so next() and previous()
 * return null until first(), last() or locate() has placed it. The partner search instead ends
 * with the cursor on the marker it found, or with no line and an empty list when nothing matches.
 */
#include "BeamLineEqpIterator.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"

const QString BeamLineEqpIterator::emptyString;

BeamLineEqpIterator::BeamLineEqpIterator(BeamLine *line) : line(line)
{
    buildEqpList();
}

BeamLineEqpIterator::BeamLineEqpIterator(BeamLine *ownLine, ZoltDef::EqpType type) : line(nullptr)
{
    if (!ownLine)
        return;
    const QString &partName =
        type == ZoltDef::EqpOtherLineStart ? ownLine->getStartPart() : ownLine->getEndPart();
    if (partName.isEmpty())
        return;
    for (BeamLine *other : DataPool::getInstance().getLines()) {
        if (other == ownLine)
            continue;
        int offset = 0;
        for (const BeamLinePart *part : other->getParts()) {
            if (part->getName() == partName) {
                const QList<Eqp *> &list = part->getEqpList();
                for (int i = 0; i < list.count(); i++) {
                    const Eqp *eqp = list.at(i);
                    if (eqp->getType() == type && eqp->getEname() == ownLine->getName()) {
                        line = other;
                        buildEqpList();
                        // The parts passed so far give the base of the index: after parts of 4 and
                        // 3 items, item 2 of the third becomes 7 + 2 = 9. It must follow
                        // buildEqpList(), which resets the cursor to -1.
                        index = offset + i;
                        return;
                    }
                }
            }
            offset += part->getEqpCount();
        }
    }
}

void BeamLineEqpIterator::buildEqpList()
{
    items.clear();
    index = -1;
    if (!line)
        return;
    for (const BeamLinePart *part : line->getParts())
        items.append(part->getEqpList());
}

Eqp *BeamLineEqpIterator::first()
{
    if (items.isEmpty())
        return nullptr;
    index = 0;
    return items.first();
}

Eqp *BeamLineEqpIterator::last()
{
    if (items.isEmpty())
        return nullptr;
    index = items.count() - 1;
    return items.last();
}

Eqp *BeamLineEqpIterator::next()
{
    if (index < 0)
        return nullptr;
    // The cursor stays on the last item at the end, so previous() then returns the last but one.
    if (index + 1 >= items.count()) {
        index = items.count() - 1;
        return nullptr;
    }
    return items.at(++index);
}

Eqp *BeamLineEqpIterator::previous()
{
    if (index < 0)
        return nullptr;
    if (index == 0)
        return nullptr;
    return items.at(--index);
}

Eqp *BeamLineEqpIterator::current() const
{
    return index >= 0 && index < items.count() ? items.at(index) : nullptr;
}

Eqp *BeamLineEqpIterator::locate(const Eqp *eqp)
{
    // A miss drops the cursor to -1, so the old place is lost.
    index = items.indexOf(const_cast<Eqp *>(eqp));
    return index >= 0 ? items.at(index) : nullptr;
}

Eqp *BeamLineEqpIterator::firstAsNext() const
{
    if (!line || !line->isCircle() || items.isEmpty())
        return nullptr;
    return items.first();
}
