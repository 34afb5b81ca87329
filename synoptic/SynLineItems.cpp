// SynLine: which equipment becomes an item, and where the items go along the
// line.
//
// The plain placement scans (findMinX and the passive search of
// placeItems) walk backwards from each item; on a line of thousands of items
// with few stopping items that is quadratic. Here the items already placed are
// kept in classes of equal geometry and kind, each with the index of its last
// member and a stack giving the largest right edge from any index on, so one
// look-up per class gives the same answer as the scan. setReferenceScan
// switches the plain scans back on for the tests that compare both.
#include "SynLine_p.h"

#include "BeamLine.h"
#include "BeamLineEqpIterator.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"
#include "EqpWidget.h"
#include "Sector.h"
#include "SynEqpItem_p.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace
{
// One switch for every line in the program. findMinX and placeItems both read it per item, so it
// has to keep one value during a placement, or the two searches mix within one line.
bool referenceScan = false;

// The vertical position of an item's widget; OnLine without widget.
int verticalPosOf(const SynEqpItem *item)
{
    // The OnLine fallback makes a device without widget, such as a bare sector border, end the
    // backward search of other devices that stand on the pipe.
    return item->getWidget() ? item->getWidget()->getVerticalPos() : EqpWidget::OnLine;
}

const BeamLinePart *partOf(const SynEqpItem *item)
{
    return item->getEqp() ? item->getEqp()->getBeamLinePart() : nullptr;
}

float startOf(const SynEqpItem *item)
{
    return item->getEqp() ? item->getEqp()->getStart() : 0.0f;
}

// Markers never end a backward search, since findMinX stops only at passive or active classes.
// Their right edges still count towards the minimum.
enum ItemKind { KindPassive, KindMarker, KindActive };
} // namespace

// What placeItems carries from one item to the next.
struct SynLine::PlaceState {
    // Together with the null part, this start value lets the first item run through the same rules
    // as the later ones. A passive element that has a line part sees a part change and so starts
    // at least minSpacing from 0.
    float prevPos = -1000.0f;
    // Holds the left edge after a passive element, a marker or a grouped device, and the anchor
    // after other devices. placeActive therefore compares it with an anchor, not with a rectangle
    // edge.
    int lastX = 0;
    const BeamLinePart *prevPart = nullptr;
    // Index of the nearest border already placed, or -1. It must be updated after the border
    // itself is placed, because applyBorderLabels needs the one before it.
    int lastBorder = -1;
    // Placed items of one kind, geometry and border flag.
    struct Class {
        int kind;
        int top;
        int bottom;
        bool border;
        int verticalPos;
        // Indexes only grow while placing, so the last member is also the nearest one for the item
        // being placed, which is what the stop search needs.
        int lastIndex;
        // (index, right edge + minSpacing), values strictly decreasing: the
        // first entry at or after an index holds the largest value from there on.
        std::vector<std::pair<int, int>> maxStack;

        // Largest right edge plus spacing among the members at or after an index, by binary
        // search. With the stack (2, 50), (7, 45), from = 0 gives 50 and from = 3 gives 45. From =
        // 8 finds no member and gives INT_MIN, which the caller's maximum ignores.
        int maxFrom(int from) const
        {
            auto it =
                std::lower_bound(maxStack.begin(), maxStack.end(), from,
                                 [](const std::pair<int, int> &e, int index) { return e.first < index; });
            return it == maxStack.end() ? INT_MIN : it->second;
        }
    };
    std::vector<Class> classes;

    // Records a placed item for later look-ups. The rectangle must have its final position, since
    // neither the class key nor the stored edge is updated afterwards. Calls must come in rising
    // index order, or the binary search in maxFrom works on an unsorted stack.
    void add(const SynEqpItem *item, int index, int minSpacing)
    {
        const int kind = item->getType() == ZoltDef::EqpPassive  ? KindPassive
                         : item->getType() == ZoltDef::EqpActive ? KindActive
                                                                 : KindMarker;
        const QRect &r = item->getRect();
        const int vpos = verticalPosOf(item);
        Class *c = nullptr;
        // The list is searched linearly, so the cost of placing an item grows with the number of
        // different shapes on the line and not with the number of items.
        for (Class &candidate : classes) {
            if (candidate.kind == kind && candidate.top == r.top() && candidate.bottom == r.bottom() &&
                candidate.border == item->isBorder() && candidate.verticalPos == vpos) {
                c = &candidate;
                break;
            }
        }
        if (!c) {
            classes.push_back(Class{kind, r.top(), r.bottom(), item->isBorder(), vpos, -1, {}});
            c = &classes.back();
        }
        c->lastIndex = index;
        const int value = r.right() + minSpacing;
        // An older entry that is not larger can never be the answer again, because each range that
        // contains it also contains the new item. With (2, 50), (5, 40) on the stack, adding (7,
        // 45) drops the 40 and keeps the 50. Equal values are dropped too, which keeps the stack
        // strictly decreasing.
        while (!c->maxStack.empty() && c->maxStack.back().second <= value)
            c->maxStack.pop_back();
        c->maxStack.emplace_back(index, value);
    }
};

void SynLine::setReferenceScan(bool flag)
{
    referenceScan = flag;
}

// Returns the line to its state before buildItems. The list owns its items, and the sector device
// pointers held by borders refer to items of the same list, so one pass over the list frees each
// item once.
void SynLine::clearItems()
{
    qDeleteAll(items);
    items.clear();
    pcoSectors.clear();
    itemsChanged();
    startConnEqp = endConnEqp = nullptr;
    startConnX = startConnY = endConnX = endConnY = 0;
    startTag.clear();
    endTag.clear();
    startTagSize = endTagSize = QSize(0, 0);
    // These zeros are also the seeds of addItemExtent, which only widens them. The extents of a
    // line therefore always include x = 0 and the pipe's own height.
    startX = startXBeamLine = endX = endXBeamLine = 0;
    y = ascent = descent = 0;
    reverse = horReady = vertReady = false;
    bounds = QRect();
}

// Walks the equipment in beam line order and makes the items in that order, on which the later
// scans for neighbours, groups and borders rely. Returns -1 when nothing can be drawn, otherwise
// the number of items left after orphaned sector devices are removed. allTypeNames is only added
// to, so a caller can collect the names of several lines in one set.
int SynLine::buildItems(const QSet<QString> &typeNames, QSet<QString> &allTypeNames)
{
    clearItems();
    BeamLineEqpIterator iter = mainPart ? BeamLineEqpIterator(beamLine, mainPart)
                                        : BeamLineEqpIterator(beamLine, firstSector, lastSector);
    auto takeActive = [&](Eqp *eqp) {
        if (eqp->isSkipOnSynoptic())
            return;
        // The name is noted before the selection is tested, so types that are not selected are
        // reported as well. Sector borders become items whatever the selection.
        allTypeNames.insert(eqp->getNature());
        if (typeNames.contains(eqp->getNature()) || eqp->isSectorBorder())
            createItem(eqp, ZoltDef::EqpActive);
    };
    for (Eqp *eqp = iter.first(); eqp; eqp = iter.next()) {
        switch (eqp->getType()) {
        case ZoltDef::EqpPassive:
            createItem(eqp, ZoltDef::EqpPassive);
            break;
        case ZoltDef::EqpLineStart:
            // A connected line start or end gives no item. Only the equipment is remembered, and
            // paintPipe later draws a connecting line for it.
            startConnEqp = eqp;
            break;
        case ZoltDef::EqpLineEnd:
            endConnEqp = eqp;
            break;
        case ZoltDef::EqpOtherLineStart:
        case ZoltDef::EqpOtherLineEnd:
            createItem(eqp, eqp->getType());
            break;
        case ZoltDef::EqpActive:
            takeActive(eqp);
            break;
        default:
            break;
        }
    }
    if (items.isEmpty())
        return -1;
    // On a circular line the first device is drawn again at the end.
    if (Eqp *eqp = iter.firstAsNext()) {
        if (eqp->getType() == ZoltDef::EqpActive)
            takeActive(eqp);
    }
    checkReverse();
    removeOrphanSectorItems();
    return items.size();
}

// Sums in 64 bits, since thousands of wide items could overflow an int. A negative spacing counts
// as 0, so it cannot shorten the result.
qint64 SynLine::itemsLength() const
{
    qint64 length = 0;
    for (const SynEqpItem *item : items)
        length += qint64(item->getRect().width()) + std::max(geometry.minSpacing, 0);
    return length;
}

// Makes the item for one device and appends it, or returns null without touching the list. An
// active item starts with its left edge at the widget's connLineX, which placeActive later reads
// back as the distance to the anchor. For a border the item is appended first, so that the sector
// device after it lands behind it.
SynEqpItem *SynLine::createItem(Eqp *eqp, ZoltDef::EqpType type)
{
    SynEqpItem *item = nullptr;
    EqpWidget *widget = nullptr;
    switch (type) {
    case ZoltDef::EqpPassive: {
        const double visible = DataPool::getInstance().getMinPassiveEqpVisibleWidth();
        // The whole part of the ratio decides: length 5 with a visible width of 2 gives n = 2,
        // while length 1 gives 0 and no item. A visible width of 0 or less hides all passive
        // elements. minPassiveWidth only widens elements that have passed this test.
        const double ratio = visible > 0 ? eqp->getLength() / visible : 0.0;
        // Bounded so that a tiny visible width cannot overflow the pixel size.
        const int n = ratio >= 1 ? static_cast<int>(std::min(ratio, 1.0e6)) : 0;
        if (n == 0)
            return nullptr;
        item = new SynEqpItem(type, &pipeColor, 0, 0, std::max(n, geometry.minPassiveWidth),
                              geometry.passiveElementHeight);
        break;
    }
    case ZoltDef::EqpOtherLineStart:
    case ZoltDef::EqpOtherLineEnd:
        item = new SynEqpItem(type, &pipeColor, 0, 0, 0, 0);
        break;
    case ZoltDef::EqpActive:
        widget = eqp->getWidget(false, geometry.alternativeWidget);
        if (widget) {
            item = new SynEqpItem(type, &pipeColor, widget->getConnLineX(),
                                  widget->getConnLineY() - widget->getHeight(), widget->getWidth(),
                                  widget->getHeight());
        } else if (eqp->isSectorBorder()) {
            // A border without widget still needs an item, because its labels and its vertical
            // line hang on the anchor. The empty rectangle puts that anchor at offset 0.
            item = new SynEqpItem(type, &pipeColor, 0, 0, 0, 0);
        } else {
            return nullptr;
        }
        break;
    default:
        return nullptr;
    }
    item->setBorder(eqp->isSectorBorder());
    item->setEqp(eqp);
    item->setWidget(widget);
    items.append(item);
    itemsChanged();
    if (item->isBorder()) {
        item->setPcoBefore(createSectorPcoItem(eqp->getSectorBefore(), true));
        item->setPcoAfter(createSectorPcoItem(eqp->getSectorAfter(), false));
    }
    return item;
}

// Makes the item for the device of a neighbouring sector. It returns null when there is no sector,
// device or widget, or when the sector is already noted in pcoSectors, and the border then keeps a
// null pointer. A returned item always has a widget, which applyBorderLabels and placeActive use
// without a test.
SynEqpItem *SynLine::createSectorPcoItem(Sector *sector, bool before)
{
    if (!sector)
        return nullptr;
    Eqp *device = sector->getEqp();
    if (!device)
        return nullptr;
    EqpWidget *widget = device->getWidget(false, geometry.alternativeWidget);
    if (!widget)
        return nullptr;
    if (pcoSectors.contains(sector))
        return nullptr;
    pcoSectors.insert(device->getSectorBefore());
    SynEqpItem *item =
        new SynEqpItem(ZoltDef::EqpSectorPco, &pipeColor, widget->getConnLineX(),
                       widget->getConnLineY() - widget->getHeight(), widget->getWidth(), widget->getHeight());
    item->setEqp(device);
    item->setWidget(widget);
    // Prepending moves the index of every existing item by one, so no index into the list may be
    // kept across this call.
    if (before)
        items.prepend(item);
    else
        items.append(item);
    itemsChanged();
    return item;
}

// Works in two steps: first it collects the orphans and clears the border pointers to them, then
// it builds a new list and deletes them. Without the clearing, borders would keep pointers to
// deleted items. The single pass over the list avoids moving its tail once per removed item.
void SynLine::removeOrphanSectorItems()
{
    // The sectors before of the devices drawn on the line: a sector device
    // item stays only next to a sector that has one.
    QSet<const Sector *> activeSectors;
    for (const SynEqpItem *item : qAsConst(items)) {
        if (item->getType() == ZoltDef::EqpActive)
            activeSectors.insert(item->getEqp()->getSectorBefore());
    }
    QSet<const SynEqpItem *> orphans;
    for (int i = items.size() - 1; i >= 0; --i) {
        SynEqpItem *item = items.at(i);
        if (item->getPcoBefore() && !activeSectors.contains(item->getEqp()->getSectorBefore())) {
            orphans.insert(item->getPcoBefore());
            item->setPcoBefore(nullptr);
        }
        if (item->getPcoAfter() && !activeSectors.contains(item->getEqp()->getSectorAfter())) {
            orphans.insert(item->getPcoAfter());
            item->setPcoAfter(nullptr);
        }
    }
    if (orphans.isEmpty())
        return;
    QList<SynEqpItem *> kept;
    kept.reserve(items.size() - orphans.size());
    for (SynEqpItem *item : qAsConst(items)) {
        if (orphans.contains(item))
            delete item;
        else
            kept.append(item);
    }
    items.swap(kept);
    itemsChanged();
}

// Gives devices off the pipe that share line part, start position and side a common number,
// positive above the line and negative otherwise. placeActive takes the row from the sign, so this
// has to run before placeItems. For A above, B below, C above and D below at one position, A and C
// get 1, B and D get -2.
void SynLine::numberGroups()
{
    int next = 1;
    for (int i = 0; i < items.size(); ++i) {
        SynEqpItem *p = items.at(i);
        if (p->getType() != ZoltDef::EqpActive || p->getGroup() != 0 || !p->getWidget() ||
            p->getWidget()->getVerticalPos() == EqpWidget::OnLine)
            continue;
        const EqpWidget::VerticalPosition vpos = p->getWidget()->getVerticalPos();
        const BeamLinePart *part = partOf(p);
        const float start = startOf(p);
        for (int j = i + 1; j < items.size(); ++j) {
            SynEqpItem *q = items.at(j);
            if (q->getType() != ZoltDef::EqpActive || !q->getWidget())
                continue;
            // The list follows the beam line, so the first device at another part or position ends
            // the candidates. Devices on the other side at the same position are only skipped, as
            // more members may follow them.
            if (partOf(q) != part || startOf(q) != start)
                break;
            if (q->getWidget()->getVerticalPos() != vpos)
                continue;
            // The number is taken only when a second member turns up, so a lone device keeps group
            // 0 and is drawn without a common bar.
            if (p->getGroup() == 0) {
                p->setGroup(vpos == EqpWidget::AboveLine ? next : -next);
                ++next;
            }
            q->setGroup(p->getGroup());
        }
    }
}

bool SynLine::furtherAlong(const SynEqpItem *item, float prevPos) const
{
    const BeamLinePart *part = partOf(item);
    // On a reversed line or line part the start positions fall along the drawing direction, so a
    // smaller start means further along.
    const bool backwards = reverse || (part && part->isReverse());
    return backwards ? startOf(item) < prevPos : startOf(item) > prevPos;
}

// Places the items from left to right, with the pipe at height 0 and y growing downwards. Each
// item is placed against those before it, then added to the extents and to the look-up state. Tag
// positions and passive lengths follow at the end, since they need the finished positions of all
// devices.
void SynLine::placeItems()
{
    PlaceState state;
    const int minSpacing = geometry.minSpacing;
    // For each item, the nearest passive element before it within the run of
    // items on its own line part (-1 when none): what the backward scan for
    // linked passive elements finds. Parts do not change while placing.
    std::vector<int> passiveBefore(static_cast<size_t>(items.size()), -1);
    {
        const BeamLinePart *runPart = nullptr;
        int lastPassive = -1;
        for (int i = 0; i < items.size(); ++i) {
            const SynEqpItem *item = items.at(i);
            const BeamLinePart *part = partOf(item);
            if (i == 0 || part != runPart) {
                runPart = part;
                lastPassive = -1;
            }
            passiveBefore[static_cast<size_t>(i)] = lastPassive;
            if (item->getType() == ZoltDef::EqpPassive)
                lastPassive = i;
        }
    }
    for (int i = 0; i < items.size(); ++i) {
        SynEqpItem *item = items.at(i);
        switch (item->getType()) {
        case ZoltDef::EqpPassive:
        case ZoltDef::EqpOtherLineStart:
        case ZoltDef::EqpOtherLineEnd: {
            QRect &r = item->getRect();
            // Centres the element on the pipe. The vertical position must be set before findMinX,
            // which compares top and bottom edges to decide which earlier items are in the way.
            r.moveTop(-(r.height() / 2));
            // The left edge never falls behind the last position. With lastX = 100, minSpacing = 5
            // and a minimum of 90, x becomes 100. An item at the same start on the same part stays
            // at 100, while one further along, or on another part, moves to 105.
            int x = std::max(findMinX(i, state).x, state.lastX);
            if (partOf(item) != state.prevPart && x < state.lastX + minSpacing)
                x = state.lastX + minSpacing;
            else if (startOf(item) == state.prevPos && x <= state.lastX)
                x = state.lastX;
            else if (furtherAlong(item, state.prevPos) && x <= state.lastX + minSpacing)
                x = state.lastX + minSpacing;
            r.moveLeft(x);
            state.prevPos = startOf(item);
            state.lastX = x;
            break;
        }
        case ZoltDef::EqpActive:
            placeActive(i, state);
            break;
        default:
            // Skipping the rest of the loop body also keeps these items out of the part
            // comparison, the extents and the look-up classes. The plain scan passes over them in
            // the same way.
            continue; // sector device items follow their border
        }
        // Set only after the item is placed, since both placement branches compare its part with
        // that of the item before.
        state.prevPart = partOf(item);
        if (item->getType() == ZoltDef::EqpActive) {
            int p = -1;
            if (referenceScan) {
                for (int j = i - 1; j >= 0; --j) {
                    const SynEqpItem *before = items.at(j);
                    if (partOf(before) != partOf(item))
                        break;
                    if (before->getType() == ZoltDef::EqpPassive) {
                        p = j;
                        break;
                    }
                }
            } else {
                p = passiveBefore[static_cast<size_t>(i)];
            }
            if (p >= 0) {
                SynEqpItem *passive = items.at(p);
                const Eqp *pe = passive->getEqp();
                // A device at or behind the end of the passive element links it: with start 10 and
                // length 4, a device at 15 does. extendPassives then keeps the element's left edge
                // and only lengthens it to the right.
                if (startOf(item) >= pe->getStart() + pe->getLength())
                    passive->setLinkedToActive(true);
            }
        }
        addItemExtent(item);
        state.add(item, i, minSpacing);
        if (item->isBorder())
            state.lastBorder = i;
    }
    const int margin = geometry.marginLineText;
    // The tags stand outside the pipe. With the pipe starting at 0, a margin of 4 and a tag 30
    // wide, startX is -34. Without a tag both values are equal.
    startX = startTagSize.width() > 0 ? startXBeamLine - margin - startTagSize.width() : startXBeamLine;
    endX = endTagSize.width() > 0 ? endXBeamLine + endTagSize.width() + margin : endXBeamLine;
    dumpToFile(QStringLiteral("BeforeExtent"));
    extendPassives();
    dumpToFile(QStringLiteral("AfterExtent"));
}

// The plain form of findMinX, walking back from the item. The item that ends the walk is itself
// counted, as the maximum is taken before the stop tests. Items with no vertical overlap are
// passed over and cannot end the walk either, unless one of the two is a border.
SynLine::MinX SynLine::findMinXScan(int index)
{
    const SynEqpItem *item = items.at(index);
    const bool active = item->getType() == ZoltDef::EqpActive;
    const int vI = verticalPosOf(item);
    const int minSpacing = geometry.minSpacing;
    bool seenBelow = false, seenAbove = false;
    int r = 0;
    for (int j = index - 1; j >= 0; --j) {
        const SynEqpItem *p = items.at(j);
        if (p->getType() == ZoltDef::EqpSectorPco)
            continue;
        if (!item->isBorder() && !p->isBorder() &&
            (p->getRect().top() > item->getRect().bottom() || p->getRect().bottom() < item->getRect().top()))
            continue;
        r = std::max(r, p->getRect().right() + minSpacing);
        if (active) {
            if (p->getType() != ZoltDef::EqpActive)
                continue;
            const int vP = verticalPosOf(p);
            if (vI != EqpWidget::OnLine) {
                if (vP == vI)
                    break;
            } else if (vP == EqpWidget::OnLine) {
                break;
            } else {
                // A device on the pipe can touch neighbours on both sides of it, so one side alone
                // does not end the walk.
                seenBelow = seenBelow || vP == EqpWidget::BelowLine;
                seenAbove = seenAbove || vP == EqpWidget::AboveLine;
                if (seenBelow && seenAbove)
                    break;
            }
        } else if (p->getType() == ZoltDef::EqpPassive) {
            break;
        }
    }
    MinX result{r, r};
    int previousBorder = -1;
    if (item->isBorder()) {
        for (int j = index - 1; j >= 0; --j) {
            if (items.at(j)->isBorder()) {
                previousBorder = j;
                break;
            }
        }
    }
    applyBorderLabels(index, result, previousBorder);
    return result;
}

// Returns the smallest x twice: m from the rectangles alone, x with room for border labels. It
// finds the index where the backward walk would end, then takes the largest right edge from there
// on in each class that counts. The item's top must already be set, and items must have been added
// to the state in order.
SynLine::MinX SynLine::findMinX(int index, PlaceState &state)
{
    if (referenceScan)
        return findMinXScan(index);
    const SynEqpItem *item = items.at(index);
    const QRect &ir = item->getRect();
    const bool active = item->getType() == ZoltDef::EqpActive;
    const int vI = verticalPosOf(item);
    auto counted = [&](const PlaceState::Class &c) {
        // All members of a class share top, bottom and border flag, so one test answers for the
        // whole class. The condition must stay the same as the skip test in findMinXScan, or the
        // two searches differ.
        return item->isBorder() || c.border || !(c.top > ir.bottom() || c.bottom < ir.top());
    };
    // Where the backward scan would stop: the nearest item that ends it.
    int stop = -1;
    if (!active) {
        for (const PlaceState::Class &c : state.classes) {
            if (c.kind == KindPassive && counted(c))
                stop = std::max(stop, c.lastIndex);
        }
    } else if (vI != EqpWidget::OnLine) {
        for (const PlaceState::Class &c : state.classes) {
            if (c.kind == KindActive && c.verticalPos == vI && counted(c))
                stop = std::max(stop, c.lastIndex);
        }
    } else {
        int onLine = -1, below = -1, above = -1;
        for (const PlaceState::Class &c : state.classes) {
            if (c.kind != KindActive || !counted(c))
                continue;
            if (c.verticalPos == EqpWidget::OnLine)
                onLine = std::max(onLine, c.lastIndex);
            else if (c.verticalPos == EqpWidget::BelowLine)
                below = std::max(below, c.lastIndex);
            else
                above = std::max(above, c.lastIndex);
        }
        // Both sides met: the scan stops at the farther of the two nearest ones.
        const int pair = below >= 0 && above >= 0 ? std::min(below, above) : -1;
        // The first of the two conditions met on the way back wins, hence the larger index. With
        // the nearest below at 7, above at 4 and on the line at 2, the pair gives 4 and the stop
        // is 4. With one on the line at 6 the stop is 6.
        stop = std::max(onLine, pair);
    }
    // With nothing to stop at, the whole line from index 0 counts, as in the plain walk.
    const int from = std::max(stop, 0);
    int r = 0;
    for (const PlaceState::Class &c : state.classes) {
        if (counted(c))
            r = std::max(r, c.maxFrom(from));
    }
    MinX result{r, r};
    applyBorderLabels(index, result, item->isBorder() ? state.lastBorder : -1);
    return result;
}

// Raises only result.x, so that the caller can still tell the minimum with labels from the one
// without. It stores the label sizes in the item as distances from the anchor, and placeActive
// turns them into positions once the anchor is known.
void SynLine::applyBorderLabels(int index, MinX &result, int previousBorder)
{
    SynEqpItem *item = items.at(index);
    if (!item->isBorder())
        return;
    int r = result.m;
    const QSize nameSize = geometry.textSize(item->displayName());
    // The border's name is centred on its line: half of it on each side.
    const int halfName = nameSize.width() / 2 + labelPaddingX;
    const SynEqpItem *previous = previousBorder >= 0 ? items.at(previousBorder) : nullptr;
    const SynEqpItem *pcoBefore = item->getPcoBefore();
    const SynEqpItem *pcoAfter = item->getPcoAfter();
    if (!pcoBefore && !pcoAfter) {
        const QSize before = geometry.textSize(item->labelBefore(reverse));
        item->setLabelLeft(std::max(before.width() + labelPaddingX, halfName));
        item->setLabelHeight(std::max(before.height(), nameSize.height()));
        // The previous border's right label is already a position, while this item's left label is
        // still a width. With 200 and 40 the anchor must be at 240 or more, so that the two labels
        // do not overlap.
        if (previous)
            r = std::max(r, previous->getLabelRight() + item->getLabelLeft());
        const QSize after = geometry.textSize(item->labelAfter(reverse));
        item->setLabelRight(std::max(after.width() + labelPaddingX, halfName));
        item->setLabelHeight(std::max(item->getLabelHeight(), after.height()));
    } else {
        if (pcoBefore) {
            item->setLabelLeft(std::max(pcoBefore->getWidget()->getWidth(), halfName));
            item->setLabelHeight(std::max(nameSize.height(), pcoBefore->getWidget()->getHeight()));
            if (previous)
                r = std::max(r, previous->getLabelRight() + item->getLabelLeft());
        }
        if (pcoAfter) {
            item->setLabelRight(std::max(pcoAfter->getWidget()->getWidth(), halfName));
            item->setLabelHeight(std::max(item->getLabelHeight(), pcoAfter->getWidget()->getHeight()));
        }
    }
    result.x = r;
}

void SynLine::placeActive(int index, PlaceState &state)
{
    SynEqpItem *item = items.at(index);
    QRect &rect = item->getRect();
    const EqpWidget *widget = item->getWidget();
    // An item is made at x = its widget's connLineX (0 without widget): the
    // distance from its left edge to its anchor.
    const int anchorOffset = rect.left();
    int top = item->getGroup() < 0   ? geometry.commonActiveOffset
              : item->getGroup() > 0 ? -geometry.commonActiveOffset
                                     : 0;
    // Puts the connection point, not the top edge, on the common row. With a common offset of 20,
    // a positive group and connLineY = 12, the top is -20 - 12 = -32.
    if (widget)
        top -= widget->getConnLineY();
    rect.moveTop(top);
    const MinX minX = findMinX(index, state);
    int withLabels = minX.x;
    int withoutLabels = minX.m;
    const int lastX = state.lastX;
    // Correcting both minima to the same value leaves no label room to tell apart, so the step
    // below decides by the rectangle. With lastX = 100, offset 8 and spacing 5, a device further
    // along gets 97 and ends with its anchor at 97 + 8 = 105. One at the same start gets 92 and
    // ends with its anchor at 100.
    if (partOf(item) != state.prevPart && withLabels < lastX - anchorOffset)
        withLabels = withoutLabels = lastX + geometry.minSpacing - anchorOffset;
    else if (startOf(item) == state.prevPos && withLabels < lastX - anchorOffset)
        withLabels = withoutLabels = lastX - anchorOffset;
    else if (furtherAlong(item, state.prevPos) && withLabels <= lastX - anchorOffset)
        withLabels = withoutLabels = lastX + geometry.minSpacing - anchorOffset;
    // The anchor goes to the label room's minimum, unless the item itself
    // would then reach left of its own minimum.
    int anchorX = withLabels;
    // With offset 8 and both minima at 50, the left edge would be 42, so the anchor moves to 58
    // and the edge to 50. If the labels need 70, the edge is at 62 and the anchor stays at 70.
    if (withLabels - anchorOffset < withoutLabels)
        anchorX = anchorOffset + withoutLabels;
    rect.moveLeft(anchorX - anchorOffset);
    if (item->isBorder()) {
        // From here on the label values are positions on the line. The next border and
        // addLabelExtents read them as such.
        item->setLabelLeft(anchorX - item->getLabelLeft());
        item->setLabelRight(anchorX + item->getLabelRight());
    }
    state.prevPos = startOf(item);
    state.lastX = item->getGroup() != 0 ? rect.left() : anchorX;
    if (SynEqpItem *pco = item->getPcoBefore()) {
        const EqpWidget *pcoWidget = pco->getWidget();
        pco->getRect().moveTo(anchorX - pcoWidget->getInWidgetOffsetX() - pco->getRect().width(),
                              rect.top() - pcoWidget->getInWidgetOffsetY());
    }
    if (SynEqpItem *pco = item->getPcoAfter()) {
        const EqpWidget *pcoWidget = pco->getWidget();
        pco->getRect().moveTo(anchorX - pcoWidget->getInWidgetOffsetX(),
                              rect.top() - pcoWidget->getInWidgetOffsetY());
    }
}

// Stretches passive elements to the devices that lie within their length. It looks ahead from each
// element until the line part changes, another passive element comes, or a device lies outside its
// start and end.
void SynLine::extendPassives()
{
    for (int i = 0; i < items.size(); ++i) {
        SynEqpItem *passive = items.at(i);
        if (passive->getType() != ZoltDef::EqpPassive)
            continue;
        QRect &pr = passive->getRect();
        const BeamLinePart *part = partOf(passive);
        const float start = passive->getEqp()->getStart();
        const float end = start + passive->getEqp()->getLength();
        int right = pr.right();
        bool extended = false;
        for (int j = i + 1; j < items.size(); ++j) {
            const SynEqpItem *item = items.at(j);
            if (partOf(item) != part || item->getType() == ZoltDef::EqpPassive)
                break;
            if (item->getType() != ZoltDef::EqpActive)
                continue;
            const float at = startOf(item);
            if (!(at >= start && at <= end))
                break;
            const int a = item->anchor();
            if (passive->isLinkedToActive()) {
                if (a > right) {
                    right = a;
                    extended = true;
                }
            } else {
                // The first device inside an element that is not yet linked fixes its right end,
                // even if that shortens it, and may pull its left edge to a quarter of the
                // device's width before the anchor. Setting the link makes later devices only
                // lengthen it.
                const int left = a - item->getRect().width() / 4;
                if (left < pr.left())
                    pr.moveLeft(left);
                passive->setLinkedToActive(true);
                right = a;
                extended = true;
            }
        }
        if (extended)
            pr.setWidth(right - pr.left() + 2);
    }
}

void SynLine::addItemExtent(const SynEqpItem *item)
{
    const QRect &r = item->getRect();
    const int a = item->anchor();
    ascent = std::max(ascent, -r.top());
    descent = std::max(descent, r.bottom());
    // The anchor is counted beside the rectangle, because a widget's connection point may lie
    // outside its own width and the pipe has to reach it.
    startXBeamLine = std::min({startXBeamLine, r.left(), a});
    endXBeamLine = std::max({endXBeamLine, r.right(), a});
}

// Stacks the interlock devices of each master above or below it. The masters must already be
// placed, as the new rectangles are derived from theirs and are not moved here. The item list
// itself stays unchanged until the loop ends, so the index i and the indexes stored by name refer
// to the same list.
void SynLine::addInterlockItems()
{
    // Inserting before each master while walking backwards would move the
    // tail of the list once per master: the new list is built in one pass
    // from the end instead, each master followed by its devices, then turned.
    QList<SynEqpItem *> reversed;
    reversed.reserve(items.size());
    QHash<QString, int> firstIndexOfName; // built on first need
    bool namesIndexed = false;
    const bool alternative = geometry.alternativeWidget;
    for (int i = items.size() - 1; i >= 0; --i) {
        SynEqpItem *master = items.at(i);
        reversed.append(master);
        if (!master->getWidget() || !master->getEqp() || master->getEqp()->getItlList().isEmpty())
            continue;
        const QRect &mr = master->getRect();
        const EqpWidget::VerticalPosition v = master->getWidget()->getVerticalPos();
        int ty = v == EqpWidget::BelowLine ? mr.bottom() + 1 : mr.top() - 1;
        const int cx = mr.center().x();
        bool first = true;
        SynEqpItem *created = nullptr;
        for (Eqp *eqp : master->getEqp()->getItlList()) {
            if (!eqp->isSourceActive(master->getEqp()->getName()))
                continue;
            EqpWidget *w = eqp->getWidget(v, alternative);
            if (!w)
                continue;
            // The first device above needs its own height taken off, since ty is a top edge. With
            // the master's top at -40 and a height of 10, ty goes from -41 to -51. The device
            // covers -51 to -42 and leaves one pixel free.
            if (v == EqpWidget::AboveLine && first)
                ty -= w->getHeight();
            first = false;
            SynEqpItem *item = new SynEqpItem(ZoltDef::EqpActive, &pipeColor, cx - w->getWidth() / 2, ty,
                                              w->getWidth(), w->getHeight());
            item->setEqp(eqp);
            item->setWidget(w);
            ty = v == EqpWidget::AboveLine ? ty - w->getHeight() - 1 : ty + w->getHeight() + 1;
            SynEqpItem::Direction direction;
            if (eqp->getTarget().isEmpty()) {
                direction =
                    mr.top() < item->getRect().top() ? SynEqpItem::DirectionDown : SynEqpItem::DirectionUp;
            } else {
                if (!namesIndexed) {
                    for (int j = 0; j < items.size(); ++j) {
                        const Eqp *e = items.at(j)->getEqp();
                        // Only the first index of a name is kept, as the same device can occur
                        // twice on a circular line.
                        if (e && !firstIndexOfName.contains(e->getName()))
                            firstIndexOfName.insert(e->getName(), j);
                    }
                    namesIndexed = true;
                }
                // Scanning from the first item: the target before the master
                // gives left, the master first gives right. Items before the
                // master are not changed by the insertions behind it.
                const int targetAt = firstIndexOfName.value(eqp->getTarget(), INT_MAX);
                direction = targetAt < i ? SynEqpItem::DirectionLeft : SynEqpItem::DirectionRight;
            }
            item->setDirection(direction);
            reversed.append(item); // turned below: a later device ends up before an earlier one
            created = item;
        }
        if (created)
            addItemExtent(created);
    }
    if (reversed.size() != items.size()) {
        items.clear();
        items.reserve(reversed.size());
        for (int i = reversed.size() - 1; i >= 0; --i)
            items.append(reversed.at(i));
        itemsChanged();
    }
    updateBounds();
}

// Makes room for the label rows and widens the line to the border labels. It needs the label
// positions set by placeActive, and each further call would add another pair of rows.
void SynLine::addLabelExtents()
{
    // The new values are collected beside the old ones so that all borders share one row. With
    // ascent 50, padding 2 and label heights 10 and 14 the result is 66. Raising ascent inside the
    // loop would give 78.
    int newAscent = ascent, newDescent = descent, left = startXBeamLine, right = endXBeamLine;
    for (const SynEqpItem *item : qAsConst(items)) {
        if (!item->isBorder())
            continue;
        // A row of labels above the items and one (the border's name) below.
        newAscent = std::max(newAscent, ascent + labelPaddingY + item->getLabelHeight());
        newDescent = std::max(newDescent, descent + labelPaddingY + item->getLabelHeight());
        left = std::min(left, item->getLabelLeft());
        right = std::max(right, item->getLabelRight());
        left = std::min(left, item->anchor() - geometry.textSize(item->getEqp()->getName()).width() / 2 -
                                  labelPaddingX);
    }
    ascent = newAscent;
    descent = newDescent;
    // The tags move by the same distance as the ends of the pipe. Both differences must be taken
    // before the pipe ends are overwritten.
    startX += left - startXBeamLine;
    endX += right - endXBeamLine;
    startXBeamLine = left;
    endXBeamLine = right;
    // Sector devices stand in the label row, at the top of the line.
    for (SynEqpItem *item : qAsConst(items)) {
        if (item->getType() == ZoltDef::EqpSectorPco && item->getWidget())
            item->getRect().setTop(labelPaddingY - item->getWidget()->getInWidgetOffsetY() - ascent);
    }
}
