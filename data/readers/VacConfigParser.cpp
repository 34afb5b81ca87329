/*
 * Reads the ring length and three lists of regions, then orders them once the file is complete.
 * Elements are converted to KyrRegion objects as they arrive: an ip becomes a point, while arcs
 * and beam locations share processRange(). The vacCommonConfig end triggers postParseCheck(),
 * which refuses incomplete data, sorts the lists and moves the borders of neighbouring beam
 * locations together. The parser owns the regions until takeRegions() is called, directly or by
 * the destructor of the older form.
 */
#include "VacConfigParser_p.h"

#include "AttributeTable_p.h"
#include "KyrRegion.h"
#include "ZoltUtils.h"

#include <QXmlAttributes>

#include <algorithm>

VacConfigParser::VacConfigParser(QList<KyrRegion *> &ipTo, QList<KyrRegion *> &arcTo,
                                 QList<KyrRegion *> &beamTo)
    : ipTo(&ipTo), arcTo(&arcTo), beamTo(&beamTo)
{
}

VacConfigParser::~VacConfigParser()
{
    // The three targets are set together by one constructor, so testing one is enough. After the
    // hand-over the lists are empty and the deletes below do nothing; otherwise they free what was
    // not taken.
    if (ipTo)
        takeRegions(*ipTo, *arcTo, *beamTo);
    qDeleteAll(ipRegions);
    qDeleteAll(arcRegions);
    qDeleteAll(beamRegions);
}

void VacConfigParser::takeRegions(QList<KyrRegion *> &ip, QList<KyrRegion *> &arc, QList<KyrRegion *> &beam)
{
    ip.append(ipRegions);
    arc.append(arcRegions);
    beam.append(beamRegions);
    ipRegions.clear();
    arcRegions.clear();
    beamRegions.clear();
}

bool VacConfigParser::startElement(const QString &, const QString &, const QString &qName,
                                   const QXmlAttributes &atts)
{
    if (qName == QLatin1String("vacCommonConfig")) {
        if (configStarted) {
            errorText = "Unexpected <vacCommonConfig> start in the middle of configuration";
            return false;
        }
        // Nothing resets this flag, not even the closing tag, so a parser object reads one file.
        configStarted = true;
        return true;
    }
    if (qName == QLatin1String("kyrRingLength"))
        return processKyrRingLength(atts);
    if (qName == QLatin1String("ip"))
        return processIp(atts);
    if (qName == QLatin1String("arc"))
        return processArc(atts);
    if (qName == QLatin1String("beamLocation"))
        return processBeamLocation(atts);
    errorText = QString("Start of unexpected element <%1>").arg(qName);
    return false;
}

bool VacConfigParser::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("vacCommonConfig"))
        return postParseCheck();
    if (qName == QLatin1String("kyrRingLength") || qName == QLatin1String("ip") ||
        qName == QLatin1String("arc") || qName == QLatin1String("beamLocation"))
        return true;
    errorText = QString("End of unexpected element <%1>").arg(qName);
    return false;
}

bool VacConfigParser::processKyrRingLength(const QXmlAttributes &atts)
{
    QString value;
    return readSoleAttribute(atts, "value", value) &&
           ZoltUtils::parseFloatValue(QStringLiteral("value"), value, ringLength, errorText);
}

bool VacConfigParser::processIp(const QXmlAttributes &atts)
{
    QString value;
    float coord = 0;
    if (!readSoleAttribute(atts, "coord", value) ||
        !ZoltUtils::parseFloatValue(QStringLiteral("coord"), value, coord, errorText))
        return false;
    // An interaction point has no extent, so start and end are equal and regionLess() compares by
    // coordinate alone.
    ipRegions.append(new KyrRegion(coord, coord, KyrRegion::RegionNone));
    return true;
}

bool VacConfigParser::processArc(const QXmlAttributes &atts)
{
    return processRange(atts, false);
}

bool VacConfigParser::processBeamLocation(const QXmlAttributes &atts)
{
    return processRange(atts, true);
}

namespace
{
struct Range {
    float start = 0;
    float end = 0;
    KyrRegion::RegionType type = KyrRegion::RegionNone;
};

bool readRegionType(Range &range, const QString &, const QString &value, QString &errorText)
{
    // decodeType() reports failure through its text. A fresh string is tested because errorText
    // may still hold an earlier message, such as a warning.
    QString typeError;
    range.type = KyrRegion::decodeType(value, typeError);
    if (!typeError.isEmpty()) {
        errorText = typeError;
        return false;
    }
    return true;
}

// The values are rule indexes and bit numbers in seen. RangeStart and RangeEnd serve both tables,
// so start and end must stay first in each; RangeType fits rangeRules alone.
enum RangeAttribute { RangeStart, RangeEnd, RangeType };
const AttributeRule<Range> rangeRules[] = {{"start", AttributeTable::number<Range, &Range::start>},
                                           {"end", AttributeTable::number<Range, &Range::end>},
                                           {"type", readRegionType}};
// Arcs have no type.
const AttributeRule<Range> arcRules[] = {{"start", AttributeTable::number<Range, &Range::start>},
                                         {"end", AttributeTable::number<Range, &Range::end>}};
} // namespace

// Arcs and beam locations: start and end, plus the region type for beam locations.
bool VacConfigParser::processRange(const QXmlAttributes &atts, bool withType)
{
    if (atts.count() == 0) {
        errorText = "'start' attribute is missing";
        return false;
    }
    Range range;
    unsigned seen = 0;
    const bool ok =
        withType ? AttributeTable::read(atts, rangeRules, AttributeWording::angled, range, errorText, &seen)
                 : AttributeTable::read(atts, arcRules, AttributeWording::angled, range, errorText, &seen);
    // seen is written by a successful read alone, and stopping at !ok keeps the message read() has
    // set.
    if (!ok ||
        !AttributeTable::checkRequired(
            seen, {{RangeStart, "'start' attribute is missing"}, {RangeEnd, "'end' attribute is missing"}},
            errorText))
        return false;
    if (withType &&
        !AttributeTable::checkRequired(seen, {{RangeType, "'type' attribute is missing"}}, errorText))
        return false;
    (withType ? beamRegions : arcRegions).append(new KyrRegion(range.start, range.end, range.type));
    return true;
}

namespace
{
// a precedes b when a does not run across the origin and b starts after a.
bool regionLess(const KyrRegion *a, const KyrRegion *b)
{
    // A region across the origin, say 900 to 50, precedes nothing, whereas 100 to 300 precedes it
    // because 900 > 100, so it moves to the end.
    return a->getStart() <= a->getEnd() && b->getStart() > a->getStart();
}
} // namespace

bool VacConfigParser::postParseCheck()
{
    // ringLength starts at 0, so this catches a missing element as well as a zero or negative
    // value.
    if (ringLength <= 0) {
        errorText = "Missing or invalid KYR ring length";
        return false;
    }
    if (ipRegions.isEmpty()) {
        errorText = "No IP locations found";
        return false;
    }
    if (arcRegions.isEmpty()) {
        errorText = "No ARC locations found";
        return false;
    }
    if (beamRegions.isEmpty()) {
        errorText = "No beam type locations found";
        return false;
    }
    // The sort must come before the loop below, which takes list neighbours for neighbours on the
    // ring.
    std::stable_sort(ipRegions.begin(), ipRegions.end(), regionLess);
    std::stable_sort(arcRegions.begin(), arcRegions.end(), regionLess);
    std::stable_sort(beamRegions.begin(), beamRegions.end(), regionLess);
    const int n = beamRegions.count();
    for (int i = 1; i < n; i++) {
        // The shared border is the midpoint, which closes a gap or removes an overlap: end 100 and
        // start 120 both become 110, end 130 and start 120 both become 125.
        const float m = (beamRegions.at(i - 1)->getEnd() + beamRegions.at(i)->getStart()) / 2;
        beamRegions.at(i - 1)->setEnd(m);
        beamRegions.at(i)->setStart(m);
    }
    const float m = (beamRegions.last()->getEnd() + beamRegions.first()->getStart()) / 2;
    beamRegions.last()->setEnd(m);
    beamRegions.first()->setStart(m);
    return true;
}
