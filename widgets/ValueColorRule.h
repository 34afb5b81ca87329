#pragma once
// One point of a colour scale: the colour shown at a value.
#include "zoltvaluecolorconverter_export.h"

#include <QColor>

class ZOLTVALUECOLORCONVERTER_EXPORT ValueColorRule
{
public:
    ValueColorRule();
    ValueColorRule(double value, const QColor &color);

    // Sets logValue to log10(value) when value is positive; otherwise changes
    // nothing and returns false.
    bool calculateLogValue();

    double getValue() const { return value; }
    // log10 of the value; -100 for a value that is not positive.
    double getLogValue() const { return logValue; }
    const QColor &getColor() const { return color; }
    void setColor(const QColor &newColor) { color = newColor; }

private:
    double value;
    double logValue;
    QColor color;
};
