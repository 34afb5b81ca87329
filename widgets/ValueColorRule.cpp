/*
 * Keeps log10 beside each value: 100 gives 2, while zero, negatives and NaN leave the
 * constructor's preset -100 in place.
 */
#include "ValueColorRule.h"

#include <cmath>

ValueColorRule::ValueColorRule() : value(1.0), logValue(0.0), color(Qt::green) {}

ValueColorRule::ValueColorRule(double value, const QColor &color)
    : value(value), logValue(-100.0), color(color)
{
    calculateLogValue();
}

bool ValueColorRule::calculateLogValue()
{
    if (!(value > 0.0))
        return false;
    logValue = std::log10(value);
    return true;
}
