/*
 * Converts a number to a colour by looking it up in an owned list of rules. Inserting keeps the
 * list strictly ascending, which lets the lookup treat the first and last rules as the ends and
 * search only neighbouring pairs between them. Interpolated colours are written to one shared
 * result member, so the next such conversion overwrites the last. Switching to the logarithmic
 * scale prunes the list and prepares the logarithm in each remaining rule.
 */
#include "RuleSet.h"

#include <cmath>

RuleSet::RuleSet()
{
    addRule(0.0, QColor(Qt::green));
    addRule(100.0, QColor(Qt::red));
}

RuleSet::~RuleSet()
{
    qDeleteAll(rules);
}

bool RuleSet::addRule(double value, const QColor &color)
{
    // A NaN or infinite rule would break the ordering and the axis limits.
    if (!std::isfinite(value))
        return false;
    if (logarithmic && value <= 0.0)
        return false;
    for (int i = 0; i < rules.count(); ++i) {
        ValueColorRule *rule = rules.at(i);
        if (rule->getValue() == value) {
            rule->setColor(color);
            return false;
        }
        // The first larger rule marks the place: adding 50 to 0 and 100 inserts at index 1.
        if (rule->getValue() > value) {
            rules.insert(i, new ValueColorRule(value, color));
            return true;
        }
    }
    rules.append(new ValueColorRule(value, color));
    return true;
}

bool RuleSet::removeRule(double value)
{
    for (int i = 0; i < rules.count(); ++i) {
        if (rules.at(i)->getValue() == value) {
            delete rules.takeAt(i);
            return true;
        }
    }
    return false;
}

void RuleSet::clear()
{
    // qDeleteAll frees the rules but leaves their pointers in the list, so the list must be
    // emptied too.
    qDeleteAll(rules);
    rules.clear();
}

const QColor &RuleSet::convert(double value)
{
    if (rules.isEmpty()) {
        resultColor = QColor(Qt::white);
        return resultColor;
    }
    // On a logarithmic scale this also catches zero and negative values before a logarithm is
    // taken, since the rules there are positive.
    if (value <= rules.first()->getValue())
        return rules.first()->getColor();
    for (int i = 0; i + 1 < rules.count(); ++i) {
        const ValueColorRule &r1 = *rules.at(i);
        const ValueColorRule &r2 = *rules.at(i + 1);
        if (value == r1.getValue())
            return r1.getColor();
        if (value == r2.getValue())
            return r2.getColor();
        if (r1.getValue() < value && value < r2.getValue())
            return logarithmic ? interpolateLog(r1, r2, value) : interpolateLin(r1, r2, value);
    }
    // Reached by values above the last rule and by NaN, for which every comparison above is false.
    return rules.last()->getColor();
}

double RuleSet::getMin() const
{
    return rules.isEmpty() ? 0.0 : rules.first()->getValue();
}

double RuleSet::getMax() const
{
    return rules.isEmpty() ? 0.0 : rules.last()->getValue();
}

void RuleSet::setLogarithmic(bool on)
{
    if (on == logarithmic)
        return;
    logarithmic = on;
    if (!on)
        return;
    const bool hadRules = !rules.isEmpty();
    // Runs backwards so that removing a rule does not shift the ones still to be checked.
    for (int i = rules.count() - 1; i >= 0; --i) {
        if (!rules.at(i)->calculateLogValue())
            delete rules.takeAt(i);
    }
    // A set that was already empty stays empty; only one emptied by this switch gets the default
    // rules.
    if (hadRules && rules.isEmpty()) {
        addRule(1.0, QColor(Qt::green));
        addRule(100.0, QColor(Qt::red));
    }
}

const QColor &RuleSet::interpolate(const QColor &color1, const QColor &color2, double fraction)
{
    const double alpha = interpolateComponent(color1.alphaF(), color2.alphaF(), fraction);
    // Hue is blended as a plain number, not the shorter way round the colour circle: halfway from
    // green (1/3) to red (0) is 1/6, yellow.
    const double hue = interpolateComponent(color1.hsvHueF(), color2.hsvHueF(), fraction);
    const double saturation =
        interpolateComponent(color1.hsvSaturationF(), color2.hsvSaturationF(), fraction);
    const double val = interpolateComponent(color1.valueF(), color2.valueF(), fraction);
    resultColor.setHsvF(hue, saturation, val, alpha);
    return resultColor;
}

const QColor &RuleSet::interpolateLin(const ValueColorRule &rule1, const ValueColorRule &rule2, double value)
{
    return interpolate(rule1.getColor(), rule2.getColor(),
                       (value - rule1.getValue()) / (rule2.getValue() - rule1.getValue()));
}

const QColor &RuleSet::interpolateLog(const ValueColorRule &rule1, const ValueColorRule &rule2, double value)
{
    // With rules at 1 and 100, the value 10 gives (1 - 0) / (2 - 0) = 0.5.
    return interpolate(rule1.getColor(), rule2.getColor(),
                       (std::log10(value) - rule1.getLogValue()) /
                           (rule2.getLogValue() - rule1.getLogValue()));
}

double RuleSet::interpolateComponent(double a, double b, double fraction)
{
    const double result = (a == b) ? a : a + (b - a) * fraction;
    if (result < 0.0)
        return 0.0;
    if (result > 1.0)
        return 1.0;
    return result;
}
