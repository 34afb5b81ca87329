#pragma once
// Reader of the active equipment file: main parts, sectors with their sector
// devices, widget sets and the controllable devices with their sources.
#include "Eqp.h"
#include "ZoltXmlHandler_p.h"

#include <QList>
#include <QMultiHash>
#include <QString>

#include <memory>
#include <vector>

class BeamLine;
class BeamLinePart;
class EqpWidgetSet;

class ActiveEqpParser : public ZoltXmlHandler
{
public:
    // machine: the name the file must be generated for. lines: the loaded
    // beam lines, on whose parts devices are placed.
    ActiveEqpParser(const QString &machine, const QList<BeamLine *> &lines);
    ~ActiveEqpParser() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;

    const QString &getTimeStamp() const { return timeStamp; }
    // Devices without a place on a line and sector devices, in file order,
    // also after a failed read; the caller owns them.
    std::vector<std::unique_ptr<Eqp>> takeControllers();

private:
    bool processMachine(const QXmlAttributes &atts);
    bool processTimeStamp(const QXmlAttributes &atts);
    bool processWidgetSetStart(const QXmlAttributes &atts);
    bool processWidgetStart(const QXmlAttributes &atts);

    QString expectedMachine;
    QString timeStamp;
    QMultiHash<QString, BeamLinePart *> partsByName;
    std::vector<std::unique_ptr<Eqp>> controllers;
    Eqp currentEqp;
    EqpWidgetSet *currentSet = nullptr; // owned by the widget-set registry
};
