/*
 * Reads surveyed elements and hangs them as new Eqp objects on the beam line parts they belong to.
 * The constructor indexes the parts of the given lines by name; a surveyPart start looks up its
 * parts into currentParts, and the eqp elements that follow are added to them until the surveyPart
 * ends. With surveyOnly, an unknown partition name makes a new line, which the parser owns until
 * it is taken or handed over on destruction.
 */
#include "SurveyParser_p.h"

#include "AttributeTable_p.h"
#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"
#include "ZoltUtils.h"

#include <QXmlAttributes>

SurveyParser::SurveyParser(bool surveyOnly, bool kyrFormat, const QList<BeamLine *> &lines)
    : surveyOnly(surveyOnly), kyrFormat(kyrFormat)
{
    for (BeamLine *line : qAsConst(lines)) {
        for (BeamLinePart *part : line->getParts())
            partsByName[part->getName()].append(part);
    }
}

SurveyParser::SurveyParser(bool surveyOnly, QList<BeamLine *> &lines)
    : SurveyParser(surveyOnly, DataPool::getInstance().isKyrFormat(), lines)
{
    // The destructor writes through this pointer, so the caller's list must outlive the parser.
    newLinesTo = &lines;
}

SurveyParser::~SurveyParser()
{
    // Taking the lines empties newLines, so the qDeleteAll() below then has nothing to delete;
    // without a target list it frees the lines nobody took.
    if (newLinesTo)
        newLinesTo->append(takeNewLines());
    qDeleteAll(newLines);
}

QList<BeamLine *> SurveyParser::takeNewLines()
{
    QList<BeamLine *> taken;
    taken.swap(newLines);
    return taken;
}

bool SurveyParser::startElement(const QString &, const QString &, const QString &qName,
                                const QXmlAttributes &atts)
{
    if (qName == QLatin1String("surveyData")) {
        if (partitionOpen) {
            errorText = "Unexpected <surveyData> start in the middle of configuration";
            return false;
        }
        return true;
    }
    if (qName == QLatin1String("surveyPart"))
        return processSurveyPartitionStart(atts);
    if (qName == QLatin1String("eqp"))
        return processEqpData(atts);
    errorText = QString("Start of unexpected element <%1>").arg(qName);
    return false;
}

bool SurveyParser::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("surveyPart")) {
        currentParts.clear();
        partitionOpen = false;
        return true;
    }
    if (qName == QLatin1String("surveyData") || qName == QLatin1String("eqp"))
        return true;
    errorText = QString("End of unexpected element <%1>").arg(qName);
    return false;
}

bool SurveyParser::processSurveyPartitionStart(const QXmlAttributes &atts)
{
    if (partitionOpen) {
        errorText = "Unexpected surveyData start while another line is not finished yet";
        return false;
    }
    const QString name = readNamedAttribute(atts, "name");
    if (name.isEmpty()) {
        errorText = "Empty survey partition name";
        return false;
    }
    partitionOpen = true;
    currentParts = partsByName.value(name);
    // Without surveyOnly an unknown name leaves currentParts empty, and the partition's elements
    // are read and checked but stored nowhere.
    if (currentParts.isEmpty() && surveyOnly) {
        BeamLine *line = new BeamLine(name);
        newLines.append(line);
        currentParts.append(line->getParts().first());
        // Indexing the new part makes a later surveyPart of the same name reuse this line instead
        // of creating a second one.
        partsByName[name].append(line->getParts().first());
    }
    return true;
}

namespace
{
// One surveyed element as the file gives it.
struct SurveyItem {
    QString name;
    QString funcName;
    float start = 0;
    float end = 0;
    float startX = 0;
    float startY = 0;
    float endX = 0;
    float endY = 0;
};

// The values are rule indexes and so bit numbers in seen; the order must match surveyRules.
enum SurveyAttribute { Name, FuncName, Start, End, StartX, StartY, EndX, EndY };
const AttributeRule<SurveyItem> surveyRules[] = {
    {"name", AttributeTable::text<SurveyItem, &SurveyItem::name>},
    {"funcName", AttributeTable::text<SurveyItem, &SurveyItem::funcName>},
    {"start", AttributeTable::number<SurveyItem, &SurveyItem::start>},
    {"end", AttributeTable::number<SurveyItem, &SurveyItem::end>},
    {"startX", AttributeTable::number<SurveyItem, &SurveyItem::startX>},
    {"startY", AttributeTable::number<SurveyItem, &SurveyItem::startY>},
    {"endX", AttributeTable::number<SurveyItem, &SurveyItem::endX>},
    {"endY", AttributeTable::number<SurveyItem, &SurveyItem::endY>}};
// StartX to EndY are 4 to 7, so the mask is 16 + 32 + 64 + 128 = 240.
const unsigned drawingCoordinates = 1u << StartX | 1u << StartY | 1u << EndX | 1u << EndY;
} // namespace

bool SurveyParser::processEqpData(const QXmlAttributes &atts)
{
    SurveyItem item;
    unsigned seen = 0;
    if (!AttributeTable::read(atts, surveyRules, AttributeWording::angled, item, errorText, &seen))
        return false;
    // In the circular-machine format coordinates are computed from positions later.
    if (kyrFormat)
        seen |= drawingCoordinates;
    if (!AttributeTable::checkRequired(seen,
                                       {{Name, "Missing eqp name"},
                                        {Start, "Missing start coordinate"},
                                        {End, "Missing end coordinate"},
                                        {StartX, "Missing start X coordinate"},
                                        {StartY, "Missing start Y coordinate"},
                                        {EndX, "Missing end X coordinate"},
                                        {EndY, "Missing end Y coordinate"}},
                                       errorText))
        return false;
    float length = item.end - item.start;
    // Lengths under 0.001, negative ones included, become zero: start 12 and end 10 give -2,
    // stored as 0.
    if (double(length) < 0.001)
        length = 0;
    for (BeamLinePart *part : qAsConst(currentParts)) {
        // The ends count as touching: for a part from 100 to 200, an element from 90 to 100 is
        // added and one from 201 to 210 is not. With surveyOnly the range is not tested.
        if (!surveyOnly && !(item.end >= part->getStart() && item.start <= part->getEnd()))
            continue;
        // An element reaching into several parts gets a separate Eqp in each.
        Eqp *eqp = new Eqp(item.name, item.start, length, item.startX, item.startY, item.endX, item.endY);
        if (seen & (1u << FuncName))
            eqp->setFunctionalName(item.funcName);
        part->addSurveyEqp(eqp);
    }
    return true;
}
