// The arrangement of the lines of a build relative to each other (see
// SynLayout_p.h). The debug messages keep the names the layout steps have
// always printed.
#include "SynLayout_p.h"

#include "BeamLine.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "SynEqpItem_p.h"
#include "SynXmlPainter_p.h"

#include <algorithm>
#include <climits>

namespace
{
// The address in hex, only to tell lines apart in the debug messages.
QString debugId(const void *p)
{
    return QString::number(reinterpret_cast<quintptr>(p), 16);
}
} // namespace

// Keeps a reference to the caller's list, which must therefore outlive this object, but its own
// copy of the geometry. Both indexes are filled once, here: a line or child marker added later
// would not be found by findParent or findLineByName.
SynLayout::SynLayout(const QList<SynLine *> &lines, const SynGeometry &geometry)
    : lines(lines), geometry(geometry)
{
    for (SynLine *line : lines) {
        linesByName[line->getName()].append(line);
        // A line may hold several markers with the same name and type. The set lists it once per
        // key, so findParent does not try the same line twice.
        QSet<QPair<QString, int>> seen;
        for (const SynEqpItem *item : line->getItems()) {
            if ((item->getType() != ZoltDef::EqpOtherLineStart &&
                 item->getType() != ZoltDef::EqpOtherLineEnd) ||
                !item->getEqp())
                continue;
            const QPair<QString, int> key(item->getEqp()->getEname(), item->getType());
            if (!seen.contains(key)) {
                seen.insert(key);
                linesByMarker[key].append(line);
            }
        }
    }
}

// The index narrows the search to lines known to hold such a marker; the line itself then tells
// where the marker stands in its items. The position is written only on success, so a null result
// leaves markerIndex at -1.
SynLine *SynLayout::findParent(const SynLine *except, const QString &lineName, int markerType,
                               int &markerIndex)
{
    markerIndex = -1;
    const auto it = linesByMarker.constFind(qMakePair(lineName, markerType));
    if (it == linesByMarker.constEnd())
        return nullptr;
    for (SynLine *line : it.value()) {
        if (line == except)
            continue;
        const int index = line->findChildMarker(lineName, static_cast<ZoltDef::EqpType>(markerType));
        if (index >= 0) {
            markerIndex = index;
            return line;
        }
    }
    return nullptr;
}

// The line itself is excluded, so a marker a line holds for its own name does not make it its own
// parent.
SynLine *SynLayout::parentOf(const SynLine *line, const Eqp *connEqp, int &markerIndex)
{
    return findParent(line, line->getName(), SynLine::markerTypeOf(connEqp), markerIndex);
}

SynLine *SynLayout::findLineByName(const QString &name, const SynLine *except) const
{
    const auto it = linesByName.constFind(name);
    if (it == linesByName.constEnd())
        return nullptr;
    for (SynLine *line : it.value()) {
        if (line != except)
            return line;
    }
    return nullptr;
}

// Colours travel from parent to child, and a parent may come later in the list, so the passes
// repeat. With the list C, B, A, where C joins B and B joins A, the first pass colours A and
// leaves 2 empty, the second colours B, the third C.
void SynLayout::borrowPipeColor()
{
    int previous = lines.size();
    for (;;) {
        for (int i = 0; i < lines.size(); ++i) {
            SynLine *line = lines.at(i);
            if (!line->getPipeColor().isEmpty())
                continue;
            // The start connection decides; the end one is used only when there is no start.
            Eqp *conn = line->getStartConnEqp() ? line->getStartConnEqp() : line->getEndConnEqp();
            DebugCtl::message(DebugCtl::isSynoptic(),
                              QString("Synoptic::borrowPipeColor(): line %1 pConnEqp %2")
                                  .arg(QString::number(i), conn ? conn->getEname() : QStringLiteral("NULL")));
            if (!conn) {
                line->setPipeColor(SynXmlPainter::colorPipe);
                continue;
            }
            int markerIndex = -1;
            SynLine *parent = parentOf(line, conn, markerIndex);
            DebugCtl::message(DebugCtl::isSynoptic(),
                              QString("Synoptic::borrowPipeColor(): line %1 pParentLine %2 parentEqpIdx %3")
                                  .arg(QString::number(i), parent ? debugId(parent) : QStringLiteral("0"),
                                       QString::number(markerIndex)));
            if (parent && !parent->getPipeColor().isEmpty())
                line->setPipeColor(parent->getPipeColor());
        }
        int empty = 0;
        for (const SynLine *line : lines) {
            if (line->getPipeColor().isEmpty())
                ++empty;
        }
        // A pass that colours nothing ends the loop. Lines that name each other as parents would
        // otherwise keep it running forever; they leave here with an empty colour, which
        // SynLine::choosePipeColor fills.
        if (empty == 0 || empty == previous)
            break;
        previous = empty;
    }
}

// Later steps rely on this: stackLinesWithoutJunction takes each remaining connection as proof of
// a junction with a line of this layout. Only the existence of the parent matters here, so the
// index is ignored.
void SynLayout::dropUnknownConnections()
{
    for (SynLine *line : lines) {
        int index = -1;
        if (Eqp *conn = line->getStartConnEqp()) {
            if (!parentOf(line, conn, index))
                line->setStartConnEqp(nullptr);
        }
        if (Eqp *conn = line->getEndConnEqp()) {
            if (!parentOf(line, conn, index))
                line->setEndConnEqp(nullptr);
        }
    }
}

// The order matters. Rows come first, because the horizontal step stores the parent's row as the
// height of the junction. Overlaps can be judged only when both coordinates are set, and stacking
// needs the lowest edge of the joined lines.
QSize SynLayout::connectLines()
{
    buildVertRelations();
    buildHorRelations();
    checkForOverlap();
    stackLinesWithoutJunction();
    // Without lines the extremes below would keep their INT_MAX and INT_MIN start values and the
    // size would overflow.
    if (lines.isEmpty())
        return QSize(0, 0);
    int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
    for (const SynLine *line : lines) {
        top = std::min(top, line->getY() - line->getAscent());
        bottom = std::max(bottom, line->getY() + line->getDescent());
        left = std::min(left, line->getStartX());
        right = std::max(right, line->getEndX());
    }
    // One shift for the whole drawing keeps the lines' relative places. With a left margin of 10
    // and lines from -40 to 200, dx is 50 and the panel is 2 * 10 + 240 = 260 wide.
    const int dx = geometry.marginLeft - left;
    const int dy = geometry.marginTop - top;
    for (SynLine *line : lines) {
        if (dx != 0) {
            // Every line gets the same shift in this loop, so the reported children must not be
            // moved again.
            SynChildLineList discarded;
            line->moveHorizontally(dx, true, discarded);
        }
        if (dy != 0)
            line->moveVertically(dy, true);
    }
    return QSize(2 * geometry.marginLeft + right - left, 2 * geometry.marginTop + bottom - top);
}

// The relations place only lines that take part in a junction; the others
// would all keep the row of the first line. In list order, each goes below
// everything placed before it, interLineSpace apart. The first of them stays
// where it is only when no line has a junction: it is alone on its row then.
void SynLayout::stackLinesWithoutJunction()
{
    // A line takes part in a junction through a connection of its own (every
    // one left has its parent in the synoptic) or of a line that joins it.
    QSet<const SynLine *> joined;
    for (const SynLine *line : lines) {
        for (const Eqp *conn : {line->getStartConnEqp(), line->getEndConnEqp()}) {
            int markerIndex = -1;
            if (conn) {
                joined.insert(line);
                joined.insert(parentOf(line, conn, markerIndex));
            }
        }
    }
    int bottom = INT_MIN; // of everything placed so far
    for (const SynLine *line : lines) {
        if (joined.contains(line))
            bottom = std::max(bottom, line->getY() + line->getDescent());
    }
    for (SynLine *line : lines) {
        if (joined.contains(line))
            continue;
        // Puts the line's top edge interLineSpace below bottom. With bottom 100, space 20, ascent
        // 15 and the line at row 0, it moves by 135 and its top lies at 120.
        if (bottom != INT_MIN)
            line->moveVertically(bottom + geometry.interLineSpace + line->getAscent() - line->getY(), false);
        bottom = line->getY() + line->getDescent();
    }
}

// One pass in list order. A line is placed against its parent only if the parent is already marked
// ready; a line without a connection keeps its row and serves as a fixed point for others.
void SynLayout::buildVertRelations()
{
    for (int i = 0; i < lines.size(); ++i) {
        SynLine *line = lines.at(i);
        if (line->isVertReady())
            continue;
        Eqp *conn = line->getStartConnEqp() ? line->getStartConnEqp() : line->getEndConnEqp();
        DebugCtl::message(DebugCtl::isSynoptic(),
                          QString("Synoptic::buildVertRelations(): line %1 pConnEqp %2")
                              .arg(QString::number(i), conn ? conn->getEname() : QStringLiteral("NULL")));
        if (conn) {
            int markerIndex = -1;
            SynLine *parent = parentOf(line, conn, markerIndex);
            DebugCtl::message(
                DebugCtl::isSynoptic(),
                QString("Synoptic::buildVertRelations(): line %1 pParentLine %2 parentEqpIdx %3")
                    .arg(QString::number(i), parent ? debugId(parent) : QStringLiteral("0"),
                         QString::number(markerIndex)));
            if (parent && parent->isVertReady()) {
                const BeamLine *beamLine = line->getBeamLine();
                // The connection type belongs to an end of the beam line, not of the drawing. On a
                // reversed line the drawn start is the beam line's end, so the two types are read
                // the other way round.
                ZoltDef::ConnType type;
                if (!line->isReverse())
                    type = line->getStartConnEqp() ? beamLine->getStartType() : beamLine->getEndType();
                else
                    type = line->getStartConnEqp() ? beamLine->getEndType() : beamLine->getStartType();
                // Left connections go above the parent, right ones below, other types stay. With
                // parent row 0 and ascent 30, line descent 20 and space 10, a left line gets -60:
                // its lower edge is at -40, 10 above the parent's top. The line's own row is not
                // subtracted, so dy is the target row only for a line still at row 0.
                int dy = 0;
                if (type == ZoltDef::ConnLeftInput || type == ZoltDef::ConnLeftOutput)
                    dy = parent->getY() - parent->getAscent() - line->getDescent() - geometry.interLineSpace;
                else if (type == ZoltDef::ConnRightInput || type == ZoltDef::ConnRightOutput)
                    dy = parent->getY() + parent->getDescent() + line->getAscent() + geometry.interLineSpace;
                line->moveVertically(dy, false);
            }
        }
        line->setVertReady(true);
    }
}

// A line can be placed only after its parents, which may come later in the list, so passes repeat
// until all are ready or a pass makes no progress. The second condition ends the loop for lines
// that wait for each other.
void SynLayout::buildHorRelations()
{
    int previous = lines.size();
    for (;;) {
        for (SynLine *line : lines) {
            if (line->isHorReady())
                continue;
            if (const Eqp *conn = line->getStartConnEqp()) {
                int k = -1;
                SynLine *parent = parentOf(line, conn, k);
                if (parent && !parent->isHorReady())
                    continue; // a later pass
                if (parent) {
                    const int marker = parent->markerX(k);
                    line->setStartConn(marker, parent->getY());
                    // The start goes junctionGap to the right of the marker. If the line has to
                    // wait for its end parent, the next pass computes this again and gets 0 unless
                    // the marker has moved.
                    const int distance = marker + junctionGap - line->getStartX();
                    SynChildLineList children;
                    // The connection point was just set to the marker and must stay there, hence
                    // false. Lines already joined to this one follow by the same distance.
                    line->moveHorizontally(distance, false, children);
                    QSet<const SynLine *> moved{line};
                    moveChildren(line, distance, children, moved);
                }
            }
            bool ready = true;
            if (const Eqp *conn = line->getEndConnEqp()) {
                int k = -1;
                if (SynLine *parent = parentOf(line, conn, k))
                    ready = connectToParent(line, parent, k);
            }
            line->setHorReady(ready);
        }
        int notReady = 0;
        for (const SynLine *line : lines) {
            if (!line->isHorReady())
                ++notReady;
        }
        if (notReady == 0 || notReady == previous)
            break;
        previous = notReady;
    }
}

// Returns before changing anything while the parent is not ready, so the caller can simply try
// again in a later pass.
bool SynLayout::connectToParent(SynLine *line, SynLine *parent, int markerIndex)
{
    if (!parent->isHorReady())
        return false;
    const int marker = parent->markerX(markerIndex);
    line->setEndConn(marker, parent->getY());
    const int target = marker - junctionGap;
    SynChildLineList children;
    QSet<const SynLine *> moved{line};
    if (line->getStartConnEqp()) {
        // Fixed at its start: the line is stretched to the junction, or the
        // parent's items after the junction make room for it.
        if (target > line->getEndX()) {
            line->stretchEndTo(target);
        } else {
            // With the marker at 200 the target is 190; a line ending at 230 has an excess of 40.
            // The end connection then moves to 240, again junctionGap beyond the line's end.
            const int excess = line->getEndX() - target;
            parent->shiftItemsFrom(markerIndex, excess, children);
            // The line is usually among the parent's children reported by the shift. Both are
            // marked as moved, so that only the other children follow.
            moved.insert(parent);
            moveChildren(line, excess, children, moved);
            line->setEndConn(line->getEndConnX() + excess, line->getEndConnY());
        }
        return true;
    }
    // Nothing holds the start, so the whole line slides until its end is at the target, to the
    // left or to the right.
    const int distance = target - line->getEndX();
    line->moveHorizontally(distance, false, children);
    moveChildren(line, distance, children, moved);
    return true;
}

// Carries the lines joined to a moved line along, depth first. Their connection points move too,
// since the markers they point at have moved by the same distance.
void SynLayout::moveChildren(SynLine *line, int distance, const SynChildLineList &children,
                             QSet<const SynLine *> &moved)
{
    for (const SynChildLine &child : children) {
        SynLine *childLine = findLineByName(child.lineName, line);
        // Each line moves once per move, so that connections that do not form
        // a tree (two lines naming each other) cannot recurse without end.
        if (!childLine || moved.contains(childLine))
            continue;
        moved.insert(childLine);
        SynChildLineList grandChildren;
        childLine->moveHorizontally(distance, true, grandChildren);
        moveChildren(childLine, distance, grandChildren, moved);
    }
}

// The origin is only opened up at the junction: items after it shift, those before it stay. Lines
// reached through it move as a whole and ignore index, which is why the recursion passes 0.
void SynLayout::moveLineAndChildren(SynLine *line, SynLine *origin, int index, int distance,
                                    QSet<const SynLine *> &moved)
{
    SynChildLineList children;
    moved.insert(line);
    if (line == origin) {
        // shiftItemsFrom leaves the item at its index in place and moves those after it, so
        // starting one earlier takes the marker along.
        if (index > 1)
            line->shiftItemsFrom(index - 1, distance, children);
        else
            line->shiftItemsFrom(index, distance, children);
    } else {
        line->moveHorizontally(distance, true, children);
    }
    for (const SynChildLine &child : qAsConst(children)) {
        SynLine *childLine = findLineByName(child.lineName, origin);
        if (!childLine || moved.contains(childLine))
            continue;
        DebugCtl::message(DebugCtl::isSynoptic(),
                          QString("Synoptic::moveLineAndChildren(%1): move child %2 distance %3")
                              .arg(line->getName(), childLine->getName(), QString::number(distance)));
        moveLineAndChildren(childLine, origin, 0, distance, moved);
    }
}

// Each line with a start connection is compared with the others in list order, and the first
// overlap found is the one handled. Later lines are checked against the positions that result.
void SynLayout::checkForOverlap()
{
    for (SynLine *line : lines) {
        if (!line->getStartConnEqp())
            continue;
        for (SynLine *other : lines) {
            if (other == line || !line->overlaps(other))
                continue;
            Eqp *otherStart = other->getStartConnEqp();
            DebugCtl::message(
                DebugCtl::isSynoptic(),
                QString("Synoptic::checkForOverlap(%1): check other line %2, startEqp in other line %3")
                    .arg(line->getName(), other->getName(),
                         otherStart ? otherStart->getEname() : QStringLiteral("NULL")));
            SynLine *toMove;
            SynLine *toStay;
            ZoltDef::EqpType moveType;
            // The line whose connection lies further right is the one to move, so the shift goes
            // away from the line that stays. If other has no start, its end connection is compared
            // instead; overlaps has made sure it has one of the two.
            if (otherStart) {
                if (line->getStartConnX() < other->getStartConnX()) {
                    toMove = other;
                    toStay = line;
                } else {
                    toMove = line;
                    toStay = other;
                }
                moveType = ZoltDef::EqpOtherLineStart;
            } else {
                if (line->getStartConnX() < other->getEndConnX()) {
                    toMove = other;
                    toStay = line;
                    moveType = ZoltDef::EqpOtherLineEnd;
                } else {
                    toMove = line;
                    toStay = other;
                    moveType = ZoltDef::EqpOtherLineStart;
                }
            }
            if (toMove->isReverse()) {
                DebugCtl::message(
                    DebugCtl::isSynoptic(),
                    QString("Synoptic::checkForOverlap(%1): line to move is reverse").arg(line->getName()));
                // checkReverse may hand a connection to the other drawn end, but the marker on the
                // parent keeps the type of the equipment.
                moveType = moveType == ZoltDef::EqpOtherLineStart ? ZoltDef::EqpOtherLineEnd
                                                                  : ZoltDef::EqpOtherLineStart;
            }
            DebugCtl::message(
                DebugCtl::isSynoptic(),
                QString("Synoptic::checkForOverlap(%1): toMove %2 toStay %3 moveType %4")
                    .arg(line->getName(), toMove->getName(), toStay->getName(), QString::number(moveType)));
            // With the staying line ending at 300 and the other starting at 260, the distance is
            // 50, so the moved line starts at 310.
            const int distance = toStay->getEndX() - toMove->getStartX() + junctionGap;
            int k = -1;
            // The parent is shifted from the marker on, and the overlapping line follows as its
            // child, so the junction is not torn apart. Without a parent nothing moves.
            if (SynLine *parent = findParent(nullptr, toMove->getName(), moveType, k)) {
                DebugCtl::message(
                    DebugCtl::isSynoptic(),
                    QString("Synoptic::checkForOverlap(%1): move parent %2 eqpIdx %3 distance %4")
                        .arg(line->getName(), parent->getName(), QString::number(k),
                             QString::number(distance)));
                QSet<const SynLine *> moved;
                moveLineAndChildren(parent, parent, k, distance, moved);
            }
            break;
        }
    }
}
