// Turn, resize and move of whole lines, propagated along their connections,
// and the drawing-coordinate limits.
#include "BeamLine.h"

#include "BeamLineEqpIterator.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"

#include <QSet>

#include <cmath>
#include <deque>

// One outermost transform and everything it propagates to along connections.
// A line reached along a connection is queued rather than transformed from
// inside its parent's loop, so a long chain of connected lines does not
// deepen the stack; a line is transformed at most once per outermost call,
// even when it is connected to the same parent at both ends.
class TransformQueue
{
public:
    void turn(BeamLine *line, float cx, float cy, float angle) { add({line, Turn, cx, cy, angle}); }
    void resize(BeamLine *line, float cx, float cy, float coef) { add({line, Resize, cx, cy, coef}); }
    void move(BeamLine *line, float dx, float dy) { add({line, Move, dx, dy, 0}); }
    // Transforms the queued lines, and those they reach, in the order they were reached.
    void run();

private:
    enum Kind { Turn, Resize, Move };
    struct Step {
        BeamLine *line;
        Kind kind;
        float x; // centre of a turn or resize, or the shift
        float y;
        float value; // angle or coefficient
    };

    void add(const Step &step)
    {
        if (!touched.contains(step.line)) {
            touched.insert(step.line);
            pending.push_back(step);
        }
    }

    QSet<const BeamLine *> touched;
    std::deque<Step> pending;
};

void TransformQueue::run()
{
    while (!pending.empty()) {
        const Step step = pending.front();
        pending.pop_front();
        // A child line that starts on another one takes its end partner along.
        const bool followEnd = !step.line->isCircle() && !step.line->getStartPart().isEmpty();
        for (BeamLinePart *part : step.line->getParts()) {
            switch (step.kind) {
            case Turn:
                part->turn(*this, step.x, step.y, step.value);
                break;
            case Resize:
                part->resize(*this, step.x, step.y, step.value, followEnd);
                break;
            case Move:
                part->move(*this, step.x, step.y, followEnd);
                break;
            }
        }
    }
}

void BeamLine::findReferencePointForTransformation(float &x, float &y)
{
    if (circle)
        findReferencePointForTransformationCircle(x, y);
    else
        findReferencePointForTransformationStraight(x, y);
}

void BeamLine::findReferencePointForTransformationCircle(float &x, float &y)
{
    x = float((minX + maxX) * 0.5);
    y = float((minY + maxY) * 0.5);
}

void BeamLine::findReferencePointForTransformationStraight(float &x, float &y)
{
    x = y = 0;
    if (!startPart.isEmpty() || endPart.isEmpty()) {
        for (const BeamLinePart *part : qAsConst(parts)) {
            if (!part->isEmpty()) {
                x = part->getEqpAt(0)->getStartX();
                y = part->getEqpAt(0)->getStartY();
                return;
            }
        }
    } else {
        for (int i = parts.count() - 1; i >= 0; i--) {
            if (!parts.at(i)->isEmpty()) {
                x = parts.at(i)->getLastEqp()->getEndX();
                y = parts.at(i)->getLastEqp()->getEndY();
                return;
            }
        }
    }
}

void BeamLine::turn()
{
    if (turnAngle == 0)
        return;
    float x, y;
    findReferencePointForTransformation(x, y);
    turn(x, y, float(turnAngle * M_PI / 180.0));
}

void BeamLine::turn(float cx, float cy, float angle)
{
    TransformQueue queue;
    queue.turn(this, cx, cy, angle);
    queue.run();
}

void BeamLine::resize()
{
    if (resizeCoef == 1.0f)
        return;
    float x, y;
    findReferencePointForTransformation(x, y);
    resize(x, y, resizeCoef);
}

void BeamLine::resize(float cx, float cy, float coef)
{
    TransformQueue queue;
    queue.resize(this, cx, cy, coef);
    queue.run();
}

void BeamLine::move(float dx, float dy)
{
    TransformQueue queue;
    queue.move(this, dx, dy);
    queue.run();
}

void BeamLine::findGeoLimits(bool force)
{
    if (geoLimitsFound && !force)
        return;
    geoLimitsFound = false;
    for (BeamLinePart *part : qAsConst(parts)) {
        if (part->isEmpty())
            continue;
        part->findGeoLimits(force);
        if (!geoLimitsFound) {
            minX = part->getMinX();
            maxX = part->getMaxX();
            minY = part->getMinY();
            maxY = part->getMaxY();
            geoLimitsFound = true;
        } else {
            minX = qMin(minX, part->getMinX());
            maxX = qMax(maxX, part->getMaxX());
            minY = qMin(minY, part->getMinY());
            maxY = qMax(maxY, part->getMaxY());
        }
    }
}

void BeamLinePart::turn(TransformQueue &queue, float cx, float cy, float angle)
{
    const DataPool &pool = DataPool::getInstance();
    for (Eqp *eqp : qAsConst(eqpList)) {
        eqp->transformTurn(cx, cy, angle);
        const ZoltDef::EqpType type = eqp->getType();
        if (type == ZoltDef::EqpOtherLineStart || type == ZoltDef::EqpOtherLineEnd) {
            if (BeamLine *child = pool.findLine(eqp->getEname()))
                queue.turn(child, cx, cy, angle);
        }
    }
}

void BeamLinePart::moveConnectedLines(TransformQueue &queue, const Eqp *eqp, float dx, float dy,
                                      bool followEnd)
{
    const ZoltDef::EqpType type = eqp->getType();
    if (type == ZoltDef::EqpOtherLineStart || type == ZoltDef::EqpOtherLineEnd) {
        // A child line is shifted with its connection point, not transformed.
        if (BeamLine *child = DataPool::getInstance().findLine(eqp->getEname()))
            queue.move(child, dx, dy);
    } else if (type == ZoltDef::EqpLineEnd && followEnd) {
        // The line on which this one ends, holding its EqpOtherLineEnd partner.
        if (BeamLine *other = BeamLineEqpIterator(beamLine, ZoltDef::EqpOtherLineEnd).getBeamLine())
            queue.move(other, dx, dy);
    }
}

void BeamLinePart::resize(TransformQueue &queue, float cx, float cy, float coef, bool followEnd)
{
    for (Eqp *eqp : qAsConst(eqpList)) {
        float nx = eqp->getStartX(), ny = eqp->getStartY();
        eqp->transformResize(cx, cy, coef, nx, ny);
        const float dx = nx - eqp->getStartX(), dy = ny - eqp->getStartY();
        moveConnectedLines(queue, eqp, dx, dy, followEnd);
        eqp->setStartX(nx);
        eqp->setStartY(ny);
        float ex = eqp->getEndX(), ey = eqp->getEndY();
        eqp->transformResize(cx, cy, coef, ex, ey);
        eqp->setEndX(ex);
        eqp->setEndY(ey);
    }
}

void BeamLinePart::move(TransformQueue &queue, float dx, float dy, bool followEnd)
{
    for (Eqp *eqp : qAsConst(eqpList)) {
        eqp->move(dx, dy);
        moveConnectedLines(queue, eqp, dx, dy, followEnd);
    }
}

void BeamLinePart::findGeoLimits(bool force)
{
    if (geoLimitsFound && !force)
        return;
    geoLimitsFound = true;
    if (eqpList.isEmpty()) {
        minX = maxX = minY = maxY = 0;
        return;
    }
    minX = maxX = eqpList.first()->getStartX();
    minY = maxY = eqpList.first()->getStartY();
    for (const Eqp *eqp : qAsConst(eqpList)) {
        minX = qMin(minX, eqp->getStartX());
        maxX = qMax(maxX, eqp->getStartX());
        minY = qMin(minY, eqp->getStartY());
        maxY = qMax(maxY, eqp->getStartY());
    }
}
