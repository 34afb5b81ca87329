#pragma once
// Numeric helpers shared by the readers and the model.
#include "ZoltDataExport.h"

#include <QString>
#include <QStringList>

class Eqp;

class ZOLTDATA_EXPORT ZoltUtils
{
public:
    // C-locale number with optional exponent and surrounding blanks. On failure
    // result is 0 and errorMessage is "Error parsing value for <attributeName>".
    static bool parseFloatValue(const QString &attributeName, const QString &value, float &result,
                                QString &errorMessage);

    // Drawing coordinates of the point at `position` on the straight line through
    // the start points of the two items (extrapolated outside them).
    static void interpolateCoordXY(float position, const Eqp *eqp1, const Eqp *eqp2, float &x, float &y);

    // Fills the placeholders %1 ... %99 of the pattern in one pass, the lowest
    // number with the first value and so on, like a single QString::arg call
    // (which stops at nine values). A value that itself contains a placeholder
    // is never substituted again.
    static QString formatArgs(const QString &pattern, const QStringList &values);

    ZoltUtils() = delete;
};
