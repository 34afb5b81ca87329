#include "MainPart.h"

#include "OrderedRegistry_p.h"

#include "BeamLine.h"
#include "DataPool.h"
#include "Sector.h"
#include "SectorMainPartMap.h"
#include "SectorPart.h"

#include <QTextStream>
#include <QXmlAttributes>
#include "ZoltUtils.h"

#include <algorithm>

MainPart::MainPart(const QString &name, const QString &pvssName, float start, float end)
    : name(name), pvssName(pvssName), start(start), end(end), order(getDict().count() + 1), mainLine(nullptr),
      vacTypeMask(0)
{
}

MainPart::~MainPart() = default;

QHash<QString, MainPart *> &MainPart::getUpdDict(bool clear)
{
    static QHash<QString, MainPart *> dict;
    return OrderedRegistry::clearIf(dict, clear);
}

QList<MainPart *> &MainPart::getUpdOrderedList(bool rebuild)
{
    static QList<MainPart *> list;
    return OrderedRegistry::ordered(list, getUpdDict(false), rebuild);
}

const QHash<QString, MainPart *> &MainPart::getDict() { return getUpdDict(false); }

const QList<MainPart *> &MainPart::getOrderedList() { return getUpdOrderedList(false); }

MainPart *MainPart::find(const QString &name) { return getUpdDict(false).value(name); }

void MainPart::reset()
{
    getUpdDict(true);
    getUpdOrderedList(true);
}

bool MainPart::add(const QXmlAttributes &attributes, QString &errorText)
{
    QString mpName, mpPvssName;
    float mpStart = 0, mpEnd = 0;
    for (int idx = 0; idx < attributes.count(); idx++) {
        const QString attrName = attributes.qName(idx);
        const QString value = attributes.value(idx);
        if (value.isEmpty()) {
            errorText = QString("Empty value for <%1> attribute").arg(attrName);
            return false;
        }
        if (attrName == QLatin1String("name")) {
            mpName = value;
        } else if (attrName == QLatin1String("pvssName")) {
            mpPvssName = value;
        } else if (attrName == QLatin1String("start")) {
            if (!ZoltUtils::parseFloatValue(attrName, value, mpStart, errorText)) {
                return false;
            }
        } else if (attrName == QLatin1String("end")) {
            if (!ZoltUtils::parseFloatValue(attrName, value, mpEnd, errorText)) {
                return false;
            }
        } else {
            errorText = QString("Unexpected attribute <%1>").arg(attrName);
            return false;
        }
    }
    if (mpName.isEmpty()) {
        errorText = "Missing name for main part";
        return false;
    }
    if (mpPvssName.isEmpty()) {
        errorText = "Missing pvssName for main part";
        return false;
    }
    QHash<QString, MainPart *> &dict = getUpdDict(false);
    if (dict.contains(mpName)) {
        errorText = QString("Duplicating main part <%1>").arg(mpName);
        return false;
    }
    dict.insert(mpName, new MainPart(mpName, mpPvssName, mpStart, mpEnd));
    return true;
}

namespace {
// Picks the line with the most sector parts; on a tie the line that comes
// first in the data pool's order, so the choice does not depend on hashing.
BeamLine *lineWithMostParts(const QHash<QString, int> &counts, const QHash<QString, int> &lineIndex)
{
    const QList<BeamLine *> &lines = DataPool::getInstance().getLines();
    int best = -1;
    int bestCount = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        int idx = lineIndex.value(it.key(), -1);
        if (idx >= 0 && (it.value() > bestCount || (it.value() == bestCount && idx < best))) {
            bestCount = it.value();
            best = idx;
        }
    }
    return best >= 0 ? lines.at(best) : nullptr;
}

// Index of the first line of each name in the data pool's order.
QHash<QString, int> indexLines()
{
    QHash<QString, int> lineIndex;
    const QList<BeamLine *> &lines = DataPool::getInstance().getLines();
    for (int idx = lines.count() - 1; idx >= 0; idx--) {
        lineIndex.insert(lines.at(idx)->getName(), idx);
    }
    return lineIndex;
}
} // namespace

void MainPart::setMainBeamLine()
{
    QHash<QString, int> counts;
    for (const Sector *sector : Sector::getOrderedList()) {
        if (!sector->isInMainPart(this)) {
            continue;
        }
        for (const SectorPart *part : sector->getParts()) {
            if (part->getLine()) {
                counts[part->getLine()->getName()]++;
            }
        }
    }
    if (BeamLine *line = lineWithMostParts(counts, indexLines())) {
        mainLine = line;
    }
}

void MainPart::setMainBeamLines()
{
    // One pass over the sectors for all main parts together, so the work grows
    // with the number of sector parts, not with main parts times sectors.
    QHash<MainPart *, QHash<QString, int>> counts;
    for (const Sector *sector : Sector::getOrderedList()) {
        QList<MainPart *> seen;
        for (const SectorMainPartMap *map : sector->getMpMaps()) {
            MainPart *mainPart = map->getMainPart();
            if (!mainPart || seen.contains(mainPart)) {
                continue;
            }
            seen.append(mainPart);
            QHash<QString, int> &lineCounts = counts[mainPart];
            for (const SectorPart *part : sector->getParts()) {
                if (part->getLine()) {
                    lineCounts[part->getLine()->getName()]++;
                }
            }
        }
    }
    const QHash<QString, int> lineIndex = indexLines();
    for (MainPart *mainPart : getOrderedList()) {
        if (BeamLine *line = lineWithMostParts(counts.value(mainPart), lineIndex)) {
            mainPart->mainLine = line;
        }
    }
}

void MainPart::dump(QTextStream &stream, int index) const
{
    stream << QString("%1: %2 (order %3) from %4 to %5 main line %6 vacTypeMask %7\n")
                  .arg(QString::number(index).rightJustified(6, ' '), name, QString::number(order),
                       QString::number(start, 'g', 6), QString::number(end, 'g', 6),
                       mainLine ? mainLine->getName() : QString("NULL"), QString::number(vacTypeMask));
}

void MainPart::dumpAll(QTextStream &stream)
{
    const QList<MainPart *> &list = getOrderedList();
    stream << QString("=============== %1 main parts\n").arg(list.count());
    for (int idx = 0; idx < list.count(); idx++) {
        list.at(idx)->dump(stream, idx);
    }
}
