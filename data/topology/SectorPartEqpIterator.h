#pragma once
// Walks the items of one sector part from its start to its end position,
// over the end of a circular line when the part closes the circle. Must not
// outlive the model it was built from.
#include "ZoltDataExport.h"

class BeamLine;
class BeamLinePart;
class Eqp;
class SectorPart;

class ZOLTDATA_EXPORT SectorPartEqpIterator
{
public:
    explicit SectorPartEqpIterator(const SectorPart &sectorPart);
    virtual ~SectorPartEqpIterator();

    // Back to the start position; the item there, or null.
    Eqp *first();
    // The next item; null at the end position (the cursor stays there).
    Eqp *next();
    // The item under the cursor, or null.
    Eqp *current() const;
    // Whether the part the walk is in runs against the survey coordinates.
    bool isPartReverse() const;

private:
    BeamLine *line;
    BeamLinePart *startPart;
    BeamLinePart *endPart;
    int startEqpIdx;
    int endEqpIdx;
    bool circleClose;
    BeamLinePart *currentPart;
    int currentIdx;
};
