#pragma once
// What a page tells about one device: the facts of its card and the kind of
// symbol its widget is drawn with. Copied out of the model, so a page outlives
// the synoptic that placed the device.
#include "ZoltDef.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class Eqp;
class EqpWidget;

class AtlasDevice
{
public:
    enum Kind { Valve, Gauge, Pump, SectorDevice, Other };

    // The facts of a device of the loaded model; widget is the one drawn (may be null).
    static AtlasDevice fromEqp(const Eqp &eqp, const EqpWidget *widget);

    // The symbol a device is drawn with (mapping in the source): from its
    // type, its nature and the type of the widget drawn (EqpWidget::WidgetType).
    static Kind kindOf(ZoltDef::EqpType type, const QString &nature, int widgetType);
    // "valve", "gauge", "pump", "sector" or "other": the names the page's script knows.
    static QString kindName(Kind kind);

    QJsonObject toJson() const;

    QString name;  // data point name
    QString ename; // equipment name
    QString nature;
    Kind kind = Other;
    QString mainPart;
    QStringList sectors;    // before and after (one when they are the same)
    QString line;           // beam line, empty for a device without a place on a line
    QString position;       // along the line, in metres; empty without a line
    QStringList sources;    // interlock sources, in file order
    QStringList interlocks; // devices that name this one as a source
    QString master;
    QStringList slaves; // devices that name this one as their master
};
