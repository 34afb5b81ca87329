// Active-device operations of Eqp: reading a device element, checking and
// placing it on the lines, and its interlock sources.
#include "Eqp.h"

#include "AttributeTable_p.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "EqpWidgetSet.h"
#include "MainPart.h"
#include "Sector.h"
#include "VacType.h"
#include "ZoltUtils.h"

#include <QXmlAttributes>

#include <algorithm>

// The same sector stands on both sides, so isSectorBorder() is false for such a device. A null
// sector is accepted and leaves ename empty and the vacuum type at VacNone.
Eqp::Eqp(ZoltDef::EqpType type, const QString &name, Sector *sector, const QString &widgetSetName)
    : type(type), name(name), ename(sector ? sector->getName() : QString()), widgetSetName(widgetSetName),
      vacType(sector ? sector->getVacType() : ZoltDef::VacNone), sectorBefore(sector), sectorAfter(sector)
{
}

namespace
{
// A device element being read into an item, with the parts its partition must name.
struct DeviceElement {
    // The rules write straight into the item, so a read that fails halfway leaves it partly
    // filled.
    Eqp &eqp;
    const QMultiHash<QString, BeamLinePart *> &partsByName;
};

// "Unknown partition <%1>", "Unknown sector1 <%1>" and so on.
QString unknownName(const QString &attribute, const QString &value)
{
    return QString("Unknown %1 <%2>").arg(attribute, value);
}

// The field is a template argument, so one function body serves both sector attributes and still
// fits the rule table. A failed lookup leaves the field null.
template <Sector *Eqp::*Field>
bool deviceSector(DeviceElement &device, const QString &name, const QString &value, QString &errorText)
{
    if ((device.eqp.*Field = Sector::find(value)))
        return true;
    errorText = unknownName(name, value);
    return false;
}

// Accepts an empty value too; the required texts are checked after the whole element has been
// read.
template <QString Eqp::*Field>
bool deviceText(DeviceElement &device, const QString &, const QString &value, QString &)
{
    device.eqp.*Field = value;
    return true;
}
} // namespace

bool Eqp::parseActive(const QXmlAttributes &attributes,
                      const QMultiHash<QString, BeamLinePart *> &partsByName, QString &errorText)
{
    using Rule = AttributeRule<DeviceElement>;
    // These are the positions of the first five rules in the table and also the bit numbers in
    // seen, so both orders must stay the same. With name, partition and position read, seen is 1 +
    // 8 + 16 = 25, and testing it against 1 << Position, which is 16, finds the position.
    enum { Name, Ename, Nature, Partition, Position };
    static const Rule rules[] = {
        {"name", deviceText<&Eqp::name>},
        {"ename", deviceText<&Eqp::ename>},
        {"nature", deviceText<&Eqp::nature>},
        {"partition",
         [](DeviceElement &d, const QString &name, const QString &value, QString &errorText) {
             if (!d.partsByName.contains(value)) {
                 errorText = unknownName(name, value);
                 return false;
             }
             d.eqp.surveyPartition = value;
             return true;
         }},
        {"position",
         [](DeviceElement &d, const QString &name, const QString &value, QString &errorText) {
             if (!ZoltUtils::parseFloatValue(name, value, d.eqp.start, errorText))
                 return false;
             // Both positions start out equal; a later setStart() changes start alone and leaves
             // the surveyed value.
             d.eqp.surveyPos = d.eqp.start;
             return true;
         }},
        {"sector1", deviceSector<&Eqp::sectorBefore>},
        {"sector2", deviceSector<&Eqp::sectorAfter>},
        {"mainPart",
         [](DeviceElement &d, const QString &name, const QString &value, QString &errorText) {
             if ((d.eqp.mainPart = MainPart::find(value)))
                 return true;
             errorText = unknownName(name, value);
             return false;
         }},
        {"topMostAncestor", deviceText<&Eqp::topMostAncestor>},
        {"master", deviceText<&Eqp::masterName>},
        {"skipOnSynoptic",
         [](DeviceElement &d, const QString &name, const QString &value, QString &errorText) {
             return AttributeTable::parseBool(name, value, "Unexpected value <%1> for attribute <%2>",
                                              d.eqp.skipOnSynoptic, errorText);
         }},
        {"widgetSet", deviceText<&Eqp::widgetSetName>},
        {"labelBefore", deviceText<&Eqp::labelBefore>},
        {"labelAfter", deviceText<&Eqp::labelAfter>},
        {"target", deviceText<&Eqp::target>}};
    DeviceElement element{*this, partsByName};
    unsigned seen = 0;
    if (!AttributeTable::read(attributes, rules, AttributeWording::angled, element, errorText, &seen)) {
        return false;
    }
    const bool hasPosition = seen & (1u << Position);
    const bool hasPartition = seen & (1u << Partition);
    // Partition and position come as a pair or not at all. A device with neither passes, since an
    // active item may have no place on a line. The mask is tested rather than the value because 0
    // is also the default position.
    if (hasPosition && !hasPartition) {
        errorText = "position without partition for eqp";
        return false;
    }
    if (hasPartition && !hasPosition) {
        errorText = "position is missing for eqp";
        return false;
    }
    if (!checkActiveFilling(errorText)) {
        return false;
    }
    // Set last, so an item cleared before the read keeps type EqpNone after a failure and still
    // counts as empty.
    type = ZoltDef::EqpActive;
    return true;
}

bool Eqp::checkActiveFilling(QString &errorText)
{
    if (name.isEmpty()) {
        errorText = "name is missing for eqp";
        return false;
    }
    if (ename.isEmpty()) {
        errorText = "ename is missing for eqp";
        return false;
    }
    if (nature.isEmpty()) {
        errorText = "nature is missing for eqp";
        return false;
    }
    // The main part is required even when sectors are given; the sectors only decide which message
    // is reported.
    if (!mainPart) {
        errorText = (sectorBefore || sectorAfter) ? "mainPart is missing for eqp"
                                                  : "sector or main part reference is missing for eqp";
        return false;
    }
    // Decoded from the device name, so this has to follow the check that the name is filled.
    vacType = VacType::decodeFromName(name);
    return true;
}

bool Eqp::placeInGeography(const QMultiHash<QString, BeamLinePart *> &partsByName, QString &errorText)
{
    QList<BeamLinePart *> candidates = partsByName.values(surveyPartition);
    if (candidates.isEmpty()) {
        errorText = QString("Unknown partition <%1>").arg(surveyPartition);
        return false;
    }
    // The hash lists the latest insertion first; offer in line order.
    std::reverse(candidates.begin(), candidates.end());
    bool placed = false;
    // The loop goes on after a success, because several line parts can carry the same partition
    // name and each is offered the device. One acceptance is enough; the call fails only when all
    // refuse.
    for (BeamLinePart *part : qAsConst(candidates)) {
        if (part->addActiveEqp(*this)) {
            placed = true;
        }
    }
    if (!placed) {
        errorText = "No partition to place eqp";
        return false;
    }
    return true;
}

namespace
{
// A source element being read for an item.
struct SourceElement {
    // The sources accepted so far, used only to look for duplicates. The new source is kept apart
    // in name and index until the element has passed.
    const QList<EqpCrossReference> &sources;
    QString name;
    int index = -1;
};
} // namespace

bool Eqp::parseSource(const QXmlAttributes &attributes, QString &errorText)
{
    static const AttributeRule<SourceElement> rules[] = {
        {"name",
         [](SourceElement &s, const QString &, const QString &value, QString &errorText) {
             for (const EqpCrossReference &source : s.sources) {
                 if (source.getName() == value) {
                     errorText = QString("duplicating source <%1>").arg(value);
                     return false;
                 }
             }
             s.name = value;
             return true;
         }},
        {"index", [](SourceElement &s, const QString &name, const QString &value, QString &errorText) {
             int number = -1;
             if (!AttributeTable::parseInt(name, value, number, errorText))
                 return false;
             // Given indices must differ within one device. With sources 0 and 1 present, another
             // 1 is refused. A source without this attribute keeps -1.
             for (const EqpCrossReference &source : s.sources) {
                 if (source.getIndex() == number) {
                     errorText = QString("duplicating source index %1").arg(number);
                     return false;
                 }
             }
             s.index = number;
             return true;
         }}};
    SourceElement element{sources, QString(), -1};
    if (!AttributeTable::read(attributes, rules, AttributeWording::angled, element, errorText))
        return false;
    // Covers both a missing name attribute and one with an empty value.
    if (element.name.isEmpty()) {
        errorText = "empty source ";
        return false;
    }
    sources.append(EqpCrossReference(element.name, element.index));
    return true;
}

// Makes the named source the only active one; an empty name switches all of them off. The name is
// looked up before any flag changes, so an unknown name leaves the previous selection as it was.
bool Eqp::setActiveSource(const QString &sourceName, QString &errorText)
{
    if (sourceName.isEmpty()) {
        for (EqpCrossReference &source : sources) {
            source.setActive(false);
        }
        return true;
    }
    bool known = false;
    for (const EqpCrossReference &source : qAsConst(sources)) {
        if (source.getName() == sourceName) {
            known = true;
            break;
        }
    }
    if (!known) {
        errorText = QString("%1 (%2): unknown source name %3").arg(ename, name, sourceName);
        return false;
    }
    for (EqpCrossReference &source : sources) {
        source.setActive(source.getName() == sourceName);
    }
    return true;
}

// Same selection by index, where a negative value switches everything off; a source stored with
// index -1 therefore can't be selected this way. With indices 0, 2 and 5, the call with 2 leaves
// the flags false, true, false.
bool Eqp::setActiveSource(int sourceIndex, QString &errorText)
{
    if (sourceIndex < 0) {
        for (EqpCrossReference &source : sources) {
            source.setActive(false);
        }
        return true;
    }
    bool known = false;
    for (const EqpCrossReference &source : qAsConst(sources)) {
        if (source.getIndex() == sourceIndex) {
            known = true;
            break;
        }
    }
    if (!known) {
        errorText =
            QString("%1 (%2): unknown source index %3").arg(ename, name, QString::number(sourceIndex));
        return false;
    }
    for (EqpCrossReference &source : sources) {
        source.setActive(source.getIndex() == sourceIndex);
    }
    return true;
}

bool Eqp::isSourceActive(const QString &sourceName) const
{
    for (const EqpCrossReference &source : sources) {
        if (source.getName() == sourceName) {
            return source.isActive();
        }
    }
    // An unknown name gives the same answer as a known but inactive source.
    return false;
}

// Needs the pool's name dictionary, which activePostParse() builds before it calls this for the
// devices. A second call on the same item would enter it in the lists again.
void Eqp::postProcess(QStringList &errors)
{
    const DataPool &pool = DataPool::getInstance();
    for (const EqpCrossReference &source : qAsConst(sources)) {
        if (Eqp *found = pool.findEqpByName(source.getName())) {
            // The link is stored in reverse: the source device lists the devices that depend on
            // it. If A names B as a source, A goes into B's itlList.
            found->itlList.append(this);
        } else {
            errors.append(QString("Unknown source %1 for %2").arg(source.getName(), name));
        }
    }
}

// The set is looked up by name on each call, so the item itself stores no widget pointer.
EqpWidget *Eqp::getWidget(EqpWidget::VerticalPosition position, bool alternative) const
{
    return EqpWidgetSet::getWidget(widgetSetName, position, alternative);
}

EqpWidget *Eqp::getWidget(bool reverse, bool alternative) const
{
    return EqpWidgetSet::getWidget(widgetSetName, reverse, alternative);
}
