#pragma once
// A beam line: the route of a beam, made of line parts along survey partitions,
// straight or circular, possibly starting or ending on another line.
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class BeamLinePart;
class Eqp;
class KyrRegion;
class LineIndex;
class Sector;
class SectorPart;
class SectorWalk;
class QTextStream;
class QXmlAttributes;

class ZOLTDATA_EXPORT BeamLine
{
public:
    BeamLine() = default;
    // A line made from a survey partition: one part of the same name, range [0, 0].
    explicit BeamLine(const QString &name);
    ~BeamLine();
    BeamLine(const BeamLine &) = delete;
    BeamLine &operator=(const BeamLine &) = delete;

    const QString &getDataPart() const { return dataPart; }
    const QString &getName() const { return name; }
    const QString &getDescription() const { return description; }
    bool isNotUsed() const { return notUsed; }
    bool isCircle() const { return circle; }
    const QString &getStartPart() const { return startPart; }
    ZoltDef::ConnType getStartType() const { return startType; }
    const QString &getEndPart() const { return endPart; }
    ZoltDef::ConnType getEndType() const { return endType; }
    bool isAutoTag() const { return autoTag; }
    const QString &getTagStart() const { return tagStart; }
    const QString &getTagEnd() const { return tagEnd; }
    bool isHidden() const { return hidden; }
    bool isVirtualLine() const { return virtualLine; }
    bool isContainSectorBorder() const { return containSectorBorder; }
    bool isHideOnMainView() const { return hideOnMainView; }
    float getMinX() const { return minX; }
    float getMinY() const { return minY; }
    float getMaxX() const { return maxX; }
    float getMaxY() const { return maxY; }
    // Parts in line order; owned by the line.
    const QList<BeamLinePart *> &getParts() const { return parts; }

    BeamLinePart *getPart(int idx) const { return idx >= 0 && idx < parts.count() ? parts.at(idx) : nullptr; }
    int getPartIdx(const BeamLinePart *part) const;
    // Next part holding items; wraps on a circular line.
    BeamLinePart *getNextPart(const BeamLinePart *part) const;

    // Reading the machine configuration file.
    // poolDataPart: the data part the process works on (see DataPool::getDataPart).
    bool parseLineStart(const QXmlAttributes &attributes, const QString &poolDataPart, QString &errorText);
    bool parseStartConnection(const QXmlAttributes &attributes, QString &errorText);
    bool parseFinishConnection(const QXmlAttributes &attributes, QString &errorText);
    static bool parseConnType(const QString &text, ZoltDef::ConnType &connType, QString &errorText);
    bool parsePart(const QXmlAttributes &attributes, QString &errorText);
    bool checkConistency(QString &errorText) const;

    // Sorts and connects the line after every survey item has been placed.
    // lines: the loaded lines, on which connections are resolved.
    bool finish(const LineIndex &lines, bool kyrFormat, QStringList &errors);
    void postPassiveParse(bool kyrFormat);
    // The first part of that partition whose range holds the position, or null.
    BeamLinePart *findPartAt(const QString &partitionName, float position) const;
    void orderEqpList();
    void addDpToDictionary(QHash<QString, Eqp *> &dictionary);
    bool coordBeforeFirst(const Eqp *first, float position, float &x, float &y) const;
    bool coordAfterLast(const Eqp *last, float position, float &x, float &y) const;

    // Transforms.
    void turn();
    void turn(float cx, float cy, float angle);
    void resize();
    void move(float dx, float dy);
    void findGeoLimits(bool force);

    // Sector order; lines: the loaded lines, for the child lines met on the way.
    void orderSectorsOfCircularLine(const LineIndex &lines, QStringList &errors);
    void orderSectorsOfStraightLine(const LineIndex &lines, QStringList &errors);
    BeamLinePart *findStartOfSectorsBeforeIp1(int &index) const;
    void setKyrBeamSectorOrders(BeamLinePart *part, int startIndex);
    void setKyrIsolSectorOrders();
    Sector *findFirstSector() const;

    // Beam sector borders of the circular machine.
    void correctSectorBorders();
    void buildBeamSectorBorders();
    void findNeighbourSectorBorder(Eqp *eqp, const KyrRegion *region, ZoltDef::VacuumType vacType,
                                   int direction, Eqp *&foundEqp, float &position) const;

    // Sector parts.
    void buildSectorParts(QStringList &errors);
    void buildOrphanSectorParts(const LineIndex &lines, Sector *sector, const SectorPart &sectorPart);
    void addItselfAsOrphanSectorPart(Sector *sector);

    void dump(QTextStream &out, int index) const;

private:
    friend class BeamLinePart;
    friend class BeamLineEqpIterator;

    bool parseLineConnection(const QXmlAttributes &attributes, QString &partition, float &position,
                             ZoltDef::ConnType &connType, ZoltDef::VacuumType &vacType, QString &errorText);
    // Places the marker pair of the start (atStart) or end connection.
    bool connectLineEnd(bool atStart, const LineIndex &lines, bool kyrFormat, QStringList &errors);
    Eqp *nextEqp(const Eqp *eqp) const;
    Eqp *prevEqp(const Eqp *eqp) const;
    Eqp *lastEqpBefore(const BeamLinePart *part) const;
    Eqp *firstEqpAfter(const BeamLinePart *part) const;
    // Coordinates for an item inserted into a part that has no item yet.
    bool coordInEmptyPart(const BeamLinePart *part, float position, float &x, float &y) const;
    void resize(float cx, float cy, float coef);
    void findReferencePointForTransformation(float &x, float &y);
    void findReferencePointForTransformationCircle(float &x, float &y);
    void findReferencePointForTransformationStraight(float &x, float &y);

    BeamLinePart *findStartForSectorOrderOnCircular(int &index) const;
    void orderSectorsOfChildLine(SectorWalk &walk, Eqp *marker, const QString &partitionName,
                                 Sector *current);
    void orderSectorsOfChildLineForward(SectorWalk &walk, BeamLine *parent, Sector *current);
    void orderSectorsOfChildLineBackward(SectorWalk &walk, BeamLine *parent, Sector *current);

    QString dataPart;
    QString name;
    QString description;
    bool notUsed = false;
    bool circle = false;
    QString startPart;
    float startPosition = 0;
    ZoltDef::ConnType startType = ZoltDef::ConnNone;
    ZoltDef::VacuumType startVacType = ZoltDef::VacNone;
    QString endPart;
    float endPosition = 0;
    ZoltDef::ConnType endType = ZoltDef::ConnNone;
    ZoltDef::VacuumType endVacType = ZoltDef::VacNone;
    bool autoTag = false;
    QString tagStart;
    QString tagEnd;
    unsigned allowedVacType = 0;
    float turnAngle = 0;
    float resizeCoef = 1.0f;
    bool hidden = false;
    bool virtualLine = false;
    bool containSectorBorder = false;
    bool hideOnMainView = false;
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    bool geoLimitsFound = false;
    QList<BeamLinePart *> parts;
};
