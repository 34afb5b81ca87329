/*
 * Creates sectors from element attributes, registers them by name, and answers which sectors
 * belong to a main part, hold a device or lie on a beam line. The dictionary and the list sorted
 * from it are function-local statics behind getUpdDict and getUpdOrderedList: lookups by name use
 * the first, searches in sector order the second. Adding a sector does not touch a list that is
 * already built, so rebuildOrderedList has to run after sectors or their orders change. A main
 * part must be registered before a sector that names it is added.
 */
#include "Sector.h"

#include "AttributeTable_p.h"
#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"
#include "KyrRegion.h"
#include "MainPart.h"
#include "OrderedRegistry_p.h"
#include "SectorMainPartMap.h"
#include "VacType.h"
#include "ZoltUtils.h"

#include <QTextStream>
#include <QXmlAttributes>

#include <algorithm>

// Starts at 1 because an order of 0 marks a sector that has no place yet.
int Sector::nextOrderValue = 1;

// The vacuum type is decoded from the name alone, so the name must be final here. Construction
// does not register the sector; add does that.
Sector::Sector(const QString &name, const QString &pvssName, float start, float end)
    : name(name), pvssName(pvssName), eqp(nullptr), start(start), end(end),
      vacType(VacType::decodeFromName(name)), order(0), redStartEqp(nullptr), redStart(0), redEndEqp(nullptr),
      redEnd(0), blueStartEqp(nullptr), blueStart(0), blueEndEqp(nullptr), blueEnd(0), crossStartEqp(nullptr),
      crossStart(0), crossEndEqp(nullptr), crossEnd(0), onRedBeam(false), onBlueBeam(false),
      onCrossBeam(false), outer(false), redOut(false)
{
}

Sector::~Sector()
{
    // Maps and parts belong to the sector. The device in eqp is left alone because the vector
    // passed to add owns it.
    qDeleteAll(mpMaps);
    qDeleteAll(parts);
}

// ---------------------------------------------------------------- registry

QHash<QString, Sector *> &Sector::getUpdDict(bool clear)
{
    // A local static is built on first use, so callers do not depend on the initialization order
    // of other source files. With clear, pointers obtained earlier from the dictionary dangle.
    static QHash<QString, Sector *> dict;
    return OrderedRegistry::clearIf(dict, clear);
}

QList<Sector *> &Sector::getUpdOrderedList(bool rebuild)
{
    static QList<Sector *> list;
    // A filled list is returned as it stands even if the dictionary has grown since; only rebuild
    // or an empty list triggers sorting. Sectors still at order 0 sort ahead of the numbered ones.
    return OrderedRegistry::ordered(list, getUpdDict(false), rebuild);
}

const QHash<QString, Sector *> &Sector::getDict()
{
    return getUpdDict(false);
}

const QList<Sector *> &Sector::getOrderedList()
{
    return getUpdOrderedList(false);
}

Sector *Sector::find(const QString &name)
{
    // QHash::value gives null for an unknown name and, unlike operator[] on a mutable hash,
    // inserts nothing.
    return getUpdDict(false).value(name);
}

void Sector::reset()
{
    // The dictionary goes first: rebuilding from the emptied dictionary leaves an empty list. In
    // the reverse order the list would keep pointers to destroyed sectors.
    getUpdDict(true);
    getUpdOrderedList(true);
    nextOrderValue = 1;
}

void Sector::rebuildOrderedList()
{
    getUpdOrderedList(true);
}

// ---------------------------------------------------------------- reading

namespace
{
// A <sector> element as the file gives it.
struct SectorElement {
    QString name;
    QString pvssName;
    QString mainPart;
    QString domain;
    QString eqpName;
    QString widgetSet;
    float start = 0;
    float end = 0;
    bool outer = false;
};

bool readOuter(SectorElement &element, const QString &name, const QString &value, QString &errorText)
{
    return AttributeTable::parseBool(name, value, "Unexpected value <%1> for attribute <%2>", element.outer,
                                     errorText);
}

// These values are the positions of the first four rows in sectorRules, which is how checkRequired
// finds them in the seen mask. Domain is 3, the row of "domain", so a row inserted before it must
// be matched here.
enum SectorAttribute { Name, PvssName, MainPartName, Domain };
const AttributeRule<SectorElement> sectorRules[] = {
    {"name", AttributeTable::text<SectorElement, &SectorElement::name>},
    {"pvssName", AttributeTable::text<SectorElement, &SectorElement::pvssName>},
    {"mainPart", AttributeTable::text<SectorElement, &SectorElement::mainPart>},
    {"domain", AttributeTable::text<SectorElement, &SectorElement::domain>},
    {"eqpName", AttributeTable::text<SectorElement, &SectorElement::eqpName>},
    {"widgetSet", AttributeTable::text<SectorElement, &SectorElement::widgetSet>},
    {"start", AttributeTable::number<SectorElement, &SectorElement::start>},
    {"end", AttributeTable::number<SectorElement, &SectorElement::end>},
    {"outer", readOuter}};
} // namespace

bool Sector::add(const QXmlAttributes &attributes, std::vector<std::unique_ptr<Eqp>> &sectorDevices,
                 QString &errorText)
{
    SectorElement element;
    unsigned seen = 0;
    // The required attributes are checked only after a successful read, so a reading error keeps
    // its own message.
    if (!AttributeTable::read(attributes, sectorRules, AttributeWording::angled, element, errorText, &seen) ||
        !AttributeTable::checkRequired(seen,
                                       {{Name, "Missing name for sector"},
                                        {PvssName, "Missing pvssName for sector"},
                                        {MainPartName, "Missing name for main part"},
                                        {Domain, "Missing name for domain"}},
                                       errorText))
        return false;
    // Looked up before any sector is created, so an unknown main part leaves the registry
    // unchanged.
    MainPart *mainPart = MainPart::find(element.mainPart);
    if (!mainPart) {
        errorText = QString("Main part <%1> is not found\n").arg(element.mainPart);
        return false;
    }
    Sector *sector = find(element.name);
    if (!sector) {
        // A repeated element only adds a main-part membership.
        sector = new Sector(element.name, element.pvssName, element.start, element.end);
        sector->outer = element.outer;
        getUpdDict(false).insert(element.name, sector);
        if (!element.eqpName.isEmpty()) {
            // The device gets a pointer to the sector and the sector keeps a plain pointer back.
            // That pointer survives growth of the vector, since only the unique_ptr moves, not the
            // device.
            sectorDevices.push_back(
                std::make_unique<Eqp>(ZoltDef::EqpSectorPco, element.eqpName, sector, element.widgetSet));
            sector->eqp = sectorDevices.back().get();
        }
    }
    // This can fail only for a sector that was already known, because a new one has no maps yet.
    // For a known sector the other attributes of the repeated element are ignored.
    return sector->addMainPartMap(mainPart, element.domain, errorText);
}

bool Sector::addMainPartMap(MainPart *mainPart, const QString &domain, QString &errorText)
{
    // Keeps each main part at most once in mpMaps, whatever the domain text says.
    if (isInMainPart(mainPart)) {
        errorText = QString("Duplicating reference to main part <%1>").arg(mainPart->getName());
        return false;
    }
    mpMaps.append(new SectorMainPartMap(mainPart, domain));
    // The main part learns the sector's vacuum type along with the membership, so both are
    // recorded together.
    mainPart->addVacType(vacType);
    return true;
}

// ---------------------------------------------------------------- membership

MainPart *Sector::getFirstMainPart() const
{
    // Maps are appended as elements are read, so this is the main part named by the sector's first
    // element.
    return mpMaps.isEmpty() ? nullptr : mpMaps.first()->getMainPart();
}

bool Sector::isInMainPart(const MainPart *mainPart) const
{
    for (const SectorMainPartMap *map : mpMaps) {
        if (map->getMainPart() == mainPart) {
            return true;
        }
    }
    return false;
}

bool Sector::hasCommonMainPart(const Sector *other) const
{
    // A null sector, or this sector having no maps, counts as sharing a main part.
    if (!other || mpMaps.isEmpty()) {
        return true;
    }
    for (const SectorMainPartMap *map : other->mpMaps) {
        if (isInMainPart(map->getMainPart())) {
            return true;
        }
    }
    return false;
}

bool Sector::isVisible() const
{
    // Without parts there is no line to judge by, so the data format decides.
    if (parts.isEmpty()) {
        return DataPool::getInstance().isKyrFormat();
    }
    for (const SectorPart *part : parts) {
        // One part on a line that is not hidden is enough; parts without a line do not count.
        if (part->getLine() && !part->getLine()->isHidden()) {
            return true;
        }
    }
    return false;
}

SectorPart *Sector::findPartOnBeamLine(const BeamLine *line) const
{
    SectorPart *best = nullptr;
    int bestPartIdx = 0;
    for (SectorPart *part : parts) {
        if (!part->isOnBeamLine(line)) {
            continue;
        }
        int partIdx = line->getPartIdx(part->getStartPart());
        // Picks the smallest pair of part index and start item index. With starts (3,5), (2,9) and
        // (2,4), the second wins because 2 < 3, then the third because the parts are equal and 4 <
        // 9. On a full tie the earlier part in the list stays.
        if (!best || partIdx < bestPartIdx ||
            (partIdx == bestPartIdx && part->getStartEqpIdx() < best->getStartEqpIdx())) {
            best = part;
            bestPartIdx = partIdx;
        }
    }
    return best;
}

SectorPart *Sector::findPartOnBeamLine(const BeamLine *line, const MainPart *mainPart) const
{
    // The main part only decides whether to search at all; the part found is not itself matched
    // against it.
    return isInMainPart(mainPart) ? findPartOnBeamLine(line) : nullptr;
}

bool Sector::isEqpInSectorParts(const Eqp *item) const
{
    for (const SectorPart *part : parts) {
        if (part->isEqpInPart(item)) {
            return true;
        }
    }
    return false;
}

Sector *Sector::findSectorOfEqp(const Eqp *item)
{
    if (!item) {
        return nullptr;
    }
    // Scans the sectors one after another, and the list order settles which sector wins a shared
    // border device.
    for (Sector *sector : getOrderedList()) {
        if (sector->isEqpInSectorParts(item)) {
            return sector;
        }
    }
    return nullptr;
}

void Sector::findSectorsInMainPart(const MainPart *mainPart, QList<Sector *> &sectors, bool visibleOnly)
{
    // Cleared before the null check, so an unknown main part yields an empty result and not the
    // caller's old contents.
    sectors.clear();
    if (!mainPart) {
        return;
    }
    for (Sector *sector : getOrderedList()) {
        if (sector->outer || !sector->isInMainPart(mainPart)) {
            continue;
        }
        if (!visibleOnly || sector->isVisible()) {
            sectors.append(sector);
        }
    }
}

void Sector::findSectorsInMainPart(const MainPart *mainPart, QStringList &names, bool visibleOnly)
{
    QList<Sector *> sectors;
    // Goes through the sector version so that both apply the same filter and order.
    findSectorsInMainPart(mainPart, sectors, visibleOnly);
    names.clear();
    for (const Sector *sector : qAsConst(sectors)) {
        names.append(sector->name);
    }
}

void Sector::findSectorsInMainPart(const QString &mainPartName, QList<Sector *> &sectors, bool visibleOnly)
{
    // A name without a main part arrives as null and gives an empty list.
    findSectorsInMainPart(MainPart::find(mainPartName), sectors, visibleOnly);
}

void Sector::findSectorsInMainPart(const QString &mainPartName, QStringList &names, bool visibleOnly)
{
    findSectorsInMainPart(MainPart::find(mainPartName), names, visibleOnly);
}

void Sector::countSectorConnections(const QList<Sector *> &sectors, QList<int> &connections) const
{
    for (const SectorPart *part : parts) {
        // Each part passes on its start item and its end item, so a part of a single device passes
        // that device on twice.
        part->countSectorConnections(sectors, connections);
    }
}

// ---------------------------------------------------------------- dumps

void Sector::dump(QTextStream &stream, int index) const
{
    // The arguments go into one arg call, which substitutes in a single pass; a percent sign in a
    // name is therefore not taken for a placeholder.
    stream << QString("%1: %2 from %3 to %4 vacType %5 order %6%7\n")
                  .arg(QString::number(index).rightJustified(6, ' '), name, QString::number(start, 'g', 6),
                       QString::number(end, 'g', 6), QString::number(vacType), QString::number(order),
                       outer ? QString(" OUTER") : QString());
    if (!mpMaps.isEmpty()) {
        stream << QString("%1 main part mappings:\n")
                      .arg(QString::number(mpMaps.count()).rightJustified(8, ' '));
        for (int idx = 0; idx < mpMaps.count(); idx++) {
            mpMaps.at(idx)->dump(stream, idx);
        }
    }
    if (!parts.isEmpty()) {
        stream << QString("%1 parts:\n").arg(QString::number(parts.count()).rightJustified(8, ' '));
        for (int idx = 0; idx < parts.count(); idx++) {
            parts.at(idx)->dump(stream, idx);
        }
    }
    // Shared by the three beams. The format takes start position, start device, end position and
    // end device in that order, and a missing device prints as NULL.
    auto border = [&stream](const char *format, float startPos, const Eqp *startEqp, float endPos,
                            const Eqp *endEqp) {
        const QString null("NULL");
        stream << QString(QLatin1String(format))
                      .arg(QString::number(startPos, 'g', 6), startEqp ? startEqp->getEname() : null,
                           QString::number(endPos, 'g', 6), endEqp ? endEqp->getEname() : null);
    };
    if (onRedBeam) {
        border("       RED: from %1 %2 to %3 %4\n", redStart, redStartEqp, redEnd, redEndEqp);
    }
    if (onBlueBeam) {
        border("       BLUE: from %1 %2 to %3 %4\n", blueStart, blueStartEqp, blueEnd, blueEndEqp);
    }
    if (onCrossBeam) {
        border("       CROSS: from %1 %2 to %3 %4\n", crossStart, crossStartEqp, crossEnd, crossEndEqp);
    }
}

void Sector::dumpAll(QTextStream &stream)
{
    // Bound by reference to the registry's own list, which is sorted here if it had not been built
    // yet.
    const QList<Sector *> &list = getOrderedList();
    stream << QString("========= %1 Sectors:\n").arg(list.count());
    for (int idx = 0; idx < list.count(); idx++) {
        list.at(idx)->dump(stream, idx);
    }
}
