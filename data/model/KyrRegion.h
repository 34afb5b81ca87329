#pragma once
// One region along the ring coordinate of the circular machine (interaction
// point, arc or beam location).
#include "ZoltDataExport.h"

#include <QString>

class QTextStream;

class ZOLTDATA_EXPORT KyrRegion
{
public:
    enum RegionType { RegionNone = 0, RegionBlueOut = 1, RegionRedOut = 2, RegionCross = 3 };

    KyrRegion(float start, float end, RegionType type) : start(start), end(end), type(type) {}

    float getStart() const { return start; }
    float getEnd() const { return end; }
    int getType() const { return type; }
    void setStart(float value) { start = value; }
    void setEnd(float value) { end = value; }

    // "BLUE_OUT", "RED_OUT", "CROSS"; anything else gives RegionNone and sets errorText.
    static RegionType decodeType(const QString &text, QString &errorText);

    // A region whose start is not below its end runs across the ring's origin.
    bool isCoordInside(float coord) const;

    void dump(QTextStream &out, int index) const;

protected:
    QString getReadableType() const;

private:
    float start;
    float end;
    RegionType type;
};
