/*
 * Converts region types to and from their text and tests whether a coordinate lies in a region,
 * including one that wraps past the ring's origin.
 */
#include "KyrRegion.h"

#include <QTextStream>

KyrRegion::RegionType KyrRegion::decodeType(const QString &text, QString &errorText)
{
    if (text == QLatin1String("BLUE_OUT"))
        return RegionBlueOut;
    if (text == QLatin1String("RED_OUT"))
        return RegionRedOut;
    if (text == QLatin1String("CROSS"))
        return RegionCross;
    errorText = QString("Unknown region type <%1>").arg(text);
    // RegionNone doubles as the failure result, and "NONE" is not accepted as input.
    return RegionNone;
}

bool KyrRegion::isCoordInside(float coord) const
{
    if (start < end)
        return start <= coord && coord <= end;
    // A region of no extent holds its one coordinate, not the whole ring.
    if (start == end)
        return coord == start;
    // Either side of the origin is enough here. With start 900 and end 100, coordinates 950 and 50
    // are inside and 500 is not. Both ends belong to the region.
    return coord >= start || coord <= end;
}

QString KyrRegion::getReadableType() const
{
    switch (type) {
    case RegionNone:
        return QStringLiteral("NONE");
    case RegionBlueOut:
        return QStringLiteral("BLUE_OUT");
    case RegionRedOut:
        return QStringLiteral("RED_OUT");
    case RegionCross:
        return QStringLiteral("CROSS");
    }
    // Reached when the stored value is none of the enumerators, for instance after a cast.
    return QString("Unknown %1").arg(int(type));
}

void KyrRegion::dump(QTextStream &out, int index) const
{
    out << QString("%1: start %2 end %3 type %4\n")
               .arg(QString::number(index).rightJustified(10), QString::number(start, 'g', 6),
                    QString::number(end, 'g', 6), getReadableType());
}
