/*
 * Turns the element events of the active equipment file into registered main parts and sectors,
 * widget sets and devices. startElement dispatches on the element name, and a false return with
 * errorText reports a failure. A device is gathered in currentEqp from its start tag through its
 * sources and is placed or stored only at its end tag; currentSet likewise links a widget set to
 * the widgets inside it. Main parts have to come before the sectors that refer to them.
 */
#include "ActiveEqpParser_p.h"

#include "AttributeTable_p.h"
#include "BeamLine.h"
#include "BeamLinePart.h"
#include "EqpWidget.h"
#include "EqpWidgetSet.h"
#include "MainPart.h"
#include "Sector.h"

#include <QXmlAttributes>

ActiveEqpParser::ActiveEqpParser(const QString &machine, const QList<BeamLine *> &lines)
    : expectedMachine(machine)
{
    // A multi-hash because parts of different lines may share a name, and both must stay findable.
    // Parts without items are left out, so devices are not matched to them.
    for (BeamLine *line : lines) {
        for (BeamLinePart *part : line->getParts()) {
            if (!part->isEmpty()) {
                partsByName.insert(part->getName(), part);
            }
        }
    }
}

ActiveEqpParser::~ActiveEqpParser() = default;

std::vector<std::unique_ptr<Eqp>> ActiveEqpParser::takeControllers()
{
    std::vector<std::unique_ptr<Eqp>> taken;
    // The swap leaves the member empty, so a second call returns no devices.
    taken.swap(controllers);
    return taken;
}

bool ActiveEqpParser::startElement(const QString &, const QString &, const QString &qName,
                                   const QXmlAttributes &atts)
{
    if (qName == QLatin1String("controllable") || qName == QLatin1String("version")) {
        return true;
    }
    if (qName == QLatin1String("machine")) {
        return processMachine(atts);
    }
    if (qName == QLatin1String("timeStamp")) {
        return processTimeStamp(atts);
    }
    if (qName == QLatin1String("mainPart")) {
        return MainPart::add(atts, errorText);
    }
    if (qName == QLatin1String("sector")) {
        // Sector devices join the same vector as the unplaced devices, which keeps the two kinds
        // in file order.
        return Sector::add(atts, controllers, errorText);
    }
    if (qName == QLatin1String("widgetSet")) {
        return processWidgetSetStart(atts);
    }
    if (qName == QLatin1String("widgetConfig")) {
        return processWidgetStart(atts);
    }
    if (qName == QLatin1String("eqp")) {
        // The one Eqp object is reused for each device, so values of the previous one must go
        // before parsing.
        currentEqp.clear();
        return currentEqp.parseActive(atts, partsByName, errorText);
    }
    if (qName == QLatin1String("source")) {
        if (currentEqp.isEmpty()) {
            errorText = QString("start of element <%1> NOT inside Eqp element").arg(qName);
            return false;
        }
        return currentEqp.parseSource(atts, errorText);
    }
    errorText = QString("Start of unexpected element <%1>").arg(qName);
    return false;
}

bool ActiveEqpParser::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("eqp")) {
        if (currentEqp.isEmpty()) {
            errorText = "end of empty Eqp";
            return false;
        }
        // A survey partition means the device has a place on a beam line. Without one it is kept
        // as a controller.
        if (!currentEqp.getSurveyPartition().isEmpty()) {
            return currentEqp.placeInGeography(partsByName, errorText);
        }
        // Stores a copy, because currentEqp is overwritten by the next device.
        controllers.push_back(std::make_unique<Eqp>(currentEqp));
        return true;
    }
    if (qName == QLatin1String("widgetSet")) {
        if (currentSet && currentSet->isEmpty()) {
            errorText = "Empty widget set";
            return false;
        }
        // Only the pointer is dropped, which lets the next set start; the registry keeps the set.
        currentSet = nullptr;
        return true;
    }
    // Nothing is left to finish for these, but they are listed so that an unknown name is still an
    // error.
    if (qName == QLatin1String("controllable") || qName == QLatin1String("machine") ||
        qName == QLatin1String("version") || qName == QLatin1String("timeStamp") ||
        qName == QLatin1String("mainPart") || qName == QLatin1String("sector") ||
        qName == QLatin1String("widgetConfig") || qName == QLatin1String("source")) {
        return true;
    }
    errorText = QString("End of unexpected element <%1>").arg(qName);
    return false;
}

bool ActiveEqpParser::processMachine(const QXmlAttributes &atts)
{
    static const AttributeRule<ActiveEqpParser> rules[] = {
        {"name", [](ActiveEqpParser &parser, const QString &, const QString &value, QString &errorText) {
             // Compared while the attribute is read, so a file for another machine is refused at
             // this element, before the elements after it are loaded.
             if (value == parser.expectedMachine)
                 return true;
             errorText =
                 QString("File is generated for <%1>, expected <%2>").arg(value, parser.expectedMachine);
             return false;
         }}};
    return AttributeTable::read(atts, rules, AttributeWording::angled, *this, errorText);
}

bool ActiveEqpParser::processTimeStamp(const QXmlAttributes &atts)
{
    static const AttributeRule<ActiveEqpParser> rules[] = {
        {"value", AttributeTable::text<ActiveEqpParser, &ActiveEqpParser::timeStamp>}};
    return AttributeTable::read(atts, rules, AttributeWording::angled, *this, errorText);
}

bool ActiveEqpParser::processWidgetSetStart(const QXmlAttributes &atts)
{
    // Sets cannot nest: a second start would redirect the remaining widgets to the wrong set.
    if (currentSet) {
        errorText = "Unexpected start of widget set while another set is being processed";
        return false;
    }
    currentSet = EqpWidgetSet::fromXml(atts, errorText);
    return currentSet != nullptr;
}

bool ActiveEqpParser::processWidgetStart(const QXmlAttributes &atts)
{
    if (!currentSet) {
        errorText = "Widget config NOT within widget set";
        return false;
    }
    std::unique_ptr<EqpWidget> widget = EqpWidget::fromXml(atts, errorText);
    // A widget that failed to parse is null and stops here; otherwise ownership moves to the set,
    // which can still refuse it.
    return widget && currentSet->addWidget(std::move(widget), errorText);
}
