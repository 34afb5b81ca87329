#pragma once
// The stretch of one sector on one beam line, from a start item to an end item
// (inclusive), each given as (line part, index in the part's item list). A
// plain value: the owning sector keeps copies. Pointers are not owned.
#include "ZoltDataExport.h"

#include <QList>

class BeamLine;
class BeamLinePart;
class Eqp;
class Sector;
class QTextStream;

class ZOLTDATA_EXPORT SectorPart
{
public:
    SectorPart();
    virtual ~SectorPart();

    BeamLine *getLine() const { return line; }
    void setLine(BeamLine *value) { line = value; }
    BeamLinePart *getStartPart() const { return startPart; }
    void setStartPart(BeamLinePart *value) { startPart = value; }
    BeamLinePart *getEndPart() const { return endPart; }
    void setEndPart(BeamLinePart *value) { endPart = value; }
    int getStartEqpIdx() const { return startEqpIdx; }
    void setStartEqpIdx(int value) { startEqpIdx = value; }
    int getEndEqpIdx() const { return endEqpIdx; }
    void setEndEqpIdx(int value) { endEqpIdx = value; }
    // The stretch runs over the end of a circular line back to its beginning.
    bool isCircleClose() const { return circleClose; }
    void setCircleClose(bool value) { circleClose = value; }
    // The stretch is a whole child line given to the sector it connects in.
    bool isOnOrphanLine() const { return onOrphanLine; }
    void setOnOrphanLine(bool value) { onOrphanLine = value; }

    int getStartPartIdx() const;
    int getEndPartIdx() const;
    bool isOnBeamLine(const BeamLine *other) const { return line == other; }
    bool isOnHiddenLine() const;

    // Back to the initial state; the line is kept when keepLine is true.
    void clear(bool keepLine);

    bool isEqpInPart(const Eqp *item) const;
    void countSectorConnections(const QList<Sector *> &sectors, QList<int> &connections) const;
    void dump(QTextStream &stream, int index) const;

private:
    BeamLine *line;
    BeamLinePart *startPart;
    BeamLinePart *endPart;
    int startEqpIdx;
    int endEqpIdx;
    bool circleClose;
    bool onOrphanLine;
};
