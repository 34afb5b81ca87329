/*
 * Builds a beam line from configuration attributes, ties it to other lines and finds neighbours
 * and drawing coordinates for its items. Parsing fills the connection fields and the part list;
 * finish() comes after the survey items are placed, because it refuses a line with an empty part,
 * then sorts and sets the connection markers. An empty startPart or endPart means that the line
 * has no such connection, a rule shared by parsing, finishing and the dump. Neighbour searches
 * follow the order of the part list and skip empty parts, and the coordinate methods build on
 * them.
 */
#include "BeamLine.h"

#include "AttributeTable_p.h"
#include "BeamLinePart.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "LineIndex_p.h"
#include "VacType.h"
#include "ZoltUtils.h"

#include <QTextStream>
#include <QXmlAttributes>

#include <cmath>
#include <memory>

BeamLine::BeamLine(const QString &name) : name(name)
{
    parts.append(new BeamLinePart(this, name, 0, 0));
}

BeamLine::~BeamLine()
{
    // The list holds bare pointers and the line owns them, so they are released here; the deleted
    // copy operations keep a second line from releasing them again.
    qDeleteAll(parts);
}

int BeamLine::getPartIdx(const BeamLinePart *part) const
{
    // The cast only matches the element type of the list; the pointer is compared, never written
    // through. A part of another line gives -1.
    return parts.indexOf(const_cast<BeamLinePart *>(part));
}

BeamLinePart *BeamLine::getNextPart(const BeamLinePart *part) const
{
    const int n = parts.count();
    int idx = getPartIdx(part);
    if (idx < 0)
        idx = n; // a foreign part counts as standing after the last one
    for (int i = idx + 1; i < n; i++) {
        if (!parts.at(i)->isEmpty())
            return parts.at(i);
    }
    // The wrap ends on the part itself, so a circular line with one filled part returns that same
    // part. With three parts and idx 1 the order is 2, 0, 1. For a foreign part qMin keeps the
    // scan within the list and all parts are tried from the front.
    if (circle) {
        for (int i = 0; i <= qMin(idx, n - 1); i++) {
            if (!parts.at(i)->isEmpty())
                return parts.at(i);
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- configuration

namespace
{
bool readVacType(ZoltDef::VacuumType &vacType, const QString &value, QString &errorText)
{
    // decodeType leaves its message alone on success, so emptiness of a fresh string is the
    // success test. Testing errorText itself would fail on text left there by the caller.
    QString typeError;
    vacType = VacType::decodeType(value, typeError);
    if (!typeError.isEmpty()) {
        errorText = typeError;
        return false;
    }
    return true;
}

const char *const unexpectedLineValue = "Unexpected value <%1> for '%2' attribute";

// The member pointer is a template argument, so each flag gets its own handler with the signature
// the rule table needs, without a lambda for each.
template <bool BeamLine::*Flag>
bool lineFlag(BeamLine &line, const QString &name, const QString &value, QString &errorText)
{
    return AttributeTable::parseBool(name, value, unexpectedLineValue, line.*Flag, errorText);
}
} // namespace

bool BeamLine::parseLineStart(const QXmlAttributes &attributes, const QString &poolDataPart,
                              QString &errorText)
{
    static const AttributeRule<BeamLine> rules[] = {
        {"name", AttributeTable::text<BeamLine, &BeamLine::name>},
        {"dataPart", AttributeTable::text<BeamLine, &BeamLine::dataPart>},
        {"description", AttributeTable::text<BeamLine, &BeamLine::description>},
        {"virtual", lineFlag<&BeamLine::virtualLine>},
        {"circle", lineFlag<&BeamLine::circle>},
        {"hideOnMainView", lineFlag<&BeamLine::hideOnMainView>},
        {"automaticTag",
         [](BeamLine &line, const QString &name, const QString &value, QString &errorText) {
             // The last two arguments give this flag its own pair of words, unlike the flags read
             // through lineFlag.
             return AttributeTable::parseBool(name, value, unexpectedLineValue, line.autoTag, errorText, "on",
                                              "off");
         }},
        {"startTag", AttributeTable::text<BeamLine, &BeamLine::tagStart>},
        {"endTag", AttributeTable::text<BeamLine, &BeamLine::tagEnd>},
        {"turnAngle",
         [](BeamLine &line, const QString &name, const QString &value, QString &errorText) {
             // The detailed message is dropped in favour of the fixed text below, which names the
             // attribute.
             QString unused;
             if (ZoltUtils::parseFloatValue(name, value, line.turnAngle, unused))
                 return true;
             errorText = "Failed to parse value of 'turnAngle' attribute";
             return false;
         }},
        {"resize",
         [](BeamLine &line, const QString &name, const QString &value, QString &errorText) {
             QString unused;
             if (!ZoltUtils::parseFloatValue(name, value, line.resizeCoef, unused)) {
                 errorText = "Failed to parse value of 'resize' attribute";
                 return false;
             }
             // This comparison is enough because parseFloatValue has already refused NaN, which
             // would pass it. 0 and -1 are rejected, 0.5 is accepted.
             if (line.resizeCoef <= 0) {
                 errorText = "The value of 'resize' attribute must be positive";
                 return false;
             }
             return true;
         }},
        {"vacType", [](BeamLine &line, const QString &, const QString &value, QString &errorText) {
             // The field is an unsigned mask while the decoder fills an enum reference, hence the
             // local. One attribute sets one bit: "M" stores 64.
             ZoltDef::VacuumType type = ZoltDef::VacNone;
             const bool ok = readVacType(type, value, errorText);
             line.allowedVacType = type;
             return ok;
         }}};
    if (!AttributeTable::read(attributes, rules, AttributeWording::quoted, *this, errorText))
        return false;
    // A line of another data part is kept but marked, and parsing still succeeds. Both names must
    // be given: a line without dataPart, or a process without one, leaves the flags as the
    // attributes set them. The test stands after the table has been read because dataPart itself
    // comes from there.
    if (!dataPart.isEmpty() && !poolDataPart.isEmpty() && dataPart != poolDataPart) {
        hidden = true;
        virtualLine = true;
        notUsed = true;
    }
    return true;
}

bool BeamLine::parseStartConnection(const QXmlAttributes &attributes, QString &errorText)
{
    // A filled startPart doubles as the mark that a start connection was read; parseLineConnection
    // never succeeds with an empty partition, so the mark is reliable after a success.
    if (!startPart.isEmpty()) {
        errorText = QString("Duplicating start connection of line, already use <%1>").arg(startPart);
        return false;
    }
    return parseLineConnection(attributes, startPart, startPosition, startType, startVacType, errorText);
}

bool BeamLine::parseFinishConnection(const QXmlAttributes &attributes, QString &errorText)
{
    if (!endPart.isEmpty()) {
        errorText = QString("Duplicating end connection of line, already use <%1>").arg(endPart);
        return false;
    }
    return parseLineConnection(attributes, endPart, endPosition, endType, endVacType, errorText);
}

namespace
{
// The fields of one connection (start or finish) of a line.
struct Connection {
    // References to the line's own fields, so that one rule table serves both the start and the
    // finish connection. Values are written as the attributes are read, and a failure can leave
    // some of them already changed.
    QString &partition;
    float &position;
    ZoltDef::ConnType &connType;
    ZoltDef::VacuumType &vacType;
};
} // namespace

bool BeamLine::parseLineConnection(const QXmlAttributes &attributes, QString &partition, float &position,
                                   ZoltDef::ConnType &connType, ZoltDef::VacuumType &vacType,
                                   QString &errorText)
{
    // Each attribute words its own empty value.
    static const AttributeChecks checks = {nullptr, "Unexpected attribute <%1> for beam line connection"};
    static const AttributeRule<Connection> rules[] = {
        {"surveyPart",
         [](Connection &c, const QString &, const QString &value, QString &errorText) {
             if (value.isEmpty()) {
                 errorText = "Empty survey partition for connection";
                 return false;
             }
             c.partition = value;
             return true;
         }},
        {"position",
         [](Connection &c, const QString &name, const QString &value, QString &errorText) {
             if (value.isEmpty()) {
                 errorText = "Empty connection position";
                 return false;
             }
             QString unused;
             if (ZoltUtils::parseFloatValue(name, value, c.position, unused))
                 return true;
             errorText = "Failed to parse value of 'position' attribute";
             return false;
         }},
        {"type",
         [](Connection &c, const QString &, const QString &value, QString &errorText) {
             if (value.isEmpty()) {
                 errorText = "Empty type for connection";
                 return false;
             }
             return parseConnType(value, c.connType, errorText);
         }},
        {"vacType", [](Connection &c, const QString &, const QString &value, QString &errorText) {
             return readVacType(c.vacType, value, errorText);
         }}};
    Connection connection{partition, position, connType, vacType};
    if (!AttributeTable::read(attributes, rules, checks, connection, errorText))
        return false;
    // The handlers above see only attributes that are present, so missing ones are caught here.
    // The callers pass a partition that is still empty. A missing position or vacType is accepted
    // and leaves the field as it was, by default 0 and VacNone.
    if (partition.isEmpty()) {
        errorText = "No survey partition for beam line connection";
        return false;
    }
    // parseConnType never produces ConnNone, so this value can only be the initial one, meaning
    // that no type was given.
    if (connType == ZoltDef::ConnNone) {
        errorText = "No type for beam line connection";
        return false;
    }
    return true;
}

bool BeamLine::parseConnType(const QString &text, ZoltDef::ConnType &connType, QString &errorText)
{
    // The match is exact and case-sensitive: "leftinput" is refused.
    if (text == QLatin1String("LeftInput"))
        connType = ZoltDef::ConnLeftInput;
    else if (text == QLatin1String("LeftOutput"))
        connType = ZoltDef::ConnLeftOutput;
    else if (text == QLatin1String("RightInput"))
        connType = ZoltDef::ConnRightInput;
    else if (text == QLatin1String("RightOutput"))
        connType = ZoltDef::ConnRightOutput;
    else {
        // An unknown word is stored as ConnInvalid (-1), which keeps it distinct from ConnNone,
        // the value of a type never set.
        connType = ZoltDef::ConnInvalid;
        errorText = QString("Connection type <%1> is not recognized").arg(text);
        return false;
    }
    return true;
}

bool BeamLine::parsePart(const QXmlAttributes &attributes, QString &errorText)
{
    BeamLinePart *part = BeamLinePart::parseConfig(this, attributes, errorText);
    if (!part)
        return false;
    // The order of the calls becomes the order of the parts along the line, on which every
    // neighbour search relies. The line owns the part from here on.
    parts.append(part);
    return true;
}

bool BeamLine::checkConistency(QString &errorText) const
{
    if (name.isEmpty()) {
        errorText = "No name for beam line";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- finishing

bool BeamLine::finish(const LineIndex &lines, bool kyrFormat, QStringList &errors)
{
    DebugCtl::message(DebugCtl::isData(), QString("BeamLine::finish(%1) start").arg(name));
    if (parts.isEmpty()) {
        const QString message = QString("Equipment for line <%1> is not found in raw data").arg(name);
        DebugCtl::message(DebugCtl::isData(), message);
        errors.append(message);
        return false;
    }
    // One empty part is enough to refuse the whole line, and only the first one found is reported.
    // Nothing has been sorted or connected at this point.
    for (const BeamLinePart *part : qAsConst(parts)) {
        if (part->isEmpty()) {
            const QString message = QString("Equipment for line <%1> part <%2> is not found in raw data")
                                        .arg(name, part->getName());
            DebugCtl::message(DebugCtl::isData(), message);
            errors.append(message);
            return false;
        }
    }
    // Sorting comes first, so that this line's markers are added to lists already in order.
    orderEqpList();
    if (!connectLineEnd(true, lines, kyrFormat, errors) || !connectLineEnd(false, lines, kyrFormat, errors))
        return false;
    DebugCtl::message(DebugCtl::isData(), QString("BeamLine::finish(%1) done").arg(name));
    return true;
}

namespace
{
// What differs between the start and the end connection of a line.
struct ConnectionKind {
    const char *step; // the step's name in the debug messages
    const char *word;
    // %1 takes the partition looked for, %2 the name of this line.
    const char *notFound;
    ZoltDef::EqpType partnerType; // the marker on the other line
    ZoltDef::EqpType ownType;     // the marker on this line
};
const ConnectionKind startConnection = {"setCoordForStart", "start", "Start line <%1> of <%2> is not found",
                                        ZoltDef::EqpOtherLineStart, ZoltDef::EqpLineStart};
const ConnectionKind endConnection = {"setCoordForEnd", "end", "End line <%1> of <%2> is not found",
                                      ZoltDef::EqpOtherLineEnd, ZoltDef::EqpLineEnd};
} // namespace

// Sets two markers for one connection: the partner, named after this line, goes into the other
// line at the connection position, and the own marker, named after the partition, goes into this
// line with position 0. A line without this connection succeeds at once. When the end connection
// fails, the partner already placed for the start stays in the other line.
bool BeamLine::connectLineEnd(bool atStart, const LineIndex &lines, bool kyrFormat, QStringList &errors)
{
    const ConnectionKind &kind = atStart ? startConnection : endConnection;
    const QString &partition = atStart ? startPart : endPart;
    if (partition.isEmpty())
        return true;
    const float position = atStart ? startPosition : endPosition;
    const ZoltDef::VacuumType vacType = atStart ? startVacType : endVacType;
    const auto progress = [&](const char *suffix) {
        DebugCtl::message(DebugCtl::isData(),
                          QString("BeamLine::%1(): line %2 %3 %4%5")
                              .arg(QLatin1String(kind.step), name, QLatin1String(kind.word), partition,
                                   QLatin1String(suffix)));
    };
    progress("");
    // The partner marker goes into the other line, in the circular-machine
    // format only into the ring.
    BeamLinePart *target = lines.findPartAt(partition, position, kyrFormat);
    if (!target) {
        const QString message = QString(QLatin1String(kind.notFound)).arg(partition, name);
        DebugCtl::message(DebugCtl::isData(), message);
        errors.append(message);
        return false;
    }
    auto partner = std::make_unique<Eqp>(kind.partnerType, name, position, vacType);
    // The bare pointer is taken before the move, since partner is null afterwards. The coordinates
    // are read through it only once the marker stands in the other line.
    const Eqp *placed = partner.get();
    target->addOrderedEqp(std::move(partner));
    // This line's own marker is drawn at the partner's point.
    auto own = std::make_unique<Eqp>(kind.ownType, partition, 0, vacType);
    own->setStartX(placed->getStartX());
    own->setStartY(placed->getStartY());
    own->setEndX(placed->getEndX());
    own->setEndY(placed->getEndY());
    BeamLinePart *ownPart = nullptr;
    // Finds the outermost filled part on the side concerned: from the front for the start, from
    // the back for the end, where three parts are visited as 2, 1, 0. After the check in finish()
    // no part is empty, so the first one visited is taken.
    for (int i = 0; i < parts.count() && !ownPart; i++) {
        BeamLinePart *part = parts.at(atStart ? i : parts.count() - 1 - i);
        if (!part->isEmpty())
            ownPart = part;
    }
    if (ownPart) {
        if (atStart)
            ownPart->addLineStart(std::move(own), kyrFormat);
        else
            ownPart->addLineEnd(std::move(own), kyrFormat);
    }
    progress(" done");
    return true;
}

void BeamLine::postPassiveParse(bool kyrFormat)
{
    for (BeamLinePart *part : qAsConst(parts))
        part->postParsePassive(kyrFormat, circle);
}

BeamLinePart *BeamLine::findPartAt(const QString &partitionName, float position) const
{
    // Both name and range must match, because one partition may supply several parts. Where ranges
    // overlap, the earlier part in the line wins.
    for (BeamLinePart *part : parts) {
        if (part->getName() == partitionName && part->isPositionInside(position))
            return part;
    }
    return nullptr;
}

void BeamLine::orderEqpList()
{
    // Items are sorted within each part only; the parts themselves keep their configured order.
    for (BeamLinePart *part : qAsConst(parts))
        part->sortEqpList();
}

void BeamLine::addDpToDictionary(QHash<QString, Eqp *> &dictionary)
{
    for (BeamLinePart *part : qAsConst(parts))
        part->addDpToDictionary(dictionary);
}

// ---------------------------------------------------------------- neighbours

Eqp *BeamLine::lastEqpBefore(const BeamLinePart *part) const
{
    // Unlike getNextPart, this search does not wrap on a circular line. The first part (index 0)
    // and a foreign part (-1) both start below zero and give null.
    for (int i = getPartIdx(part) - 1; i >= 0; i--) {
        if (!parts.at(i)->isEmpty())
            return parts.at(i)->getLastEqp();
    }
    return nullptr;
}

Eqp *BeamLine::firstEqpAfter(const BeamLinePart *part) const
{
    const int idx = getPartIdx(part);
    // The test is needed here, since -1 + 1 would start the scan at the first part and return an
    // item unrelated to the request.
    if (idx < 0)
        return nullptr;
    for (int i = idx + 1; i < parts.count(); i++) {
        if (!parts.at(i)->isEmpty())
            return parts.at(i)->getEqpAt(0);
    }
    return nullptr;
}

Eqp *BeamLine::nextEqp(const Eqp *eqp) const
{
    // An item without a part, or standing in a part of another line, has no neighbour here.
    // Otherwise the search stays in the part and crosses to the following filled one only from its
    // last item.
    const BeamLinePart *part = eqp->getBeamLinePart();
    if (!part || part->getBeamLine() != this)
        return nullptr;
    const int idx = part->getIndexOfEqp(eqp);
    if (idx < 0)
        return nullptr;
    if (idx + 1 < part->getEqpCount())
        return part->getEqpAt(idx + 1);
    return firstEqpAfter(part);
}

Eqp *BeamLine::prevEqp(const Eqp *eqp) const
{
    const BeamLinePart *part = eqp->getBeamLinePart();
    if (!part || part->getBeamLine() != this)
        return nullptr;
    const int idx = part->getIndexOfEqp(eqp);
    if (idx < 0)
        return nullptr;
    // Mirror of nextEqp: the first item of a part continues with the last item of the nearest
    // filled part before it.
    if (idx > 0)
        return part->getEqpAt(idx - 1);
    return lastEqpBefore(part);
}

bool BeamLine::coordBeforeFirst(const Eqp *first, float position, float &x, float &y) const
{
    // "First" means first in its part, so an earlier part may still hold a neighbour. That gives
    // true interpolation between two items and is tried before any extrapolation.
    if (const Eqp *previous = prevEqp(first)) {
        ZoltUtils::interpolateCoordXY(position, previous, first, x, y);
        return true;
    }
    const float length = first->getLength();
    // Without a predecessor the item's own direction is extended backwards; a zero length has no
    // direction and would divide by zero. Start 20, length 4, x from 100 to 108 and position 18
    // give 8 / 4 * (18 - 20) + 100 = 96.
    if (length != 0) {
        x = (first->getEndX() - first->getStartX()) / length * (position - first->getStart()) +
            first->getStartX();
        y = (first->getEndY() - first->getStartY()) / length * (position - first->getStart()) +
            first->getStartY();
        return true;
    }
    // For an item of zero length the line to the next item is extended backwards: items at 20 (x
    // 100) and 30 (x 120) give x 90 for position 15.
    if (const Eqp *next = nextEqp(first)) {
        ZoltUtils::interpolateCoordXY(position, first, next, x, y);
        return true;
    }
    // A lone item of zero length gives no direction. x and y are left untouched, so the caller
    // must check the result.
    return false;
}

bool BeamLine::coordAfterLast(const Eqp *last, float position, float &x, float &y) const
{
    // The order differs from coordBeforeFirst: both neighbours are tried before the item's own
    // length.
    if (const Eqp *next = nextEqp(last)) {
        ZoltUtils::interpolateCoordXY(position, next, last, x, y);
        return true;
    }
    // The line through the two items is extended forwards: items at 10 (x 50) and 20 (x 70) give
    // 50 + 20 / 10 * (25 - 10) = 80 for position 25.
    if (const Eqp *previous = prevEqp(last)) {
        ZoltUtils::interpolateCoordXY(position, previous, last, x, y);
        return true;
    }
    const float length = last->getLength();
    if (length == 0)
        return false;
    x = (last->getEndX() - last->getStartX()) / length * (position - last->getStart()) + last->getStartX();
    y = (last->getEndY() - last->getStartY()) / length * (position - last->getStart()) + last->getStartY();
    return true;
}

bool BeamLine::coordInEmptyPart(const BeamLinePart *part, float position, float &x, float &y) const
{
    const Eqp *previous = lastEqpBefore(part);
    const Eqp *next = firstEqpAfter(part);
    if (previous && next) {
        ZoltUtils::interpolateCoordXY(position, previous, next, x, y);
        return true;
    }
    // One neighbour alone gives a point but no line, so its start point is used whatever the
    // position. At most one of the two is set here.
    if (previous || next) {
        const Eqp *ref = previous ? previous : next;
        x = ref->getStartX();
        y = ref->getStartY();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- dump

void BeamLine::dump(QTextStream &out, int index) const
{
    // The multi-argument arg() fills the distinct placeholders by rank, so %7 takes the sixth
    // value, the NOT_USED word. It works in one pass, and a name containing a placeholder such as
    // %3 is printed unchanged.
    out << QString("############ Line %1 <%2> %3%4%5%7\n")
               .arg(QString::number(index), name, circle ? QStringLiteral("CIRCLE") : QString(),
                    virtualLine ? QStringLiteral(" VIRTUAL") : QString(),
                    hidden ? QStringLiteral(" HIDDEN") : QString(),
                    notUsed ? QStringLiteral(" NOT_USED") : QString());
    out << QString("  turnAngle %1, resizeCoef %2\n")
               .arg(QString::number(turnAngle, 'g', 6), QString::number(resizeCoef, 'g', 6));
    // The mask is printed in hexadecimal without a prefix: VacCryo (64) appears as 40.
    out << QString("  allowedVacType = %1\n").arg(QString::number(allowedVacType, 16));
    out << QString("  Geo. limits: (%1, %2) - (%3, %4)\n")
               .arg(QString::number(minX, 'g', 6), QString::number(minY, 'g', 6),
                    QString::number(maxX, 'g', 6), QString::number(maxY, 'g', 6));
    if (!startPart.isEmpty())
        out << QString("  Start <%1> at %2 type %3")
                   .arg(startPart, QString::number(startPosition, 'g', 6), QString::number(int(startType)));
    if (!endPart.isEmpty())
        out << QString("  End <%1> at %2 type %3")
                   .arg(endPart, QString::number(endPosition, 'g', 6), QString::number(int(endType)));
    out << QString("  Consists of %1 parts:\n").arg(parts.count());
    for (int i = 0; i < parts.count(); i++)
        parts.at(i)->dump(out, i);
}
