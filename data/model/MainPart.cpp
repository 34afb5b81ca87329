/*
 * Registers main parts read from XML and finds for each the beam line that carries most of its
 * sector parts. Creation goes through add, which checks an element before entering it in a static
 * hash; a second static list gives the same objects by order. Once lines and sectors are loaded,
 * setMainBeamLines counts sector parts by line name and stores the winners, while setMainBeamLine
 * does this for a single main part.
 */
#include "MainPart.h"

#include "AttributeTable_p.h"
#include "BeamLine.h"
#include "DataPool.h"
#include "OrderedRegistry_p.h"
#include "Sector.h"
#include "SectorMainPartMap.h"
#include "SectorPart.h"

#include <QTextStream>

#include <algorithm>

// The order is taken from the registry size before this object is in it: with two main parts
// registered, the next gets 3. Creating several without inserting them would give them the same
// number.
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
    // The list is kept between calls, so code that changes the registry has to consider the
    // rebuild flag.
    static QList<MainPart *> list;
    return OrderedRegistry::ordered(list, getUpdDict(false), rebuild);
}

const QHash<QString, MainPart *> &MainPart::getDict()
{
    return getUpdDict(false);
}

const QList<MainPart *> &MainPart::getOrderedList()
{
    return getUpdOrderedList(false);
}

MainPart *MainPart::find(const QString &name)
{
    return getUpdDict(false).value(name);
}

void MainPart::reset()
{
    // The hash is emptied first so that the list is rebuilt from an empty registry and keeps no
    // pointers to destroyed main parts.
    getUpdDict(true);
    getUpdOrderedList(true);
}

namespace
{
// A <mainPart> element as the file gives it.
struct MainPartElement {
    // Values are collected here first, so a rejected element leaves no trace in the registry.
    // Start and end are not required and stay 0 when absent.
    QString name;
    QString pvssName;
    float start = 0;
    float end = 0;
};

// The enumerators match the positions of the first two rules and must move with them.
enum MainPartAttribute { Name, PvssName };
const AttributeRule<MainPartElement> mainPartRules[] = {
    {"name", AttributeTable::text<MainPartElement, &MainPartElement::name>},
    {"pvssName", AttributeTable::text<MainPartElement, &MainPartElement::pvssName>},
    {"start", AttributeTable::number<MainPartElement, &MainPartElement::start>},
    {"end", AttributeTable::number<MainPartElement, &MainPartElement::end>}};
} // namespace

bool MainPart::add(const QXmlAttributes &attributes, QString &errorText)
{
    MainPartElement element;
    unsigned seen = 0;
    if (!AttributeTable::read(attributes, mainPartRules, AttributeWording::angled, element, errorText,
                              &seen) ||
        !AttributeTable::checkRequired(
            seen, {{Name, "Missing name for main part"}, {PvssName, "Missing pvssName for main part"}},
            errorText))
        return false;
    QHash<QString, MainPart *> &dict = getUpdDict(false);
    // Inserting under an existing name would overwrite the pointer and leak the earlier main part.
    if (dict.contains(element.name)) {
        errorText = QString("Duplicating main part <%1>").arg(element.name);
        return false;
    }
    // The constructor runs before insert does, so the count it reads does not yet include this
    // entry.
    dict.insert(element.name, new MainPart(element.name, element.pvssName, element.start, element.end));
    return true;
}

namespace
{
// Picks the line with the most sector parts; on a tie the line that comes
// first in the data pool's order, so the choice does not depend on hashing.
BeamLine *lineWithMostParts(const QHash<QString, int> &counts, const QHash<QString, int> &lineIndex)
{
    const QList<BeamLine *> &lines = DataPool::getInstance().getLines();
    int best = -1;
    int bestCount = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        int idx = lineIndex.value(it.key(), -1);
        // Names not in the pool have index -1 and are passed over. With counts of 3 for the line
        // at index 4, 3 at index 1 and 2 at index 0, the line at index 1 wins whatever order the
        // hash yields: equal counts go to the lower index.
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
    // Running backwards lets an earlier line overwrite a later one of the same name, so the first
    // index is the one that remains.
    for (int idx = lines.count() - 1; idx >= 0; idx--) {
        lineIndex.insert(lines.at(idx)->getName(), idx);
    }
    return lineIndex;
}
} // namespace

// Goes through the sectors for this main part alone and builds a new line index on each call; for
// the whole registry use setMainBeamLines.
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
    // When no line qualifies, the previous mainLine is kept rather than set to null.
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
        // A sector may have several maps to the same main part, and its parts must count once.
        // Without this list, two such maps and three parts on a line would give 6 instead of 3.
        QList<MainPart *> seen;
        for (const SectorMainPartMap *map : sector->getMpMaps()) {
            MainPart *mainPart = map->getMainPart();
            if (!mainPart || seen.contains(mainPart)) {
                continue;
            }
            seen.append(mainPart);
            // The reference stays valid because nothing is inserted into the outer hash while the
            // inner loop uses it.
            QHash<QString, int> &lineCounts = counts[mainPart];
            for (const SectorPart *part : sector->getParts()) {
                if (part->getLine()) {
                    lineCounts[part->getLine()->getName()]++;
                }
            }
        }
    }
    // Built once and shared by the main parts below, since it does not depend on them.
    const QHash<QString, int> lineIndex = indexLines();
    for (MainPart *mainPart : getOrderedList()) {
        // A main part that no sector refers to gets an empty count table here, so no line is found
        // and its mainLine stays as it was.
        if (BeamLine *line = lineWithMostParts(counts.value(mainPart), lineIndex)) {
            mainPart->mainLine = line;
        }
    }
}

void MainPart::dump(QTextStream &stream, int index) const
{
    // The texts go into one arg call, so a percent sign followed by a digit in a name is not taken
    // for another placeholder.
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
