#pragma once
// Ordered value/colour rules that convert any value to a colour: exact matches
// take the rule's colour, values between two rules a colour interpolated in HSV
// (linearly in the value or in its decimal logarithm), values outside the rules
// the colour of the nearest end rule.
#include "ValueColorRule.h"
#include "zoltvaluecolorconverter_export.h"

#include <QColor>
#include <QList>

class ZOLTVALUECOLORCONVERTER_EXPORT RuleSet
{
public:
    // Starts with 0 -> green and 100 -> red, linear.
    RuleSet();
    ~RuleSet();
    RuleSet(const RuleSet &) = delete;
    RuleSet &operator=(const RuleSet &) = delete;

    // True when a rule was inserted. False when the value was refused (not a
    // finite number, or not positive on a logarithmic scale) or already present;
    // in the latter case that rule takes the new colour.
    bool addRule(double value, const QColor &color);
    // True when a rule with exactly that value was removed.
    bool removeRule(double value);
    // Removes every rule.
    void clear();

    // The colour for a value. The reference points into a rule or into the set's
    // own result colour: valid until the set changes or convert is called again.
    const QColor &convert(double value);

    // Value of the first and last rule; 0 for an empty set.
    double getMin() const;
    double getMax() const;

    bool isLogarithmic() const { return logarithmic; }
    // Switching on drops the rules that are not positive; a set emptied that way
    // gets the rules 1 -> green and 100 -> red.
    void setLogarithmic(bool on);

    // Rules in strictly ascending order of value.
    const QList<ValueColorRule *> &getRules() const { return rules; }

    const QColor &interpolate(const QColor &color1, const QColor &color2, double fraction);
    const QColor &interpolateLin(const ValueColorRule &rule1, const ValueColorRule &rule2, double value);
    const QColor &interpolateLog(const ValueColorRule &rule1, const ValueColorRule &rule2, double value);
    // a + (b - a) * fraction, clamped to 0..1.
    static double interpolateComponent(double a, double b, double fraction);

private:
    QList<ValueColorRule *> rules;
    bool logarithmic = false;
    QColor resultColor;
};
