/*
 * Gives an equipment item its order along a line, its geometry changes, its label and sector tests
 * and its text dump. The position start orders items along the line, while the start and end
 * points place them in the drawing; the transforms here touch only the points. An end point has
 * meaning only for an item with a length. The dump picks its layout by item type.
 */
#include "Eqp.h"

#include "BeamLinePart.h"
#include "MainPart.h"
#include "Sector.h"
#include "ZoltUtils.h"

#include <QTextStream>

#include <cmath>

// The label getters return references, so their empty fallback has to be an object that outlives
// the call.
const QString Eqp::emptyString;

Eqp::Eqp(const QString &ename, float position, float length, float startX, float startY, float endX,
         float endY)
    : type(ZoltDef::EqpPassive), ename(ename), surveyPos(position), start(position), length(length),
      startX(startX), startY(startY), endX(endX), endY(endY)
{
}

Eqp::Eqp(ZoltDef::EqpType type, const QString &ename, float position, ZoltDef::VacuumType vacType)
    : type(type), ename(ename), surveyPos(position), start(position), vacType(vacType)
{
}

// Assigning a default item resets every field, so a reused item can't carry sources, sectors or
// labels over from the previous device.
void Eqp::clear()
{
    *this = Eqp();
}

void Eqp::setFunctionalName(const QString &value)
{
    functionalName = value;
    funcType = FunctionalType::findPassiveType(value);
}

const QString &Eqp::getLabelBefore() const
{
    if (!labelBefore.isEmpty())
        return labelBefore;
    return sectorBefore ? sectorBefore->getName() : emptyString;
}

const QString &Eqp::getLabelAfter() const
{
    if (!labelAfter.isEmpty())
        return labelAfter;
    return sectorAfter ? sectorAfter->getName() : emptyString;
}

bool Eqp::isInMainPart(const MainPart *part) const
{
    // An item without a main part, as survey items are built, matches whatever part is asked for;
    // so does a null query.
    if (!mainPart || !part || mainPart == part)
        return true;
    return (sectorBefore && sectorBefore->isInMainPart(part)) ||
           (sectorAfter && sectorAfter->isInMainPart(part));
}

bool Eqp::isBeamVacType() const
{
    switch (vacType) {
    case ZoltDef::VacBeam:
    case ZoltDef::VacBlueBeam:
    case ZoltDef::VacRedBeam:
    case ZoltDef::VacCrossBeam:
    case ZoltDef::VacBeamC:
        return true;
    default:
        return false;
    }
}

bool Eqp::isIsolVacType() const
{
    return vacType == ZoltDef::VacWev || vacType == ZoltDef::VacCryo;
}

float Eqp::getDistance(const Eqp *other) const
{
    const float dx = other->startX - startX;
    const float dy = other->startY - startY;
    return std::sqrt(dx * dx + dy * dy);
}

float Eqp::getMinDistanceToPoint(float x, float y) const
{
    float dx = x - startX, dy = y - startY;
    float result = dx * dx + dy * dy;
    // Only the two ends count, not the stretch between them. For an item from (0, 0) to (10, 0),
    // the point (9, 0) gives min(81, 1) = 1, and (5, 0) gives 25 although it lies on the item.
    if (length > 0) {
        dx = x - endX;
        dy = y - endY;
        result = qMin(result, dx * dx + dy * dy);
    }
    return result;
}

// Position decides first; the later tests only break exact ties between two items of the same
// type.
int Eqp::compareForward(const Eqp *other) const
{
    if (start < other->start)
        return -1;
    if (start > other->start)
        return 1;
    if (type == ZoltDef::EqpPassive && other->type == ZoltDef::EqpPassive) {
        if (length < other->length)
            return -1;
        if (length > other->length)
            return 1;
    }
    // Devices at one position are ordered by the sector they share. With A between S1 and S2, and
    // B between S2 and S3, B's sectorBefore is A's sectorAfter, so B compared with A gives 1 and
    // follows it.
    if (type == ZoltDef::EqpActive && other->type == ZoltDef::EqpActive) {
        if (sectorBefore == other->sectorAfter)
            return 1;
        if (sectorAfter == other->sectorBefore)
            return -1;
    }
    return 0;
}

int Eqp::compareReverse(const Eqp *other) const
{
    return -compareForward(other);
}

int Eqp::compare(const Eqp *other, bool reverse) const
{
    const int result = reverse ? compareReverse(other) : compareForward(other);
    if (result)
        return result;
    // The name settles remaining ties the same way in both directions; it is not negated for a
    // reversed part.
    return name.compare(other->name, Qt::CaseSensitive);
}

// Appends to the caller's list without clearing it, so calls for several items accumulate indices
// without repeats. With sectors A, B, C, an item between A and C turns an empty list into 0, 2.
void Eqp::countSectorConnections(const QList<Sector *> &sectors, QList<int> &connections) const
{
    for (Sector *sector : {sectorBefore, sectorAfter}) {
        if (!sector) {
            continue;
        }
        int idx = sectors.indexOf(sector);
        if (idx >= 0 && !connections.contains(idx)) {
            connections.append(idx);
        }
    }
}

void Eqp::move(float dx, float dy)
{
    startX += dx;
    startY += dy;
    endX += dx;
    endY += dy;
}

void Eqp::reverseCoord()
{
    // The end of a point item may still be at its default (0, 0), and swapping would move the
    // start there.
    if (length > 0) {
        qSwap(startX, endX);
        qSwap(startY, endY);
    }
}

namespace
{
// Turns a point about the centre by an angle in radians: the radius stays and the direction grows.
// Centre (0, 0), point (1, 0) and angle pi/2 give r = 1, phi = 0 and so about (0, 1).
void turnPoint(float cx, float cy, float angle, float &x, float &y)
{
    if (x == cx && y == cy)
        return;
    const float dx = x - cx, dy = y - cy;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float phi = std::atan2(dy, dx);
    x = cx + r * std::cos(phi + angle);
    y = cy + r * std::sin(phi + angle);
}
} // namespace

void Eqp::transformTurn(float cx, float cy, float angle)
{
    turnPoint(cx, cy, angle, startX, startY);
    if (length != 0)
        turnPoint(cx, cy, angle, endX, endY);
}

// Works on one coordinate pair per call and only reads coef. Centre 10, x 14 and coef 0.5 give 10
// + 4 * 0.5 = 12.
void Eqp::transformResize(float cx, float cy, float &coef, float &x, float &y) const
{
    if (x == cx && y == cy)
        return;
    x = cx + (x - cx) * coef;
    y = cy + (y - cy) * coef;
}

namespace
{
QString num(float value)
{
    return QString::number(value, 'g', 6);
}

QString partName(const BeamLinePart *part)
{
    return part ? part->getName() : QStringLiteral("NULL");
}
} // namespace

// idx is the number the caller assigns to this output line, while index is the item's own stored
// field; both are printed.
void Eqp::dump(QTextStream &out, int idx) const
{
    const QString indexText = QString::number(idx).rightJustified(8);
    const char *markerLabel = nullptr;
    switch (type) {
    case ZoltDef::EqpPassive:
        out << ZoltUtils::formatArgs(
            "%1: PAS <%2> (type %3) (%4) at %5 length %6: start (%7 %8) end (%9 %10) part %11 index %12\n",
            {indexText, ename, QString::number(int(funcType)), functionalName, num(start), num(length),
             num(startX), num(startY), num(endX), num(endY), partName(beamLinePart), QString::number(index)});
        return;
    case ZoltDef::EqpLineStart:
        markerLabel = "MY_START";
        break;
    case ZoltDef::EqpLineEnd:
        markerLabel = "MY_END";
        break;
    case ZoltDef::EqpOtherLineStart:
        markerLabel = "OTHER_START";
        break;
    case ZoltDef::EqpOtherLineEnd:
        markerLabel = "OTHER_END";
        break;
    case ZoltDef::EqpActive:
        dumpActive(out, indexText);
        return;
    default:
        out << QString("%1: Unknown type %2 for <%3>\n").arg(indexText, QString::number(int(type)), ename);
        return;
    }
    // Only the four marker types get here, the other cases having returned.
    out << QString("%1: %2 <%3> at %4: (%5, %6) part %7 index %8\n")
               .arg(indexText, QLatin1String(markerLabel), ename, num(start), num(startX), num(startY),
                    partName(beamLinePart), QString::number(index));
}

namespace
{
// Names of the related records, "NULL" when not set.
QString sectorName(const Sector *sector)
{
    return sector ? sector->getName() : QStringLiteral("NULL");
}

QString mainPartName(const MainPart *part)
{
    return part ? part->getName() : QStringLiteral("NULL");
}
} // namespace

void Eqp::dumpActive(QTextStream &out, const QString &indexText) const
{
    // The list follows the placeholder order, so text and list must change together. The last
    // entry is empty when there is no widget set.
    out << ZoltUtils::formatArgs(
        "%1: ACTIVE <%2> (nature %3) at %4: vacType %5 sect1 %6 sect2 %7 MP %8 (%9, %10) "
        "(accessPointDistance %11)  "
        "part %12 index %13 DP <%14>%15\n",
        {indexText, ename, nature, num(start), QString::number(int(vacType)), sectorName(sectorBefore),
         sectorName(sectorAfter), mainPartName(mainPart), num(startX), num(startY), QStringLiteral("0"),
         partName(beamLinePart), QString::number(index), name,
         widgetSetName.isEmpty() ? QString() : QString(" widgetSet <%1>").arg(widgetSetName)});
    if (skipOnSynoptic)
        out << "          Skip on synoptic\n";
    if (!topMostAncestor.isEmpty())
        out << QString("          TopMostAncestor=%1\n").arg(topMostAncestor);
    if (!masterName.isEmpty())
        out << QString("          master=%1\n").arg(masterName);
    for (const EqpCrossReference &source : sources)
        out << QString("          index %1 source %2\n")
                   .arg(QString::number(source.getIndex()), source.getName());
}
