#pragma once
// A stretch of one survey partition that belongs to a beam line, with the
// equipment lying in it in line order.
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class BeamLine;
class Eqp;
class EqpBlockList;
class MainPart;
class Sector;
class SectorPart;
class QTextStream;
class QXmlAttributes;

class ZOLTDATA_EXPORT BeamLinePart
{
public:
    // start/end are the smaller/larger of a and b; reverse when a > b.
    BeamLinePart(BeamLine *line, const QString &name, float a, float b);
    ~BeamLinePart();
    BeamLinePart(const BeamLinePart &) = delete;
    BeamLinePart &operator=(const BeamLinePart &) = delete;

    // Builds a part from a <part> element; null with errorText set on failure.
    static BeamLinePart *parseConfig(BeamLine *line, const QXmlAttributes &attributes, QString &errorText);

    BeamLine *getBeamLine() const { return beamLine; }
    const QString &getName() const { return name; }
    float getStart() const { return start; }
    float getEnd() const { return end; }
    float getMinX() const { return minX; }
    float getMaxX() const { return maxX; }
    float getMinY() const { return minY; }
    float getMaxY() const { return maxY; }
    bool isReverse() const { return reverse; }
    bool isReverseBeamDirection() const { return reverseBeamDirection; }
    void setReverseBeamDirection(bool flag) { reverseBeamDirection = flag; }
    // Items in line order; owned by the part.
    const QList<Eqp *> &getEqpList() const
    {
        if (blocks)
            flattenBlocks();
        return eqpList;
    }

    int getEqpCount() const { return blocks ? blockCount() : eqpList.count(); }
    bool isEmpty() const { return getEqpCount() == 0; }
    Eqp *getEqpAt(int idx) const
    {
        if (idx < 0 || idx >= getEqpCount())
            return nullptr;
        return blocks ? blockAt(idx) : eqpList.at(idx);
    }
    Eqp *getLastEqp() const { return getEqpAt(getEqpCount() - 1); }
    int getIndexOfEqp(const Eqp *eqp) const;

    // While the devices of the active file are read, ordered insertions into a
    // long part go into blocks (see addOrderedEqp), so that reading them stays
    // linear in the size of the part; the list is rebuilt at the end. The item
    // accessors above work throughout.
    void beginBulkInsert() { bulkInsert = true; }
    void endBulkInsert();
    bool isPositionInside(float position) const { return start <= position && position <= end; }

    // Takes ownership; appends unsorted (finish() sorts).
    int addSurveyEqp(Eqp *eqp);
    // Inserts a copy when the device's position is inside the part.
    bool addActiveEqp(const Eqp &device);
    // Inserts the marker (taking ownership) when its position is inside the part.
    bool addLineStartEnd(Eqp *marker);
    // Put the marker (taking ownership) at the very front / end; false for an empty part.
    bool addLineStart(Eqp *marker);
    bool addLineEnd(Eqp *marker);
    // Ordered insertion with interpolated drawing coordinates; returns the index.
    int addOrderedEqp(Eqp *eqp);
    void sortEqpList();
    void sortEqpList(bool unused) { Q_UNUSED(unused) sortEqpList(); }
    void postParsePassive(bool kyrFormat, bool circle);
    void addDpToDictionary(QHash<QString, Eqp *> &dictionary);

    // Transforms (the line sets its busy flag around these).
    void turn(float cx, float cy, float angle);
    void resize(float cx, float cy, float coef, bool followEnd);
    void move(float dx, float dy, bool followEnd);
    void findGeoLimits(bool force);

    // Sector order.
    void setKyrBeamSectorOrders(int startIndex);
    void setKyrIsolSectorOrders();
    Sector *findFirstSector(int &index) const;
    Sector *findFirstSectorOfAnotherMainPart(Sector *sector, int &index) const;
    Sector *findLastSectorOfMainPart(Sector *sector) const;
    MainPart *findFirstMainPartBackward(int &index) const;
    bool findFirstOtherMainPartBackward(MainPart *mainPart, int &index) const;

    // Beam sector borders of the circular machine.
    void correctSectorBorders();
    void buildBeamSectorBorders();

    // Sector parts.
    bool buildSectorParts(Sector *&current, Eqp *&lastBorder, SectorPart &part, unsigned vacType,
                          QStringList &errors);
    bool closeCicrleSectorParts(Sector *&current, Eqp *&lastBorder, SectorPart &part, unsigned vacType,
                                QStringList &errors);
    void buildOrphanSectorParts(Sector *sector, int firstIndex, int lastIndex);

    void dump(QTextStream &out, int index) const;

protected:
    void makeKyrXY();
    void processTorve2();

private:
    int blockCount() const;
    Eqp *blockAt(int idx) const;
    void flattenBlocks() const;

    BeamLine *beamLine;
    QString name;
    float start;
    float end;
    float minX = 0;
    float maxX = 0;
    float minY = 0;
    float maxY = 0;
    bool reverse;
    bool reverseBeamDirection = false;
    bool geoLimitsFound = false;
    bool bulkInsert = false;
    // The items live in blocks instead while a bulk insertion fills a long
    // part; any reader of the whole list rebuilds it first.
    mutable QList<Eqp *> eqpList;
    mutable EqpBlockList *blocks = nullptr;
};
