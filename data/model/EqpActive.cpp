// Active-device operations of Eqp: reading a device element, checking and
// placing it on the lines, and its interlock sources.
#include "Eqp.h"

#include "BeamLinePart.h"
#include "DataPool.h"
#include "EqpWidgetSet.h"
#include "MainPart.h"
#include "Sector.h"
#include "VacType.h"
#include "ZoltUtils.h"

#include <QXmlAttributes>

#include <algorithm>

Eqp::Eqp(ZoltDef::EqpType type, const QString &name, Sector *sector, const QString &widgetSetName)
    : type(type), name(name), ename(sector ? sector->getName() : QString()), widgetSetName(widgetSetName),
      vacType(sector ? sector->getVacType() : ZoltDef::VacNone), sectorBefore(sector), sectorAfter(sector)
{
}

bool Eqp::parseActive(const QXmlAttributes &attributes, const QMultiHash<QString, BeamLinePart *> &partsByName,
                      QString &errorText)
{
    bool hasPosition = false;
    for (int idx = 0; idx < attributes.count(); idx++) {
        const QString attrName = attributes.qName(idx);
        const QString value = attributes.value(idx);
        if (value.isEmpty()) {
            errorText = QString("Empty value for <%1> attribute").arg(attrName);
            return false;
        }
        if (attrName == QLatin1String("name")) {
            name = value;
        } else if (attrName == QLatin1String("ename")) {
            ename = value;
        } else if (attrName == QLatin1String("nature")) {
            nature = value;
        } else if (attrName == QLatin1String("partition")) {
            if (!partsByName.contains(value)) {
                errorText = QString("Unknown partition <%1>").arg(value);
                return false;
            }
            surveyPartition = value;
        } else if (attrName == QLatin1String("position")) {
            float position;
            if (!ZoltUtils::parseFloatValue(attrName, value, position, errorText)) {
                return false;
            }
            surveyPos = start = position;
            hasPosition = true;
        } else if (attrName == QLatin1String("sector1")) {
            if (!(sectorBefore = Sector::find(value))) {
                errorText = QString("Unknown sector1 <%1>").arg(value);
                return false;
            }
        } else if (attrName == QLatin1String("sector2")) {
            if (!(sectorAfter = Sector::find(value))) {
                errorText = QString("Unknown sector2 <%1>").arg(value);
                return false;
            }
        } else if (attrName == QLatin1String("mainPart")) {
            if (!(mainPart = MainPart::find(value))) {
                errorText = QString("Unknown mainPart <%1>").arg(value);
                return false;
            }
        } else if (attrName == QLatin1String("topMostAncestor")) {
            topMostAncestor = value;
        } else if (attrName == QLatin1String("master")) {
            masterName = value;
        } else if (attrName == QLatin1String("skipOnSynoptic")) {
            if (value == QLatin1String("true")) {
                skipOnSynoptic = true;
            } else if (value == QLatin1String("false")) {
                skipOnSynoptic = false;
            } else {
                errorText = QString("Unexpected value <%1> for attribute <%2>").arg(value, attrName);
                return false;
            }
        } else if (attrName == QLatin1String("widgetSet")) {
            widgetSetName = value;
        } else if (attrName == QLatin1String("labelBefore")) {
            labelBefore = value;
        } else if (attrName == QLatin1String("labelAfter")) {
            labelAfter = value;
        } else if (attrName == QLatin1String("target")) {
            target = value;
        } else {
            errorText = QString("Unexpected attribute <%1>").arg(attrName);
            return false;
        }
    }
    if (hasPosition && surveyPartition.isEmpty()) {
        errorText = "position without partition for eqp";
        return false;
    }
    if (!surveyPartition.isEmpty() && !hasPosition) {
        errorText = "position is missing for eqp";
        return false;
    }
    if (!checkActiveFilling(errorText)) {
        return false;
    }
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
    if (!mainPart) {
        errorText = (sectorBefore || sectorAfter) ? "mainPart is missing for eqp"
                                                  : "sector or main part reference is missing for eqp";
        return false;
    }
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

bool Eqp::parseSource(const QXmlAttributes &attributes, QString &errorText)
{
    QString sourceName;
    int sourceIndex = -1;
    for (int idx = 0; idx < attributes.count(); idx++) {
        const QString attrName = attributes.qName(idx);
        const QString value = attributes.value(idx);
        if (value.isEmpty()) {
            errorText = QString("Empty value for <%1> attribute").arg(attrName);
            return false;
        }
        if (attrName == QLatin1String("name")) {
            for (const EqpCrossReference &source : qAsConst(sources)) {
                if (source.getName() == value) {
                    errorText = QString("duplicating source <%1>").arg(value);
                    return false;
                }
            }
            sourceName = value;
        } else if (attrName == QLatin1String("index")) {
            bool ok = false;
            int number = value.toInt(&ok, 10);
            if (!ok) {
                errorText = QString("Failed to convert value of attribute <%1> to integer: %2").arg(attrName, value);
                return false;
            }
            for (const EqpCrossReference &source : qAsConst(sources)) {
                if (source.getIndex() == number) {
                    errorText = QString("duplicating source index %1").arg(number);
                    return false;
                }
            }
            sourceIndex = number;
        } else {
            errorText = QString("Unexpected attribute <%1>").arg(attrName);
            return false;
        }
    }
    if (sourceName.isEmpty()) {
        errorText = "empty source ";
        return false;
    }
    sources.append(EqpCrossReference(sourceName, sourceIndex));
    return true;
}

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
        errorText = QString("%1 (%2): unknown source index %3").arg(ename, name, QString::number(sourceIndex));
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
    return false;
}

void Eqp::postProcess(QStringList &errors)
{
    const DataPool &pool = DataPool::getInstance();
    for (const EqpCrossReference &source : qAsConst(sources)) {
        if (Eqp *found = pool.findEqpByName(source.getName())) {
            found->itlList.append(this);
        } else {
            errors.append(QString("Unknown source %1 for %2").arg(source.getName(), name));
        }
    }
}

EqpWidget *Eqp::getWidget(EqpWidget::VerticalPosition position, bool alternative) const
{
    return EqpWidgetSet::getWidget(widgetSetName, position, alternative);
}

EqpWidget *Eqp::getWidget(bool reverse, bool alternative) const
{
    return EqpWidgetSet::getWidget(widgetSetName, reverse, alternative);
}
