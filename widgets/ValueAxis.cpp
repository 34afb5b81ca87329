/*
 * Turns a pair of limits and a pixel length into a linear or logarithmic scale, maps values to
 * pixels and back, and draws ticks and labels. Changing the limits or the length marks the scale
 * dirty, and prepare rebuilds it only then, so it has to run after such changes and before the
 * mappings, ticks or drawing are used. A linear scale with very large or small limits is kept
 * divided by a power of ten, and that factor is applied again wherever real values go in or out.
 * Preparing also sets the axis's size across its direction from the measured labels.
 */
#include "ValueAxis.h"

#include <QPainter>
#include <ZoltTextHeights.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Decade exponent of a value; -100 for 0 (and for what is not a number).
int decadeExponent(double x)
{
    if (x == 0.0)
        return -100;
    const double e = std::floor(std::log10(std::fabs(x)));
    if (!std::isfinite(e))
        return -100;
    // Exponents of doubles lie well inside this range; the clamp keeps the conversion to int
    // defined.
    return static_cast<int>(std::clamp(e, -400.0, 400.0));
}

// Keeps limits that overflowed when widened (a huge single rule) finite.
double clampFinite(double x)
{
    // NaN needs its own test because std::clamp would pass it through unchanged, while infinities
    // become the largest finite value.
    if (std::isnan(x))
        return 0.0;
    return std::clamp(x, -DBL_MAX, DBL_MAX);
}

int roundToInt(double x)
{
    if (!std::isfinite(x))
        return 0;
    // Converting a double outside the int range is undefined, so the value is limited first.
    return static_cast<int>(std::rint(std::clamp(x, -1e9, 1e9)));
}

// Relative slack when stepping along a scale, so that rounding of the step
// does not drop the last tick.
constexpr double stepSlack = 1e-9;
// Upper bound of major ticks on a linear scale (normally at most about 50).
constexpr int maxLinTicks = 10000;
} // namespace

// The stream is tied to labelText once, and makeLinLabel reuses the pair for each label.
ValueAxis::ValueAxis() : axisColor(Qt::black), axisLabelColor(Qt::black), labelStream(&labelText)
{
    setWidth(0);
    setHeight(0);
}

ValueAxis::~ValueAxis() = default;

void ValueAxis::setWidth(int w)
{
    // Width is the length of a horizontal axis, so the scale depends on it. On a vertical axis it
    // is a result that prepare itself sets, and must not make the scale dirty again.
    if (!vertical && w != width())
        dirty = true;
    QRect::setWidth(w);
}

void ValueAxis::setHeight(int h)
{
    // Mirror of setWidth: height matters to the scale only when the axis is vertical.
    if (vertical && h != height())
        dirty = true;
    QRect::setHeight(h);
}

void ValueAxis::setLimits(double min, double max)
{
    // The limits are kept as given, in either order; getLimits sorts them. A NaN limit differs
    // from itself and so marks the scale dirty on every call.
    if (min != minLimit || max != maxLimit)
        dirty = true;
    minLimit = min;
    maxLimit = max;
}

void ValueAxis::getLimits(double &lo, double &hi) const
{
    const double a = minLimit;
    const double b = maxLimit;
    if (a > b) {
        lo = b;
        hi = a;
    } else if (a < b) {
        lo = a;
        hi = b;
    } else if (a == 0.0) {
        // Scaling cannot widen a range at zero, so it gets fixed ends.
        lo = -1.0;
        hi = 1.0;
    } else {
        // A single value is widened by a factor of 1.1 each way: 11 gives 10 to 12.1. For -11 the
        // quotient is the larger end, hence min and max.
        lo = std::min(a / 1.1, a * 1.1);
        hi = std::max(a / 1.1, a * 1.1);
    }
}

// Returns true only when the scale was rebuilt, which tells a caller that the axis's size may have
// changed.
bool ValueAxis::prepare(const ZoltTextMetrics &fontMetrics)
{
    if (!dirty)
        return false;
    dirty = false;
    ++prepareCount;
    if (logarithmic)
        prepareLogScale(fontMetrics);
    else
        prepareLinScale(fontMetrics);
    return true;
}

// ---- linear scale

void ValueAxis::prepareLinScale(const ZoltTextMetrics &fontMetrics)
{
    double lo = 0.0;
    double hi = 0.0;
    getLimits(lo, hi);
    prepareLinScaleCommon(clampFinite(lo), clampFinite(hi));
    if (showLabels) {
        if (vertical)
            calculateLinLabelsVertical(fontMetrics);
        else
            calculateLinLabelsHorizontal(fontMetrics);
        return;
    }
    // A negative interval makes ticks leave out the labels, and with none to show the axis needs
    // no room across.
    labelInterval = -1;
    if (vertical)
        setWidth(0);
    else
        setHeight(0);
}

// Works out the scale's ends and label step. For 0 to 2500 the power is 3, so the limits become 0
// and 2.5. The step is then 5 units of 0.1, giving labels 0, 0.5, up to 2.5, with E+3 as the
// exponent text.
void ValueAxis::prepareLinScaleCommon(double lo, double hi)
{
    const int power = std::max(decadeExponent(hi), decadeExponent(lo));
    // Limits such as 0 to 999 (power 2) stay unscaled, while 1000 or more, or a larger limit like
    // 0.005 (power -3), are divided by their power of ten to keep labels short.
    if (power >= 3 || power <= -3) {
        scalePower = power;
        // Beyond 10^±300 the factor itself would leave the double range.
        scaleFactor = std::pow(10.0, std::clamp(power, -300, 300));
        lo /= scaleFactor;
        hi /= scaleFactor;
    } else {
        // A zero power marks an unscaled axis; makeExponentText and valueToScreenLin test for it.
        scalePower = 0.0;
        scaleFactor = 1.0;
    }
    const int e = calculateLinLabelStep(lo, hi);
    const double unit = std::pow(10.0, e);
    // Both ends are rounded outwards to whole units, so the limits stay inside the scale.
    const double first = std::floor(lo / unit);
    double last = std::ceil(hi / unit);
    if (unit * last < hi)
        last += 1.0;
    linMin = first;
    linMax = last;
    labelStart = first;
    // Moves a positive start up to a multiple of the step while everything still counts in whole
    // units: for 3 to 47 the step is 10 and the first label moves from 3 to 10.
    for (int i = 0; i < labelStep - 1 && std::fmod(labelStart, labelStep) >= 1.0; ++i)
        labelStart += 1.0;
    // From here on the ends, step and start are scaled values instead of counts of units.
    linMin *= unit;
    linMax *= unit;
    labelStep *= unit;
    labelStart *= unit;
}

int ValueAxis::calculateLinLabelStep(double lo, double hi)
{
    double d = hi - lo;
    int e = 0;
    if (std::isfinite(d) && d > 0.0) {
        // Bounded: a finite positive difference reaches 10..100 within ~650 steps.
        while (d > 100.0 && e < 1000) {
            d /= 10.0;
            ++e;
        }
        while (d < 10.0 && e > -1000) {
            d *= 10.0;
            --e;
        }
    }
    // These bounds give roughly 3 to 10 label steps over the range.
    if (d < 15.0)
        labelStep = 2.0;
    else if (d < 39.0)
        labelStep = 5.0;
    else
        labelStep = 10.0;
    return e;
}

double ValueAxis::linTick(int k) const
{
    // Multiplied rather than summed: repeated adding of a step such as 0.2 drifts
    // and would print 5.55112e-17 for 0 or lose the last tick.
    const double v = labelStart + k * labelStep;
    // A result less than a billionth of a step from zero is rounding noise and becomes an exact 0.
    return std::fabs(v) < labelStep * stepSlack ? 0.0 : v;
}

int ValueAxis::linTickCount() const
{
    // The negated comparisons also turn away NaN.
    if (!(labelStep > 0.0) || !(linMax >= labelStart))
        return 0;
    // From 0 to 2.5 in steps of 0.5 this is 5 + 1 = 6 ticks. The slack matters when a quotient
    // falls just short, as 0.3 / 0.1 does in binary, where floor would lose a tick.
    const double n = std::floor((linMax - labelStart) / labelStep + stepSlack) + 1.0;
    return static_cast<int>(std::clamp(n, 0.0, static_cast<double>(maxLinTicks)));
}

// The ticks are in scaled units: on an axis for 0 to 2500 the last one is 2.5, not 2500.
QList<double> ValueAxis::getMajorTicks() const
{
    QList<double> ticks;
    const int count = linTickCount();
    for (int k = 0; k < count; ++k)
        ticks.append(linTick(k));
    return ticks;
}

// Largest extent of the linear labels across the axis: their height on a
// horizontal axis, their width on a vertical one.
int ValueAxis::largestLinLabel(const ZoltTextMetrics &fontMetrics, bool widths) const
{
    int largest = 0;
    const int count = linTickCount();
    for (int k = 0; k < count; ++k) {
        const QRect box = fontMetrics.boundingRect(makeLinLabel(linTick(k)));
        largest = std::max(largest, widths ? box.width() : box.height());
    }
    return largest;
}

void ValueAxis::calculateLinLabelsHorizontal(const ZoltTextMetrics &fontMetrics)
{
    // Linear labels are put on every major tick; the step alone limits their number.
    labelInterval = 1;
    calculateMinHeight(largestLinLabel(fontMetrics, false), fontMetrics);
}

void ValueAxis::calculateLinLabelsVertical(const ZoltTextMetrics &fontMetrics)
{
    labelInterval = 1;
    calculateMinWidth(largestLinLabel(fontMetrics, true), fontMetrics);
}

void ValueAxis::makeExponentText()
{
    exponentText.clear();
    // Preparing a logarithmic scale does not reset scalePower, so the mode has to be checked as
    // well.
    if (!logarithmic && scalePower != 0.0) {
        const int power = roundToInt(scalePower);
        exponentText = QStringLiteral("E%1%2").arg(power < 0 ? QStringLiteral("-") : QStringLiteral("+"),
                                                   QString::number(std::abs(power)));
    }
}

void ValueAxis::calculateMinHeight(int h, const ZoltTextMetrics &fontMetrics)
{
    int size = h + tickSize;
    makeExponentText();
    // The exponent text is compared with labels and tick together, not added to them.
    if (!exponentText.isEmpty())
        size = std::max(size, fontMetrics.boundingRect(exponentText).height());
    setHeight(size);
}

void ValueAxis::calculateMinWidth(int w, const ZoltTextMetrics &fontMetrics)
{
    int size = w + tickSize;
    makeExponentText();
    if (!exponentText.isEmpty())
        size = std::max(size, fontMetrics.boundingRect(exponentText).width());
    setWidth(size);
}

QString ValueAxis::makeLinLabel(double value) const
{
    // The stream appends to this shared text, so it must be emptied first. Though const, the
    // method changes shared members and must not run in two threads at once.
    labelText.clear();
    labelStream << value;
    labelStream.flush();
    return labelText;
}

QString ValueAxis::makeLogLabel(int power)
{
    switch (power) {
    case 0:
        return QStringLiteral("1");
    case 1:
        return QStringLiteral("10");
    case 2:
        return QStringLiteral("100");
    default:
        return QStringLiteral("1E%1").arg(power);
    }
}

// ---- logarithmic scale

void ValueAxis::prepareLogScale(const ZoltTextMetrics &fontMetrics)
{
    double lo = 0.0;
    double hi = 0.0;
    getLimits(lo, hi);
    // Zero and negative limits have no logarithm and are raised to the smallest allowed value.
    lo = std::max(lo, absMinForLogScale);
    hi = std::max(hi, absMinForLogScale);
    if (hi < lo)
        std::swap(lo, hi);
    // Limits that are equal, or became so when raised, get one decade on each side.
    if (lo == hi) {
        lo /= 10.0;
        hi *= 10.0;
    }
    // The logarithms below need positive finite ends, whatever the limits were.
    lo = std::clamp(std::isnan(lo) ? DBL_MIN : lo, DBL_MIN, DBL_MAX);
    hi = std::clamp(std::isnan(hi) ? DBL_MAX : hi, DBL_MIN, DBL_MAX);
    if (showLabels) {
        const bool done = vertical ? prepareLogScaleVerticalWithLabels(lo, hi, fontMetrics)
                                   : prepareLogScaleHorizontalWithLabels(lo, hi, fontMetrics);
        // If the labels do not fit, the layout below replaces whatever ends and interval the
        // attempt left behind.
        if (done)
            return;
    }
    prepareLogScaleWithoutLabels(lo, hi);
}

void ValueAxis::setLogEnds(double lo, double hi)
{
    // The label overhang can push an end beyond the double range.
    linMin = std::clamp(lo, DBL_MIN, DBL_MAX);
    linMax = std::clamp(hi, DBL_MIN, DBL_MAX);
    // The logarithms are stored with the ends and must change together: the mappings use the
    // logarithms, decadeRange the ends.
    logMin = std::log10(linMin);
    logMax = std::log10(linMax);
}

void ValueAxis::prepareLogScaleWithoutLabels(double lo, double hi)
{
    setLogEnds(lo, hi);
    labelInterval = -1;
    if (vertical)
        setWidth(0);
    else
        setHeight(0);
}

bool ValueAxis::prepareLogScaleHorizontalWithLabels(double lo, double hi, const ZoltTextMetrics &fontMetrics)
{
    // The nearest decades stand in for the end labels when estimating how much room they need.
    const int pFirst = roundToInt(std::log10(lo));
    const int pLast = roundToInt(std::log10(hi));
    const int w1 = fontMetrics.boundingRect(makeLogLabel(pFirst)).width();
    const int w2 = fontMetrics.boundingRect(makeLogLabel(pLast)).width();
    // The two end labels must fit side by side. This check also keeps the available length below
    // positive, so the division is defined.
    if (width() - 1 < w1 + w2)
        return false;
    const int m1 = w1 / 2;
    const int m2 = w2 / 2;
    const int available = width() - m1 - m2;
    const double k = (std::log10(hi) - std::log10(lo)) / available;
    // Widens the scale by half a label at each end. For 1 to 1000 on 330 pixels with end labels 20
    // and 40 wide, 300 pixels carry 3 decades, so k is 0.01 and the ends are 10^-0.1 and 10^3.2.
    // That puts 1 at pixel 10 and 1000 at pixel 310, with room for half a label beyond each.
    setLogEnds(std::pow(10.0, std::log10(lo) - m1 * k), std::pow(10.0, std::log10(hi) + m2 * k));
    labelInterval = 1;
    int largestHeight = 0;
    if (!measureLogLabels(pFirst, pLast, available, true, fontMetrics, largestHeight))
        return false;
    calculateMinHeight(largestHeight, fontMetrics);
    return true;
}

bool ValueAxis::prepareLogScaleVerticalWithLabels(double lo, double hi, const ZoltTextMetrics &fontMetrics)
{
    // One sample text gives the height for all labels, since only half a line of margin is needed
    // at each end.
    const int m = fontMetrics.boundingRect(QStringLiteral("1E-6789")).height() / 2;
    const int available = height() - 2 * m;
    // The second test matters when the measured height is zero, where the first would accept an
    // empty axis.
    if (available < 2 * m || available <= 0)
        return false;
    // The margin in decades: 2 decades on a height of 220 with m = 10 leave 200 pixels, so each
    // end grows by 0.1.
    const double k = m * (std::log10(hi) - std::log10(lo)) / available;
    setLogEnds(std::pow(10.0, std::log10(lo) - k), std::pow(10.0, std::log10(hi) + k));
    labelInterval = 1;
    const int pFirst = roundToInt(std::log10(lo));
    const int pLast = roundToInt(std::log10(hi));
    int largestWidth = 0;
    if (!measureLogLabels(pFirst, pLast, available, false, fontMetrics, largestWidth))
        return false;
    calculateMinWidth(largestWidth, fontMetrics);
    return true;
}

bool ValueAxis::measureLogLabels(int pFirst, int pLast, int available, bool horizontal,
                                 const ZoltTextMetrics &fontMetrics, int &largestAcross)
{
    // Each pass adds up the label sizes along the axis at the current interval, and a larger
    // interval is tried until the sum is below the available length. The largest size across is
    // reset per pass, so it describes the last pass only.
    int measured = 0;
    for (;;) {
        int counter = 0;
        int total = 0;
        measured = 0;
        largestAcross = 0;
        for (int p = pFirst; p <= pLast; ++p) {
            if (labelInterval > 1) {
                // With an interval of 2 over decades 0 to 5, the labels measured are 1, 3 and 5.
                if (counter + 1 != labelInterval) {
                    ++counter;
                    continue;
                }
                counter = 0;
            }
            const QSize size = fontMetrics.boundingRect(makeLogLabel(p)).size();
            total += horizontal ? size.width() : size.height();
            largestAcross = std::max(largestAcross, horizontal ? size.height() : size.width());
            ++measured;
        }
        // Fewer than two labels do not show a scale, so the caller falls back to none. This also
        // ends the loop, because a growing interval leaves ever fewer labels.
        if (measured < 2)
            return false;
        ++labelInterval;
        if (total < available)
            break;
    }
    if (measured == 2) {
        const int decades = pLast - pFirst + 1;
        labelInterval = decades > 2 ? decades : 1;
    }
    return true;
}

// ---- mappings

double ValueAxis::screenToValue(int pos) const
{
    const int len = length();
    // Pixels count down from the top, but values grow upwards on a vertical axis.
    const double p = vertical ? len - pos : pos;
    // An axis without length maps every position to its low end instead of dividing by zero.
    const double t = len > 0 ? p / len : 0.0;
    if (logarithmic)
        return std::pow(10.0, t * (logMax - logMin) + logMin);
    // On an axis for 0 to 2500 that is 500 pixels long, pixel 100 gives 0.2 * 2.5 * 1000 = 500.
    return (t * (linMax - linMin) + linMin) * scaleFactor;
}

// False means the value lies outside the scale; pos is still set, to the pixel at the nearer end.
bool ValueAxis::valueToScreen(double value, int &pos) const
{
    return logarithmic ? valueToScreenLog(value, pos) : valueToScreenLin(value, pos);
}

bool ValueAxis::valueToScreenLin(double value, int &pos) const
{
    // The ends are stored scaled, so the value has to be divided by the same factor before
    // comparing.
    if (scalePower != 0.0)
        value /= scaleFactor;
    const int len = length();
    // NaN fails every comparison and is sent to the low end explicitly.
    if (value < linMin || std::isnan(value)) {
        pos = vertical ? len - 1 : 0;
        return false;
    }
    if (value > linMax) {
        pos = vertical ? 0 : len - 1;
        return false;
    }
    const double t = (value - linMin) / (linMax - linMin);
    const int offset = roundToInt(len * t);
    pos = vertical ? (len - 1) - offset : offset;
    return true;
}

bool ValueAxis::valueToScreenLog(double value, int &pos) const
{
    const int len = length();
    // The 0 is only a filler; the next test rejects values that are not positive, and NaN, before
    // it counts.
    const double lv = value > 0.0 ? std::log10(value) : 0.0;
    if (!(value > 0.0) || lv < logMin) {
        pos = vertical ? len - 1 : 0;
        return false;
    }
    if (lv > logMax) {
        pos = vertical ? 0 : len - 1;
        return false;
    }
    const int offset = roundToInt(len * (lv - logMin) / (logMax - logMin));
    pos = vertical ? (len - 1) - offset : offset;
    return true;
}

bool ValueAxis::logValueToScreenHorizontal(double logValue, int &pos) const
{
    const int len = length();
    // Takes the exponent itself, sparing ticks a trip through the power and back. The negated
    // comparison also rejects NaN.
    if (!logarithmic || !(logValue >= logMin)) {
        pos = 0;
        return false;
    }
    if (logValue > logMax) {
        pos = len - 1;
        return false;
    }
    pos = roundToInt(len * (logValue - logMin) / (logMax - logMin));
    return true;
}

bool ValueAxis::logValueToScreenVertical(double logValue, int &pos) const
{
    const int len = length();
    if (!logarithmic) {
        pos = 0;
        return false;
    }
    if (!(logValue >= logMin)) {
        pos = len - 1;
        return false;
    }
    if (logValue > logMax) {
        pos = 0;
        return false;
    }
    // Scaling by len - 1 keeps both ends on the axis: logMin falls on the bottom pixel, logMax on
    // pixel 0.
    pos = (len - 1) - roundToInt((len - 1) * (logValue - logMin) / (logMax - logMin));
    return true;
}

// ---- ticks and drawing

bool ValueAxis::takeLabel(int &counter) const
{
    // The counter belongs to the caller and is carried from tick to tick. An interval of 3 with
    // the counter starting at 2 labels the first tick, skips two, then labels the fourth.
    if (labelInterval > 1) {
        if (++counter < labelInterval)
            return false;
        counter = 0;
    }
    return true;
}

void ValueAxis::decadeRange(int &first, int &last) const
{
    // Keeps whole decades inside the ends: 0.8 to 1600 gives 0 to 3.
    const double lo = std::ceil(std::log10(linMin));
    const double hi = std::floor(std::log10(linMax));
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        // First above last makes the caller's loop run zero times.
        first = 1;
        last = 0;
        return;
    }
    first = static_cast<int>(std::clamp(lo, -400.0, 400.0));
    last = static_cast<int>(std::clamp(hi, -400.0, 400.0));
}

bool ValueAxis::logValueToScreen(double logValue, int &pos) const
{
    return vertical ? logValueToScreenVertical(logValue, pos) : logValueToScreenHorizontal(logValue, pos);
}

QList<ValueAxis::Tick> ValueAxis::ticks(bool labels) const
{
    const bool withLabels = labels && showLabels && labelInterval >= 0;
    // Starting one short of the interval gives the very first major tick a label.
    int counter = labelInterval - 1;
    QList<Tick> result;
    if (logarithmic) {
        int first = 0;
        int last = 0;
        decadeRange(first, last);
        for (int p = first; p <= last; ++p) {
            // A decade tick stands wherever its mapping puts it; minor ticks only inside.
            Tick major{std::pow(10.0, p), 0, true, QString()};
            logValueToScreen(p, major.position);
            if (withLabels && takeLabel(counter))
                major.label = makeLogLabel(p);
            result.append(major);
            for (int i = 2; i <= 9; ++i) {
                // The minor tick i * 10^p sits at p + log10(i): 20 is at about 1.301.
                Tick minor{i * std::pow(10.0, p), 0, false, QString()};
                if (logValueToScreen(p + std::log10(static_cast<double>(i)), minor.position))
                    result.append(minor);
            }
        }
        return result;
    }
    const int count = linTickCount();
    for (int k = 0; k < count; ++k) {
        const double v = linTick(k);
        // The tick carries the real value, while its label below shows the scaled one; the
        // exponent text supplies the factor.
        Tick major{v * scaleFactor, 0, true, QString()};
        valueToScreen(major.value, major.position);
        if (withLabels && takeLabel(counter))
            major.label = makeLinLabel(v);
        result.append(major);
        // Four minor ticks divide each step into five parts.
        for (int i = 1; i <= 4; ++i) {
            const double minor = v + i * labelStep / 5.0;
            // The slack keeps a minor tick that rounding pushed just past the end; valueToScreen
            // then pins it to the last pixel.
            if (minor > linMax + labelStep * stepSlack)
                break;
            Tick tick{minor * scaleFactor, 0, false, QString()};
            valueToScreen(tick.value, tick.position);
            result.append(tick);
        }
    }
    return result;
}

void ValueAxis::drawScale(QPainter &painter, int edge, bool labels) const
{
    const QList<Tick> all = ticks(labels);
    for (const Tick &tick : all) {
        // Ticks extend this far on both sides of the edge, minor ones half as far.
        const int reach = tick.major ? tickSize : tickSize / 2;
        // Set for each tick because drawing a label changes the pen.
        painter.setPen(axisColor);
        if (vertical)
            painter.drawLine(edge - reach, tick.position, edge + reach, tick.position);
        else
            painter.drawLine(tick.position, edge - reach, tick.position, edge + reach);
        if (!tick.label.isEmpty()) {
            painter.setPen(axisLabelColor);
            drawLabel(painter, tick.position, edge, tick.label);
        }
    }
}

void ValueAxis::drawLabel(QPainter &painter, int position, int edge, const QString &text) const
{
    const ZoltTextMetrics fontMetrics(painter.font(), painter.device());
    const QRect box = fontMetrics.boundingRect(text);
    // The end labels are kept inside the axis length: centred on their ticks they
    // would be cut in half ("100" would read "10").
    if (vertical) {
        // Text is drawn from its baseline, so centring it means going down half its height and
        // back up by the descent.
        const int baseline = position + box.height() / 2 - fontMetrics.descent();
        const int lowest = -box.top();
        // std::clamp needs ordered bounds; on an axis shorter than the label, the label's top
        // stays visible and its bottom runs over.
        const int highest = std::max(lowest, length() - 1 - box.bottom());
        painter.drawText(edge + tickSize, std::clamp(baseline, lowest, highest), text);
    } else {
        // The box is relative to the drawing origin, so its left edge has to be offset for the
        // text to begin at pixel 0.
        const int lowest = -box.left();
        const int highest = std::max(lowest, length() - 1 - box.right());
        painter.drawText(std::clamp(position - box.width() / 2, lowest, highest),
                         edge + tickSize + box.height(), text);
    }
}
