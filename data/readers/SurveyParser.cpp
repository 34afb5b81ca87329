#include "SurveyParser_p.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"
#include "ZoltUtils.h"

#include <QXmlAttributes>

SurveyParser::SurveyParser(bool surveyOnly, QList<BeamLine *> &lines) : lines(lines), surveyOnly(surveyOnly)
{
    for (BeamLine *line : qAsConst(lines)) {
        for (BeamLinePart *part : line->getParts())
            partsByName[part->getName()].append(part);
    }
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
    const QString name = atts.value(QLatin1String("name"));
    if (name.isEmpty()) {
        errorText = "Empty survey partition name";
        return false;
    }
    partitionOpen = true;
    currentParts = partsByName.value(name);
    if (currentParts.isEmpty() && surveyOnly) {
        BeamLine *line = new BeamLine(name);
        lines.append(line);
        currentParts.append(line->getParts().first());
        partsByName[name].append(line->getParts().first());
    }
    return true;
}

bool SurveyParser::processEqpData(const QXmlAttributes &atts)
{
    // In the circular-machine format coordinates are computed from positions later.
    const bool coordsOptional = DataPool::getInstance().isKyrFormat();
    bool haveStart = false, haveEnd = false;
    bool haveStartX = coordsOptional, haveStartY = coordsOptional;
    bool haveEndX = coordsOptional, haveEndY = coordsOptional;
    QString name, funcName;
    bool haveFuncName = false;
    float start = 0, end = 0, startX = 0, startY = 0, endX = 0, endY = 0;
    for (int i = 0; i < atts.count(); i++) {
        const QString attrName = atts.qName(i);
        const QString value = atts.value(i);
        if (value.isEmpty()) {
            errorText = QString("Empty value for <%1> attribute").arg(attrName);
            return false;
        }
        float *target = nullptr;
        bool *present = nullptr;
        if (attrName == QLatin1String("name")) {
            name = value;
            continue;
        }
        if (attrName == QLatin1String("funcName")) {
            funcName = value;
            haveFuncName = true;
            continue;
        }
        if (attrName == QLatin1String("start")) {
            target = &start;
            present = &haveStart;
        } else if (attrName == QLatin1String("end")) {
            target = &end;
            present = &haveEnd;
        } else if (attrName == QLatin1String("startX")) {
            target = &startX;
            present = &haveStartX;
        } else if (attrName == QLatin1String("startY")) {
            target = &startY;
            present = &haveStartY;
        } else if (attrName == QLatin1String("endX")) {
            target = &endX;
            present = &haveEndX;
        } else if (attrName == QLatin1String("endY")) {
            target = &endY;
            present = &haveEndY;
        } else {
            errorText = QString("Unexpected attribute <%1>").arg(attrName);
            return false;
        }
        if (!ZoltUtils::parseFloatValue(attrName, value, *target, errorText))
            return false;
        *present = true;
    }
    const struct {
        bool present;
        const char *message;
    } checks[] = {{!name.isEmpty(), "Missing eqp name"},      {haveStart, "Missing start coordinate"},
                  {haveEnd, "Missing end coordinate"},        {haveStartX, "Missing start X coordinate"},
                  {haveStartY, "Missing start Y coordinate"}, {haveEndX, "Missing end X coordinate"},
                  {haveEndY, "Missing end Y coordinate"}};
    for (const auto &check : checks) {
        if (!check.present) {
            errorText = check.message;
            return false;
        }
    }
    float length = end - start;
    if (double(length) < 0.001)
        length = 0;
    for (BeamLinePart *part : qAsConst(currentParts)) {
        if (!surveyOnly && !(end >= part->getStart() && start <= part->getEnd()))
            continue;
        Eqp *eqp = new Eqp(name, start, length, startX, startY, endX, endY);
        if (haveFuncName)
            eqp->setFunctionalName(funcName);
        part->addSurveyEqp(eqp);
    }
    return true;
}
