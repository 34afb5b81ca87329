#pragma once
// A stretch of one survey partition that belongs to a beam line, with the
// equipment lying in it in line order.
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class BeamLine;
class Eqp;
class EqpBlockList;
class LineIndex;
class MainPart;
class Sector;
class SectorPart;
class TransformQueue;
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
    // Put a line's own connection marker at the very front / end, its position
    // measured from the first / last passive item (in the circular-machine
    // format just beside it).
    void addLineStart(std::unique_ptr<Eqp> marker, bool kyrFormat);
    void addLineEnd(std::unique_ptr<Eqp> marker, bool kyrFormat);
    // Ordered insertion with interpolated drawing coordinates; returns the index.
    int addOrderedEqp(std::unique_ptr<Eqp> eqp);
    // The same, taking ownership of the item.
    int addOrderedEqp(Eqp *eqp);
    void sortEqpList();
    void sortEqpList(bool unused)
    {
        Q_UNUSED(unused)
        sortEqpList();
    }
    void postParsePassive(bool kyrFormat, bool circle);
    void addDpToDictionary(QHash<QString, Eqp *> &dictionary);

    // Transforms of the items; connected lines are added to the queue.
    void turn(TransformQueue &queue, float cx, float cy, float angle);
    void resize(TransformQueue &queue, float cx, float cy, float coef, bool followEnd);
    void move(TransformQueue &queue, float dx, float dy, bool followEnd);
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
    void buildOrphanSectorParts(const LineIndex &lines, Sector *sector, int firstIndex, int lastIndex);

    void dump(QTextStream &out, int index) const;

protected:
    void makeKyrXY();
    void processTorve2();

private:
    // Moves the lines connected at the item along with it.
    void moveConnectedLines(TransformQueue &queue, const Eqp *eqp, float dx, float dy, bool followEnd);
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
    // bench-load: load_growth_1_to_10 10.8 with the blocks, 14.1 without.
    mutable QList<Eqp *> eqpList;
    mutable EqpBlockList *blocks = nullptr;
};
