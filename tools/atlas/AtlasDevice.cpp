#include "AtlasDevice.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"
#include "EqpWidget.h"
#include "MainPart.h"
#include "Sector.h"

#include <QJsonArray>

namespace
{
QJsonArray array(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}
} // namespace

// The model has no kind of device of its own: the functional type covers only
// passive magnets and the vacuum type only the beam a device sits on. The
// nature does tell, since natures follow the naming of vacuum equipment: the
// second letter after V gives the family (VV.. valves such as VVS, VVI, VVGS;
// VG.. gauges such as VGP, VGR, VGI; VP.. pumps such as VPI, VPG). A sector's
// own device (EqpSectorPco, or any device drawn by a Sector widget) is a
// sector device whatever its nature. Everything else (controllers, racks,
// PLC) is drawn as "other". Natures are compared without regard to case.
AtlasDevice::Kind AtlasDevice::kindOf(ZoltDef::EqpType type, const QString &nature, int widgetType)
{
    if (type == ZoltDef::EqpSectorPco || widgetType == EqpWidget::WidgetSector)
        return SectorDevice;
    const QString upper = nature.toUpper();
    if (upper.startsWith(QLatin1String("VV")))
        return Valve;
    if (upper.startsWith(QLatin1String("VG")))
        return Gauge;
    if (upper.startsWith(QLatin1String("VP")))
        return Pump;
    return Other;
}

QString AtlasDevice::kindName(Kind kind)
{
    switch (kind) {
    case Valve:
        return QStringLiteral("valve");
    case Gauge:
        return QStringLiteral("gauge");
    case Pump:
        return QStringLiteral("pump");
    case SectorDevice:
        return QStringLiteral("sector");
    case Other:
        break;
    }
    return QStringLiteral("other");
}

AtlasDevice AtlasDevice::fromEqp(const Eqp &eqp, const EqpWidget *widget)
{
    AtlasDevice d;
    d.name = eqp.getName();
    d.ename = eqp.getEname();
    d.nature = eqp.getNature();
    d.kind = kindOf(eqp.getType(), eqp.getNature(), widget ? widget->getType() : EqpWidget::WidgetNone);
    const Sector *before = eqp.getSectorBefore();
    const Sector *after = eqp.getSectorAfter();
    if (const MainPart *mp = eqp.getMainPart())
        d.mainPart = mp->getName();
    else if (const MainPart *first = before ? before->getFirstMainPart() : nullptr)
        d.mainPart = first->getName(); // a sector's device belongs where its sector does
    if (before)
        d.sectors.append(before->getName());
    if (after && after != before)
        d.sectors.append(after->getName());
    if (const BeamLinePart *part = eqp.getBeamLinePart()) {
        if (part->getBeamLine())
            d.line = part->getBeamLine()->getName();
        d.position = QString::number(eqp.getStart(), 'g', 6);
    }
    for (const EqpCrossReference &source : eqp.getSources())
        d.sources.append(source.getName());
    for (const Eqp *other : eqp.getItlList())
        d.interlocks.append(other->getName());
    d.master = eqp.getMasterName();
    if (!d.name.isEmpty()) {
        // The pool lists the most recent first; the card shows them in file order.
        const QList<Eqp *> slaves = DataPool::getInstance().findByMasterName(d.name);
        for (auto it = slaves.crbegin(); it != slaves.crend(); ++it) {
            if (!d.slaves.contains((*it)->getName()))
                d.slaves.append((*it)->getName());
        }
    }
    return d;
}

QJsonObject AtlasDevice::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("ename"), ename);
    o.insert(QStringLiteral("nature"), nature);
    o.insert(QStringLiteral("kind"), kindName(kind));
    o.insert(QStringLiteral("mainPart"), mainPart);
    o.insert(QStringLiteral("sectors"), array(sectors));
    o.insert(QStringLiteral("line"), line);
    o.insert(QStringLiteral("position"), position);
    o.insert(QStringLiteral("sources"), array(sources));
    o.insert(QStringLiteral("interlocks"), array(interlocks));
    o.insert(QStringLiteral("master"), master);
    o.insert(QStringLiteral("slaves"), array(slaves));
    return o;
}
