// Turn, resize and move of whole lines, propagated along their connections,
// and the drawing-coordinate limits.
#include "BeamLine.h"

#include "BeamLinePart.h"
#include "Eqp.h"

#include <cmath>
#include <functional>

namespace
{
// One outermost transform and everything it propagates to. A line reached
// along a connection is queued rather than transformed from inside its
// parent's loop, so a long chain of connected lines does not deepen the
// stack; every line stays busy until the outermost call ends, so each one is
// transformed at most once per outermost call, even when it is connected to
// the same parent at both ends.
struct TransformSession {
    bool active = false;
    QList<BeamLine *> touched;
    QList<std::function<void()>> pending;
};

TransformSession &session()
{
    static TransformSession instance;
    return instance;
}

// Runs `work` on `line` now (outermost call) or after the current line (propagated call).
void runTransform(BeamLine *line, bool &busy, const std::function<void()> &work)
{
    if (busy)
        return;
    busy = true;
    TransformSession &s = session();
    s.touched.append(line);
    if (s.active) {
        s.pending.append(work);
        return;
    }
    s.active = true;
    work();
    while (!s.pending.isEmpty())
        s.pending.takeFirst()();
    s.active = false;
    for (BeamLine *l : qAsConst(s.touched))
        l->clearTransformBusy();
    s.touched.clear();
}
} // namespace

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
    runTransform(this, transformBusy, [this, cx, cy, angle] {
        for (BeamLinePart *part : qAsConst(parts))
            part->turn(cx, cy, angle);
    });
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
    runTransform(this, transformBusy, [this, cx, cy, coef] {
        const bool followEnd = !circle && !startPart.isEmpty();
        for (BeamLinePart *part : qAsConst(parts))
            part->resize(cx, cy, coef, followEnd);
    });
}

void BeamLine::move(float dx, float dy)
{
    runTransform(this, transformBusy, [this, dx, dy] {
        const bool followEnd = !circle && !startPart.isEmpty();
        for (BeamLinePart *part : qAsConst(parts))
            part->move(dx, dy, followEnd);
    });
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
