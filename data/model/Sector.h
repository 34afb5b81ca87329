#pragma once
// A vacuum sector: a stretch of vacuum chamber between border devices.
// Sectors live in a process-wide registry that owns them; DataPool::reset
// empties it. A sector owns its main-part maps and its sector parts; the
// device pointers and the sector device are owned elsewhere.
#include "SectorPart.h"
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BeamLine;
class Eqp;
class MainPart;
class SectorMainPartMap;
class QTextStream;
class QXmlAttributes;

class ZOLTDATA_EXPORT Sector
{
public:
    Sector(const QString &name, const QString &pvssName, float start, float end);
    virtual ~Sector();
    Sector(const Sector &) = delete;
    Sector &operator=(const Sector &) = delete;

    const QString &getName() const { return name; }
    const QString &getPvssName() const { return pvssName; }
    // The sector's own device (owned by the data pool's controllers), or null.
    Eqp *getEqp() const { return eqp; }
    float getStart() const { return start; }
    float getEnd() const { return end; }
    void setStart(float value) { start = value; }
    void setEnd(float value) { end = value; }
    ZoltDef::VacuumType getVacType() const { return vacType; }
    const QList<SectorMainPartMap *> &getMpMaps() const { return mpMaps; }
    const QList<SectorPart *> &getParts() const { return parts; }
    // Place in the machine order; 0 means not ordered.
    int getOrder() const { return order; }

    // Borders on the two beams and where they cross (circular machine only).
    Eqp *getRedStartEqp() const { return redStartEqp; }
    float getRedStart() const { return redStart; }
    Eqp *getRedEndEqp() const { return redEndEqp; }
    float getRedEnd() const { return redEnd; }
    Eqp *getBlueStartEqp() const { return blueStartEqp; }
    float getBlueStart() const { return blueStart; }
    Eqp *getBlueEndEqp() const { return blueEndEqp; }
    float getBlueEnd() const { return blueEnd; }
    Eqp *getCrossStartEqp() const { return crossStartEqp; }
    float getCrossStart() const { return crossStart; }
    Eqp *getCrossEndEqp() const { return crossEndEqp; }
    float getCrossEnd() const { return crossEnd; }
    bool isOnRedBeam() const { return onRedBeam; }
    bool isOnBlueBeam() const { return onBlueBeam; }
    bool isOnCrossBeam() const { return onCrossBeam; }
    bool isOuter() const { return outer; }
    bool isRedOut() const { return redOut; }

    MainPart *getFirstMainPart() const;
    bool isInMainPart(const MainPart *mainPart) const;
    bool hasCommonMainPart(const Sector *other) const;
    // The sector part on the line that starts first in line order, or null.
    SectorPart *findPartOnBeamLine(const BeamLine *line) const;
    SectorPart *findPartOnBeamLine(const BeamLine *line, const MainPart *mainPart) const;
    void countSectorConnections(const QList<Sector *> &sectors, QList<int> &connections) const;
    void finishKyrBeamSectorBorders(BeamLine *line);
    void dump(QTextStream &stream, int index) const;

    // Registry.
    static Sector *find(const QString &name);
    static const QHash<QString, Sector *> &getDict();
    // All sectors sorted by ascending order (equal orders by name). Built on
    // first request after the registry was filled; the loading rebuilds it
    // once the sectors are ordered.
    static const QList<Sector *> &getOrderedList();
    // Destroys every sector and empties the registry; the next order value
    // goes back to 1.
    static void reset();
    // Sorts the ordered list again; the loading calls it once the sectors are ordered.
    static void rebuildOrderedList();
    static void dumpAll(QTextStream &stream);

    // Creates a sector (or adds a main-part membership to a known one) from the
    // attributes of a <sector> element of the active equipment file. A new
    // sector's device goes to sectorDevices, which owns it.
    static bool add(const QXmlAttributes &attributes, std::vector<std::unique_ptr<Eqp>> &sectorDevices,
                    QString &errorText);

    // Gives the sector the next order number unless it has one already.
    static void setOrder(Sector *sector);
    // Appends a copy of the part to the sector's parts.
    static void addSectorPart(Sector *sector, const SectorPart &part);
    static void setOuterIfLineIsNotUsed(Sector *sector);
    static void setRedStart(Sector *sector, Eqp *item);
    static void setRedEnd(Sector *sector, Eqp *item);
    static void setBlueStart(Sector *sector, Eqp *item);
    static void setBlueEnd(Sector *sector, Eqp *item);
    static void setCrossStart(Sector *sector, Eqp *item);
    static void setCrossEnd(Sector *sector, Eqp *item);
    static void finishAllKyrBeamSectorBorders(BeamLine *line);

    // A sector one of whose sector parts contains the item, or null. When two
    // sectors share the item (a border device), the one met first in the
    // sector order is returned.
    static Sector *findSectorOfEqp(const Eqp *item);
    // Sectors (or their names) of a main part in sector order, outer ones left
    // out; with visibleOnly also those that lie only on hidden lines.
    static void findSectorsInMainPart(const MainPart *mainPart, QList<Sector *> &sectors, bool visibleOnly);
    static void findSectorsInMainPart(const MainPart *mainPart, QStringList &names, bool visibleOnly);
    static void findSectorsInMainPart(const QString &mainPartName, QList<Sector *> &sectors,
                                      bool visibleOnly);
    static void findSectorsInMainPart(const QString &mainPartName, QStringList &names, bool visibleOnly);

protected:
    static QHash<QString, Sector *> &getUpdDict(bool clear);
    static QList<Sector *> &getUpdOrderedList(bool rebuild);
    bool addMainPartMap(MainPart *mainPart, const QString &domain, QString &errorText);
    bool isVisible() const;
    bool isEqpInSectorParts(const Eqp *item) const;
    void calculateRedOut();
    void assignMissingStartEndRed(BeamLine *line);
    void assignMissingStartEndBlue(BeamLine *line);
    void assignMissingStartEndCross(BeamLine *line);

private:
    static int nextOrderValue;

    QString name;
    QString pvssName;
    Eqp *eqp;
    float start;
    float end;
    ZoltDef::VacuumType vacType;
    QList<SectorMainPartMap *> mpMaps;
    QList<SectorPart *> parts;
    int order;
    Eqp *redStartEqp;
    float redStart;
    Eqp *redEndEqp;
    float redEnd;
    Eqp *blueStartEqp;
    float blueStart;
    Eqp *blueEndEqp;
    float blueEnd;
    Eqp *crossStartEqp;
    float crossStart;
    Eqp *crossEndEqp;
    float crossEnd;
    bool onRedBeam;
    bool onBlueBeam;
    bool onCrossBeam;
    bool outer;
    bool redOut;
};
