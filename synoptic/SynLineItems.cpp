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
#include "SynLine.h"

#include "BeamLine.h"
#include "BeamLineEqpIterator.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"
#include "EqpWidget.h"
#include "Sector.h"
#include "SynEqpItem.h"
#include "Synoptic.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace
{
bool referenceScan = false;

// The vertical position of an item's widget; OnLine without widget.
int verticalPosOf(const SynEqpItem *item)
{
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

enum ItemKind { KindPassive, KindMarker, KindActive };
} // namespace

// What placeItems carries from one item to the next.
struct SynLine::PlaceState {
    float prevPos = -1000.0f;
    int lastX = 0;
    const BeamLinePart *prevPart = nullptr;
    int lastBorder = -1;
    // Placed items of one kind, geometry and border flag.
    struct Class {
        int kind;
        int top;
        int bottom;
        bool border;
        int verticalPos;
        int lastIndex;
        // (index, right edge + minSpacing), values strictly decreasing: the
        // first entry at or after an index holds the largest value from there on.
        std::vector<std::pair<int, int>> maxStack;

        int maxFrom(int from) const
        {
            auto it =
                std::lower_bound(maxStack.begin(), maxStack.end(), from,
                                 [](const std::pair<int, int> &e, int index) { return e.first < index; });
            return it == maxStack.end() ? INT_MIN : it->second;
        }
    };
    std::vector<Class> classes;

    void add(const SynEqpItem *item, int index, int minSpacing)
    {
        const int kind = item->getType() == ZoltDef::EqpPassive  ? KindPassive
                         : item->getType() == ZoltDef::EqpActive ? KindActive
                                                                 : KindMarker;
        const QRect &r = item->getRect();
        const int vpos = verticalPosOf(item);
        Class *c = nullptr;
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
        while (!c->maxStack.empty() && c->maxStack.back().second <= value)
            c->maxStack.pop_back();
        c->maxStack.emplace_back(index, value);
    }
};

void SynLine::setReferenceScan(bool flag)
{
    referenceScan = flag;
}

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
    startX = startXBeamLine = endX = endXBeamLine = 0;
    y = ascent = descent = 0;
    reverse = horReady = vertReady = false;
    bounds = QRect();
}

int SynLine::buildItems(const QSet<QString> &typeNames, QSet<QString> &allTypeNames, bool noPassive)
{
    clearItems();
    BeamLineEqpIterator iter = mainPart ? BeamLineEqpIterator(beamLine, mainPart)
                                        : BeamLineEqpIterator(beamLine, firstSector, lastSector);
    auto takeActive = [&](Eqp *eqp) {
        if (eqp->isSkipOnSynoptic())
            return;
        allTypeNames.insert(eqp->getNature());
        if (typeNames.contains(eqp->getNature()) || eqp->isSectorBorder())
            createItem(eqp, ZoltDef::EqpActive);
    };
    for (Eqp *eqp = iter.first(); eqp; eqp = iter.next()) {
        switch (eqp->getType()) {
        case ZoltDef::EqpPassive:
            if (!noPassive)
                createItem(eqp, ZoltDef::EqpPassive);
            break;
        case ZoltDef::EqpLineStart:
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

SynEqpItem *SynLine::createItem(Eqp *eqp, ZoltDef::EqpType type)
{
    SynEqpItem *item = nullptr;
    EqpWidget *widget = nullptr;
    switch (type) {
    case ZoltDef::EqpPassive: {
        const double visible = DataPool::getInstance().getMinPassiveEqpVisibleWidth();
        const double ratio = visible > 0 ? eqp->getLength() / visible : 0.0;
        // Bounded so that a tiny visible width cannot overflow the pixel size.
        const int n = ratio >= 1 ? static_cast<int>(std::min(ratio, 1.0e6)) : 0;
        if (n == 0)
            return nullptr;
        item = new SynEqpItem(type, &pipeColor, 0, 0, std::max(n, owner->getMinPassiveWidth()),
                              owner->getPassiveElementHeight());
        break;
    }
    case ZoltDef::EqpOtherLineStart:
    case ZoltDef::EqpOtherLineEnd:
        item = new SynEqpItem(type, &pipeColor, 0, 0, 0, 0);
        break;
    case ZoltDef::EqpActive:
        widget = eqp->getWidget(false, owner->isAlternativeWidget());
        if (widget) {
            item = new SynEqpItem(type, &pipeColor, widget->getConnLineX(),
                                  widget->getConnLineY() - widget->getHeight(), widget->getWidth(),
                                  widget->getHeight());
        } else if (eqp->isSectorBorder()) {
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

SynEqpItem *SynLine::createSectorPcoItem(Sector *sector, bool before)
{
    if (!sector)
        return nullptr;
    Eqp *device = sector->getEqp();
    if (!device)
        return nullptr;
    EqpWidget *widget = device->getWidget(false, owner->isAlternativeWidget());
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
    if (before)
        items.prepend(item);
    else
        items.append(item);
    itemsChanged();
    return item;
}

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
            if (partOf(q) != part || startOf(q) != start)
                break;
            if (q->getWidget()->getVerticalPos() != vpos)
                continue;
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
    const bool backwards = reverse || (part && part->isReverse());
    return backwards ? startOf(item) < prevPos : startOf(item) > prevPos;
}

void SynLine::placeItems()
{
    PlaceState state;
    const int minSpacing = owner->getMinSpacing();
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
            r.moveTop(-(r.height() / 2));
            int x = std::max(findMinX(i, true, state).x, state.lastX);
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
            continue; // sector device items follow their border
        }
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
                if (startOf(item) >= pe->getStart() + pe->getLength())
                    passive->setLinkedToActive(true);
            }
        }
        addItemExtent(item);
        state.add(item, i, minSpacing);
        if (item->isBorder())
            state.lastBorder = i;
    }
    const int margin = owner->getMarginLineText();
    startX = startTagSize.width() > 0 ? startXBeamLine - margin - startTagSize.width() : startXBeamLine;
    endX = endTagSize.width() > 0 ? endXBeamLine + endTagSize.width() + margin : endXBeamLine;
    dumpToFile(QStringLiteral("BeforeExtent"));
    extendPassives();
    dumpToFile(QStringLiteral("AfterExtent"));
}

SynLine::MinX SynLine::findMinXScan(int index, bool includePassive)
{
    const SynEqpItem *item = items.at(index);
    const bool active = item->getType() == ZoltDef::EqpActive;
    const int vI = verticalPosOf(item);
    const int minSpacing = owner->getMinSpacing();
    bool seenBelow = false, seenAbove = false;
    int r = 0;
    for (int j = index - 1; j >= 0; --j) {
        const SynEqpItem *p = items.at(j);
        if ((p->getType() == ZoltDef::EqpPassive && !includePassive) || p->getType() == ZoltDef::EqpSectorPco)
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

SynLine::MinX SynLine::findMinX(int index, bool includePassive, PlaceState &state)
{
    if (referenceScan)
        return findMinXScan(index, includePassive);
    const SynEqpItem *item = items.at(index);
    const QRect &ir = item->getRect();
    const bool active = item->getType() == ZoltDef::EqpActive;
    const int vI = verticalPosOf(item);
    auto counted = [&](const PlaceState::Class &c) {
        if (c.kind == KindPassive && !includePassive)
            return false;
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
        stop = std::max(onLine, pair);
    }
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

void SynLine::applyBorderLabels(int index, MinX &result, int previousBorder)
{
    SynEqpItem *item = items.at(index);
    if (!item->isBorder())
        return;
    int r = result.m;
    const QSize nameSize = textSize(item->displayName());
    const int h = nameSize.width() / 2 + 3;
    const SynEqpItem *previous = previousBorder >= 0 ? items.at(previousBorder) : nullptr;
    const SynEqpItem *pcoBefore = item->getPcoBefore();
    const SynEqpItem *pcoAfter = item->getPcoAfter();
    if (!pcoBefore && !pcoAfter) {
        const QSize before = textSize(item->labelBefore(reverse));
        item->setLabelLeft(std::max(before.width() + 3, h));
        item->setLabelHeight(std::max(before.height(), nameSize.height()));
        if (previous)
            r = std::max(r, previous->getLabelRight() + item->getLabelLeft());
        const QSize after = textSize(item->labelAfter(reverse));
        item->setLabelRight(std::max(after.width() + 3, h));
        item->setLabelHeight(std::max(item->getLabelHeight(), after.height()));
    } else {
        if (pcoBefore) {
            item->setLabelLeft(std::max(pcoBefore->getWidget()->getWidth(), h));
            item->setLabelHeight(std::max(nameSize.height(), pcoBefore->getWidget()->getHeight()));
            if (previous)
                r = std::max(r, previous->getLabelRight() + item->getLabelLeft());
        }
        if (pcoAfter) {
            item->setLabelRight(std::max(pcoAfter->getWidget()->getWidth(), h));
            item->setLabelHeight(std::max(item->getLabelHeight(), pcoAfter->getWidget()->getHeight()));
        }
    }
    result.x = r;
}

void SynLine::placeActive(int index, PlaceState &state)
{
    SynEqpItem *item = items.at(index);
    QRect &r = item->getRect();
    const EqpWidget *widget = item->getWidget();
    const int o = r.left();
    int offset = item->getGroup() < 0   ? owner->getCommonActiveOffset()
                 : item->getGroup() > 0 ? -owner->getCommonActiveOffset()
                                        : 0;
    if (widget)
        offset -= widget->getConnLineY();
    r.moveTop(offset);
    const MinX minX = findMinX(index, true, state);
    int x = minX.x;
    int m = minX.m;
    const int minSpacing = owner->getMinSpacing();
    if (partOf(item) != state.prevPart && x < state.lastX - o)
        x = m = state.lastX + minSpacing - o;
    else if (startOf(item) == state.prevPos && x < state.lastX - o)
        x = m = state.lastX - o;
    else if (furtherAlong(item, state.prevPos) && x <= state.lastX - o)
        x = m = state.lastX + minSpacing - o;
    int xa = x;
    if (x - o < m)
        xa = o + m;
    r.moveLeft(xa - o);
    if (item->isBorder()) {
        item->setLabelLeft(xa - item->getLabelLeft());
        item->setLabelRight(xa + item->getLabelRight());
    }
    state.prevPos = startOf(item);
    state.lastX = item->getGroup() != 0 ? r.left() : xa;
    if (SynEqpItem *pco = item->getPcoBefore()) {
        const EqpWidget *w = pco->getWidget();
        pco->getRect().moveTo(xa - w->getInWidgetOffsetX() - pco->getRect().width(),
                              r.top() - w->getInWidgetOffsetY());
    }
    if (SynEqpItem *pco = item->getPcoAfter()) {
        const EqpWidget *w = pco->getWidget();
        pco->getRect().moveTo(xa - w->getInWidgetOffsetX(), r.top() - w->getInWidgetOffsetY());
    }
}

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
    startXBeamLine = std::min({startXBeamLine, r.left(), a});
    endXBeamLine = std::max({endXBeamLine, r.right(), a});
}

void SynLine::addInterlockItems()
{
    // Inserting before each master while walking backwards would move the
    // tail of the list once per master: the new list is built in one pass
    // from the end instead, each master followed by its devices, then turned.
    QList<SynEqpItem *> reversed;
    reversed.reserve(items.size());
    QHash<QString, int> firstIndexOfName; // built on first need
    bool namesIndexed = false;
    const bool alternative = owner->isAlternativeWidget();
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
            if (v == EqpWidget::AboveLine && first)
                ty -= w->getHeight();
            first = false;
            SynEqpItem *item = new SynEqpItem(ZoltDef::EqpActive, &pipeColor, cx - w->getWidth() / 2, ty,
                                              w->getWidth(), w->getHeight());
            item->setEqp(eqp);
            item->setWidget(w);
            ty = v == EqpWidget::AboveLine ? ty - w->getHeight() - 1 : ty + w->getHeight() + 1;
            int direction;
            if (eqp->getTarget().isEmpty()) {
                direction = mr.top() < item->getRect().top() ? 2 : 1;
            } else {
                if (!namesIndexed) {
                    for (int j = 0; j < items.size(); ++j) {
                        const Eqp *e = items.at(j)->getEqp();
                        if (e && !firstIndexOfName.contains(e->getName()))
                            firstIndexOfName.insert(e->getName(), j);
                    }
                    namesIndexed = true;
                }
                // Scanning from the first item: the target before the master
                // gives left, the master first gives right. Items before the
                // master are not changed by the insertions behind it.
                const int targetAt = firstIndexOfName.value(eqp->getTarget(), INT_MAX);
                direction = targetAt < i ? 3 : 4;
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

void SynLine::addLabelExtents(bool withLabels)
{
    int a = ascent, d = descent, l = startXBeamLine, r = endXBeamLine;
    for (const SynEqpItem *item : qAsConst(items)) {
        if (!item->isBorder())
            continue;
        a = std::max(a, ascent + 2 + item->getLabelHeight());
        if (withLabels)
            d = std::max(d, descent + 2 + item->getLabelHeight());
        l = std::min(l, item->getLabelLeft());
        r = std::max(r, item->getLabelRight());
        if (withLabels)
            l = std::min(l, item->anchor() - textSize(item->getEqp()->getName()).width() / 2 - 3);
    }
    ascent = a;
    descent = withLabels ? d : d + 2;
    startX += l - startXBeamLine;
    endX += r - endXBeamLine;
    startXBeamLine = l;
    endXBeamLine = r;
    for (SynEqpItem *item : qAsConst(items)) {
        if (item->getType() == ZoltDef::EqpSectorPco && item->getWidget())
            item->getRect().setTop(2 - item->getWidget()->getInWidgetOffsetY() - ascent);
    }
}
