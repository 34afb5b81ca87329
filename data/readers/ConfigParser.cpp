/*
 * Turns the SAX events of the machine configuration into machine parameters, functional-type masks
 * and a list of beam lines. A beamLine start creates currentLine, the start, part and finish
 * elements inside it fill that object, and the beamLine end checks it and moves it to lineList.
 * The parser owns both the open and the completed lines until parsingSuccessful() is called; an
 * error or the destructor deletes what is left. A refused element sets errorText and returns
 * false, which stops the reader.
 */
#include "ConfigParser_p.h"

#include "BeamLine.h"
#include "FunctionalType.h"
#include "ZoltUtils.h"

#include <QXmlAttributes>

ConfigParser::~ConfigParser()
{
    deleteLines();
}

void ConfigParser::deleteLines()
{
    qDeleteAll(lineList);
    lineList.clear();
    lineNames.clear();
    // The open line is not in lineList yet, so it is deleted separately. Nulling it lets the
    // destructor run this again after onError() without a double delete.
    delete currentLine;
    currentLine = nullptr;
}

// Drops the pointers without deleting the lines. getLineList() returns a reference to this same
// list, so the caller must copy the pointers out before calling.
void ConfigParser::parsingSuccessful()
{
    lineList.clear();
    lineNames.clear();
}

bool ConfigParser::startElement(const QString &, const QString &, const QString &qName,
                                const QXmlAttributes &atts)
{
    if (qName == QLatin1String("config")) {
        if (!lineList.isEmpty() || currentLine) {
            errorText = "Unexpected <config> start in the middle of configuration";
            return false;
        }
        return true;
    }
    if (qName == QLatin1String("machine")) {
        const QString name = readNamedAttribute(atts, "name");
        if (name.isEmpty()) {
            errorText = "No 'name' attribute";
            return false;
        }
        machineName = name;
        return true;
    }
    if (qName == QLatin1String("beamLine")) {
        if (currentLine) {
            errorText = "Unexpected beamLine start while another line is not finished yet";
            return false;
        }
        // currentLine is set before parsing, so a line whose attributes are refused is still freed
        // by deleteLines().
        currentLine = new BeamLine();
        return currentLine->parseLineStart(atts, dataPart, errorText);
    }
    if (qName == QLatin1String("start")) {
        if (!currentLine) {
            errorText = "Unexpected connection of beam line start - must be within beamLine";
            return false;
        }
        return currentLine->parseStartConnection(atts, errorText);
    }
    if (qName == QLatin1String("part")) {
        if (!currentLine) {
            errorText = "Unexpected beam line part - must be within beamLine";
            return false;
        }
        return currentLine->parsePart(atts, errorText);
    }
    if (qName == QLatin1String("finish")) {
        if (!currentLine) {
            errorText = "Unexpected connection of beam line finish - must be within beamLine";
            return false;
        }
        return currentLine->parseFinishConnection(atts, errorText);
    }
    if (qName == QLatin1String("minVisibleWidth") || qName == QLatin1String("minDistanceBetweenSectorPCOs") ||
        qName == QLatin1String("kyrFormat"))
        return processValueElement(qName, atts);
    if (qName == QLatin1String("coldDipole"))
        return processFunctionalType(FunctionalType::ColdDipole, atts);
    if (qName == QLatin1String("coldQuadrupole"))
        return processFunctionalType(FunctionalType::ColdQuadrupole, atts);
    if (qName == QLatin1String("warmDipole"))
        return processFunctionalType(FunctionalType::WarmDipole, atts);
    if (qName == QLatin1String("warmQuadrupole"))
        return processFunctionalType(FunctionalType::WarmQuadrupole, atts);
    errorText = QString("Start of unexpected element <%1>").arg(qName);
    return false;
}

bool ConfigParser::processValueElement(const QString &qName, const QXmlAttributes &atts)
{
    const QString value = readNamedAttribute(atts, "value");
    if (value.isEmpty()) {
        errorText = "No 'value' attribute";
        return false;
    }
    if (qName == QLatin1String("kyrFormat")) {
        if (value == QLatin1String("yes")) {
            kyrFormat = true;
        } else if (value == QLatin1String("no")) {
            kyrFormat = false;
        } else {
            errorText = QString("Unexpected value '%1', 'yes' or 'no' were expected").arg(value);
            return false;
        }
        return true;
    }
    bool ok = false;
    if (qName == QLatin1String("minVisibleWidth")) {
        // The detailed message is dropped in favour of the common text below. width is copied to
        // the field on success alone, so a bad value leaves the earlier setting.
        QString unused;
        float width = 0;
        ok = ZoltUtils::parseFloatValue(qName, value, width, unused);
        if (ok)
            minVisibleWidth = width;
    } else {
        const int distance = value.toInt(&ok, 10);
        if (ok)
            minDistanceBetweenSectorPCOs = distance;
    }
    if (!ok) {
        errorText = "Error parsing value";
        return false;
    }
    return true;
}

bool ConfigParser::processFunctionalType(int type, const QXmlAttributes &atts)
{
    QString mask;
    if (!readSoleAttribute(atts, "mask", mask))
        return false;
    // The mask is registered with FunctionalType and not kept in the parser, so deleteLines() does
    // not take it back after a later error.
    FunctionalType::addType(FunctionalType::Type(type), mask);
    return true;
}

bool ConfigParser::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("config")) {
        if (lineList.isEmpty()) {
            errorText = "No beam lines found when end of <config> encountered";
            return false;
        }
        return true;
    }
    if (qName == QLatin1String("beamLine")) {
        if (!currentLine)
            return true;
        // On a failed check or a duplicate name the line stays in currentLine, where deleteLines()
        // finds it.
        if (!currentLine->checkConistency(errorText))
            return false;
        if (lineNames.contains(currentLine->getName())) {
            errorText = "Duplicating line name";
            return false;
        }
        lineNames.insert(currentLine->getName());
        lineList.append(currentLine);
        // lineList holds the line from here on; leaving the pointer set would make deleteLines()
        // free it twice and the next beamLine start fail.
        currentLine = nullptr;
    }
    return true;
}
