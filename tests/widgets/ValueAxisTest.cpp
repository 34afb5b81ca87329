// Value axis: limits, linear steps and labels, decades, mappings, drawing.
#include "ValueAxis.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <ZoltTextHeights.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
// Expected sizes and the axis under test use the same application font, so the size checks compare
// like with like whatever font is installed.
ZoltTextMetrics metrics()
{
    return ZoltTextMetrics(QApplication::font());
}

// A horizontal (or vertical) axis of the given length, prepared for the limits.
struct Axis {
    ValueAxis axis;
    // The length goes to the height of a vertical axis and to the width of a horizontal one. The
    // size across the bar is left to prepare(), which runs last because it measures with all the
    // settings made before it.
    Axis(double min, double max, int length, bool labels = false, bool logarithmic = false,
         bool vertical = false)
    {
        axis.setVertical(vertical);
        axis.setLogarithmic(logarithmic);
        axis.setShowLabels(labels);
        if (vertical)
            axis.setHeight(length);
        else
            axis.setWidth(length);
        axis.setLimits(min, max);
        axis.prepare(metrics());
    }
};

// For a linear axis the major ticks are in scaled units: an axis from 0 to 1e6 yields "0.2", not
// "200000". The power of ten is reported separately by getExponentText().
QStringList labels(ValueAxis &axis)
{
    QStringList result;
    for (double v : axis.getMajorTicks())
        result.append(axis.makeLinLabel(v));
    return result;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops. The area must lie within the image.
int colorPixels(const QImage &image, QRgb color, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == color)
                ++n;
    return n;
}
} // namespace

TEST(ValueAxisTest, NewAxis)
{
    // A new axis is dirty, so the first prepare() has work to do even if no setter has been
    // called.
    ValueAxis axis;
    EXPECT_EQ(axis.width(), 0);
    EXPECT_EQ(axis.height(), 0);
    EXPECT_TRUE(axis.isDirty());
    EXPECT_EQ(axis.getTickSize(), 5);
    EXPECT_EQ(axis.getAxisColor(), QColor(Qt::black));
    EXPECT_EQ(axis.getAbsMinForLogScale(), 1e-10);
    EXPECT_EQ(axis.getLabelInterval(), 1);
}

TEST(ValueAxisTest, GetLimits)
{
    const struct {
        // Reversed limits are swapped. Equal limits would give a scale of zero length, so they are
        // spread by a factor of 1.1 each way: 5 becomes 4.545..5.5, and for -5 the larger
        // magnitude is the lower end. Zero cannot be spread by a factor and becomes -1..1.
        double a, b, lo, hi;
    } cases[] = {
        {0, 100, 0, 100},
        {100, 0, 0, 100},
        {0, 0, -1, 1},
        {5, 5, 5 / 1.1, 5 * 1.1},
        {-5, -5, -5 * 1.1, -5 / 1.1},
    };
    for (const auto &c : cases) {
        ValueAxis axis;
        axis.setLimits(c.a, c.b);
        double lo = 0, hi = 0;
        axis.getLimits(lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.a << " " << c.b;
    }
}

TEST(ValueAxisTest, LinearStepsAndLabels)
{
    const struct {
        double min, max;
        // linMin, linMax and labelStep are in units of 10^scalePower. For 2000..5000 the power is
        // 3, so the scale runs from 2 to 5 in steps of 0.5 and the exponent text is "E+3". With
        // power 0 that text is empty.
        double scalePower, linMin, linMax, labelStep;
        QStringList labels;
        QString exponent;
    } cases[] = {
        {0, 100, 0, 0, 100, 10, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}, ""},
        {0, 1e6, 6, 0, 1, 0.2, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, "E+6"},
        {0, 0.001, -3, 0, 1, 0.2, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, "E-3"},
        // Limits 0 and 0 give -1..1.
        {0, 0, 0, -1, 1, 0.5, {"-1", "-0.5", "0", "0.5", "1"}, ""},
        // The tick at zero must read 0, not a rounding residue of -0.6 + 3 * 0.2.
        {-0.6, 0.6, 0, -0.6, 0.6, 0.2, {"-0.6", "-0.4", "-0.2", "0", "0.2", "0.4", "0.6"}, ""},
        {12, 87, 0, 12, 87, 10, {"20", "30", "40", "50", "60", "70", "80"}, ""},
        {2000, 5000, 3, 2, 5, 0.5, {"2", "2.5", "3", "3.5", "4", "4.5", "5"}, "E+3"},
        // The first major tick is the lower end when it is negative.
        {-250, 250, 0, -250, 250, 100, {"-250", "-150", "-50", "50", "150", "250"}, ""},
    };
    for (const auto &c : cases) {
        Axis a(c.min, c.max, 400, true);
        ValueAxis &axis = a.axis;
        EXPECT_EQ(axis.getScalePower(), c.scalePower) << c.max;
        EXPECT_DOUBLE_EQ(axis.getScaleFactor(), std::pow(10.0, c.scalePower)) << c.max;
        // Scaling and stepping leave small binary rounding errors, so these values are compared
        // with a tolerance, while the label texts must match exactly.
        EXPECT_NEAR(axis.getLinMin(), c.linMin, 1e-12) << c.max;
        EXPECT_NEAR(axis.getLinMax(), c.linMax, 1e-12) << c.max;
        EXPECT_NEAR(axis.getLabelStep(), c.labelStep, 1e-12) << c.max;
        EXPECT_EQ(labels(axis), c.labels) << c.max;
        EXPECT_EQ(axis.getExponentText(), c.exponent) << c.max;
        EXPECT_EQ(axis.getLabelInterval(), 1);
        // Room across the bar: the highest label plus the ticks.
        int highest = 0;
        for (const QString &text : c.labels)
            highest = std::max(highest, metrics().boundingRect(text).height());
        // The exponent text needs no room for ticks, so it is compared with the label height plus
        // the tick size of 5, and the larger of the two sets the bar's height.
        EXPECT_EQ(axis.height(), std::max(highest + 5, metrics().boundingRect(c.exponent).height())) << c.max;
        EXPECT_EQ(axis.width(), 400);
    }
}

// Labels are measured as Qt 5 measures a line (ascent and descent each rounded
// up), so the bar leaves them the same room whichever Qt the plug-in runs on.
TEST(ValueAxisTest, LabelLinesAreMeasuredAsQt5Does)
{
    // The F variant returns unrounded measures, so the rounding up of ascent and descent can be
    // done separately here. Rounding their sum instead could give one pixel less.
    const QFontMetricsF exact(QApplication::font());
    const int ascent = int(std::ceil(exact.ascent()));
    const int line = ascent + int(std::ceil(exact.descent()));
    const QRect box = metrics().boundingRect("100");
    // The text's origin is its baseline, so the box starts one ascent above it, at a negative y.
    EXPECT_EQ(box.top(), -ascent);
    EXPECT_EQ(box.height(), line);
    Axis a(0, 100, 400, true);
    EXPECT_EQ(a.axis.height(), line + 5);
}

TEST(ValueAxisTest, LinearWithoutLabelsAndVertical)
{
    Axis plain(0, 100, 300);
    // An interval of -1 stands for an axis without labels. No room is then taken across the bar,
    // not even for the ticks.
    EXPECT_EQ(plain.axis.getLabelInterval(), -1);
    EXPECT_EQ(plain.axis.height(), 0);

    Axis vertical(0, 100, 300, true, false, true);
    EXPECT_EQ(vertical.axis.height(), 300);
    // Across a vertical axis the widest label counts instead of the highest one, here "100", plus
    // the tick size of 5.
    EXPECT_EQ(vertical.axis.width(), metrics().boundingRect("100").width() + 5);
}

TEST(ValueAxisTest, LinLabelStepTable)
{
    // The real step is step * 10^e, with the span counted in units of 10^e. 0..0.5 is 50 units of
    // 0.01, so step 10 means 0.1; 0..101 is 10.1 units of 10, so step 2 means 20. The pairs 14.9
    // and 15, and 38 and 39, pin where the step changes from 2 to 5 and from 5 to 10.
    const struct {
        double lo, hi;
        int e;
        double step;
    } cases[] = {
        {0, 100, 0, 10},  {0, 10, 0, 2},    {0, 14.9, 0, 2}, {0, 15, 0, 5},   {0, 38, 0, 5},   {0, 39, 0, 10},
        {0, 1000, 1, 10}, {0, 0.5, -2, 10}, {-1, 1, -1, 5},  {0, 1.2, -1, 2}, {5, 5.3, -2, 5}, {0, 101, 1, 2},
    };
    for (const auto &c : cases) {
        ValueAxis axis;
        EXPECT_EQ(axis.calculateLinLabelStep(c.lo, c.hi), c.e) << c.lo << " " << c.hi;
        EXPECT_EQ(axis.getLabelStep(), c.step) << c.lo << " " << c.hi;
    }
}

TEST(ValueAxisTest, LabelTexts)
{
    const struct {
        // Powers 0 to 2 are written out in full; from 3 upwards and below 0 the short form with E
        // is used.
        int power;
        const char *text;
    } logCases[] = {{0, "1"}, {1, "10"}, {2, "100"}, {3, "1E3"}, {-1, "1E-1"}, {-10, "1E-10"}};
    for (const auto &c : logCases)
        EXPECT_EQ(ValueAxis::makeLogLabel(c.power), QLatin1String(c.text));

    ValueAxis axis;
    const struct {
        // 0.1 + 0.2 is slightly more than 0.3 in binary and must still read "0.3". 1e6 shows where
        // the text itself changes to exponent form.
        double value;
        const char *text;
    } linCases[] = {{0, "0"}, {0.2, "0.2"}, {0.1 + 0.2, "0.3"}, {100, "100"}, {-2.5, "-2.5"}, {1e6, "1e+06"}};
    for (const auto &c : linCases)
        EXPECT_EQ(axis.makeLinLabel(c.value), QLatin1String(c.text));
}

TEST(ValueAxisTest, LogarithmicLimitsWithoutLabels)
{
    const struct {
        // A lower limit of 0 is replaced by absMin, since it has no logarithm. With -5 and -5
        // neither limit is usable, so the scale spans one decade each side of absMin: 1e-11 to
        // 1e-9. Equal positive limits are spread by 1.1, as on a linear axis.
        double min, max, absMin, linMin, linMax;
    } cases[] = {
        {0, 100, 1e-10, 1e-10, 100},  {100, 1, 1e-10, 1, 100}, {10, 10, 1e-10, 10 / 1.1, 11},
        {-5, -5, 1e-10, 1e-11, 1e-9}, {0, 100, 1, 1, 100},
    };
    for (const auto &c : cases) {
        ValueAxis axis;
        axis.setLogarithmic(true);
        // This has to come before prepare(): setting it on a prepared axis does not mark the axis
        // dirty, so prepare() would not run again for it.
        axis.setAbsMinForLogScale(c.absMin);
        axis.setWidth(300);
        axis.setLimits(c.min, c.max);
        ASSERT_TRUE(axis.prepare(metrics()));
        EXPECT_DOUBLE_EQ(axis.getLinMin(), c.linMin) << c.min << " " << c.max;
        EXPECT_DOUBLE_EQ(axis.getLinMax(), c.linMax) << c.min << " " << c.max;
        EXPECT_DOUBLE_EQ(axis.getLogMin(), std::log10(c.linMin));
        EXPECT_DOUBLE_EQ(axis.getLogMax(), std::log10(c.linMax));
        EXPECT_EQ(axis.getLabelInterval(), -1);
        EXPECT_EQ(axis.height(), 0);
    }
}

TEST(ValueAxisTest, LogarithmicHorizontalLabelsLeaveRoomForTheEndLabels)
{
    Axis a(1e-10, 1e-2, 500, true, true);
    ValueAxis &axis = a.axis;
    EXPECT_GE(axis.getLabelInterval(), 2);
    // The end labels are centred on their ticks. To keep them inside the 500 pixels, the scale is
    // inset by half of each label's width, so -10 maps to about w1 / 2 and -2 to about 500 - w2 /
    // 2. One pixel is allowed for rounding.
    const int w1 = metrics().boundingRect("1E-10").width();
    const int w2 = metrics().boundingRect("1E-2").width();
    int x = 0;
    EXPECT_TRUE(axis.logValueToScreenHorizontal(-10, x));
    EXPECT_NEAR(x, w1 / 2, 1);
    EXPECT_TRUE(axis.logValueToScreenHorizontal(-2, x));
    EXPECT_NEAR(x, 500 - w2 / 2, 1);
    int highest = 0;
    // The height is taken over the labels of all nine decades, including those the interval leaves
    // undrawn.
    for (int p = -10; p <= -2; ++p)
        highest = std::max(highest, metrics().boundingRect(ValueAxis::makeLogLabel(p)).height());
    EXPECT_EQ(axis.height(), highest + 5);

    // Three decades that fit: all measured, the interval ends one higher.
    Axis few(1, 100, 400, true, true);
    EXPECT_EQ(few.axis.getLabelInterval(), 2);

    // Too short for the two end labels: no labels, no room across.
    Axis narrow(1e-10, 100, 20, true, true);
    EXPECT_EQ(narrow.axis.getLabelInterval(), -1);
    EXPECT_EQ(narrow.axis.height(), 0);
    // The limits are still worked out when the labels are given up, so the axis remains usable for
    // mapping and ticks.
    EXPECT_DOUBLE_EQ(narrow.axis.getLinMin(), 1e-10);
}

TEST(ValueAxisTest, LogarithmicVerticalLabels)
{
    Axis a(1e-10, 1e-2, 400, true, true, true);
    ValueAxis &axis = a.axis;
    // A vertical axis is inset by half a line height at both ends. The sample text only supplies
    // that height; its width plays no part. The lower end is counted from the last row, 399.
    const int m = metrics().boundingRect("1E-6789").height() / 2;
    EXPECT_GE(axis.getLabelInterval(), 1);
    int y = 0;
    EXPECT_TRUE(axis.logValueToScreenVertical(-2, y));
    EXPECT_NEAR(y, m, 1);
    EXPECT_TRUE(axis.logValueToScreenVertical(-10, y));
    EXPECT_NEAR(y, 399 - m, 1);
    EXPECT_GT(axis.width(), 5);

    // 20 pixels are too few for the labels at both ends, so they are dropped and the axis takes no
    // width, as in the horizontal case.
    Axis low(1e-10, 1e-2, 20, true, true, true);
    EXPECT_EQ(low.axis.getLabelInterval(), -1);
    EXPECT_EQ(low.axis.width(), 0);
}

TEST(ValueAxisTest, LinearMappings)
{
    Axis h(0, 100, 200);
    Axis v(0, 100, 200, false, false, true);
    const struct {
        bool vertical;
        // Horizontally 2 pixels stand for one unit, so the upper limit lands on 200, one past the
        // last pixel. Vertically the position is 199 - 2 * value, which puts the upper limit at
        // -1. Both still count as inside. Values beyond the limits return false and are held at
        // the nearest pixel, 0 or 199.
        double value;
        int pos;
        bool inside;
    } cases[] = {
        {false, 0, 0, true},   {false, 50, 100, true}, {false, 100, 200, true}, {false, 150, 199, false},
        {false, -1, 0, false}, {true, 0, 199, true},   {true, 50, 99, true},    {true, 100, -1, true},
        {true, 150, 0, false}, {true, -1, 199, false},
    };
    for (const auto &c : cases) {
        const ValueAxis &axis = c.vertical ? v.axis : h.axis;
        // A start value that no case expects shows that the mapping writes the position even when
        // it returns false.
        int pos = -1000;
        EXPECT_EQ(axis.valueToScreen(c.value, pos), c.inside) << c.vertical << " " << c.value;
        EXPECT_EQ(pos, c.pos) << c.vertical << " " << c.value;
    }
    EXPECT_DOUBLE_EQ(h.axis.screenToValue(0), 0);
    EXPECT_DOUBLE_EQ(h.axis.screenToValue(100), 50);
    EXPECT_DOUBLE_EQ(h.axis.screenToValue(200), 100);
    // Vertical positions count downwards while values grow upwards, so row 50 gives 100 - 50 / 2 =
    // 75.
    EXPECT_DOUBLE_EQ(v.axis.screenToValue(0), 100);
    EXPECT_DOUBLE_EQ(v.axis.screenToValue(50), 75);
    EXPECT_DOUBLE_EQ(v.axis.screenToValue(200), 0);

    // A scaled axis maps plain values.
    Axis scaled(0, 1e6, 200);
    EXPECT_DOUBLE_EQ(scaled.axis.screenToValue(100), 5e5);
    int pos = 0;
    // A quarter of the range lands on a quarter of the 200 pixels. The caller passes 2.5e5 itself,
    // not the 0.25 that the labels would show.
    EXPECT_TRUE(scaled.axis.valueToScreen(2.5e5, pos));
    EXPECT_EQ(pos, 50);
}

TEST(ValueAxisTest, LogarithmicMappings)
{
    // Twelve decades, from -10 to 2, at 10 pixels each. The vertical axis needs 121 pixels for the
    // same spacing, because its decades are spread over one pixel less than its length.
    Axis h(1e-10, 100, 120, false, true);
    Axis v(1e-10, 100, 121, false, true, true);
    const struct {
        bool vertical;
        double logValue;
        int pos;
        bool inside;
    } cases[] = {
        {false, -10, 0, true},   {false, -4, 60, true},  {false, 2, 120, true}, {false, -11, 0, false},
        {false, 3, 119, false},  {true, -10, 120, true}, {true, -4, 60, true},  {true, 2, 0, true},
        {true, -11, 120, false}, {true, 3, 0, false},
    };
    for (const auto &c : cases) {
        int pos = -1000;
        const bool inside = c.vertical ? v.axis.logValueToScreenVertical(c.logValue, pos)
                                       : h.axis.logValueToScreenHorizontal(c.logValue, pos);
        EXPECT_EQ(inside, c.inside) << c.vertical << " " << c.logValue;
        EXPECT_EQ(pos, c.pos) << c.vertical << " " << c.logValue;
    }
    int pos = 0;
    // valueToScreen() takes the plain value and finds the logarithm itself: 1e-4 is six decades
    // above 1e-10, hence pixel 60. Zero has no logarithm and is treated as below the scale.
    EXPECT_TRUE(h.axis.valueToScreen(1e-4, pos));
    EXPECT_EQ(pos, 60);
    EXPECT_FALSE(h.axis.valueToScreen(0, pos));
    EXPECT_EQ(pos, 0);
    EXPECT_FALSE(h.axis.valueToScreen(1e3, pos));
    EXPECT_EQ(pos, 119);
    // The tolerances shrink with the expected value. A fixed one such as 1e-9 would accept zero in
    // place of 1e-10.
    EXPECT_NEAR(h.axis.screenToValue(0), 1e-10, 1e-22);
    EXPECT_NEAR(h.axis.screenToValue(60), 1e-4, 1e-16);
    EXPECT_NEAR(h.axis.screenToValue(120), 100, 1e-9);

    // The decade mappings answer only for a logarithmic axis.
    Axis linear(0, 100, 120);
    EXPECT_FALSE(linear.axis.logValueToScreenHorizontal(1, pos));
    EXPECT_EQ(pos, 0);
    EXPECT_FALSE(linear.axis.logValueToScreenVertical(1, pos));
    EXPECT_EQ(pos, 0);
}

TEST(ValueAxisTest, PreparesOnlyWhenDirty)
{
    ValueAxis axis;
    axis.setWidth(200);
    axis.setLimits(0, 100);
    // prepare() returns true when it did the work and false when the axis was already up to date.
    EXPECT_TRUE(axis.prepare(metrics()));
    EXPECT_FALSE(axis.isDirty());
    EXPECT_FALSE(axis.prepare(metrics()));

    // Setting a value that is already in place does not make the axis dirty, so repeated calls
    // cost no new measuring.
    axis.setLimits(0, 100);
    axis.setWidth(200);
    axis.setHeight(37); // across a horizontal axis
    EXPECT_FALSE(axis.isDirty());
    // Neither setter marks the axis dirty. Code that changes them on a prepared axis cannot rely
    // on prepare() alone to measure again.
    axis.setTickSize(9);
    axis.setAbsMinForLogScale(1e-3);
    EXPECT_FALSE(axis.isDirty());

    axis.setWidth(201);
    EXPECT_TRUE(axis.isDirty());
    axis.prepare(metrics());
    axis.setLimits(0, 101);
    EXPECT_TRUE(axis.isDirty());
    // Only calls that did the work are counted: the first one and the one after the width changed.
    // The call that returned false is not, and the last setLimits() has not been followed by a
    // prepare().
    EXPECT_EQ(axis.getPrepareCount(), 2);
}

TEST(ValueAxisTest, ExtremeLimitsPrepareAndDraw)
{
    // The smallest positive double. Multiplying or dividing it by 1.1 rounds back to the same
    // number, so equal limits cannot be spread that way. At the other end of the range, DBL_MAX -
    // (-DBL_MAX) overflows to infinity.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        double min, max;
    } cases[] = {{-DBL_MAX, DBL_MAX}, {DBL_MAX, DBL_MAX}, {tiny, tiny},      {0, 1e-320},
                 {-tiny, tiny},       {1e-300, 1e300},    {-1e-300, -1e-300}};
    QImage image(120, 120, QImage::Format_ARGB32);
    for (const auto &c : cases) {
        for (int variant = 0; variant < 8; ++variant) {
            // The three bits of variant run through all eight combinations of scale, orientation
            // and labels for each pair of limits.
            const bool logarithmic = variant & 1, vertical = variant & 2, labels = variant & 4;
            Axis a(c.min, c.max, 100, labels, logarithmic, vertical);
            QPainter painter(&image);
            if (vertical)
                a.axis.drawScaleVertical(painter, 50, true);
            else
                a.axis.drawScaleHorizontal(painter, 50, true);
            // The loop includes 100, the position just past the last pixel, since the upper limit
            // can map there.
            for (int pos = 0; pos <= 100; pos += 25) {
                const double v = a.axis.screenToValue(pos);
                EXPECT_FALSE(std::isnan(v)) << c.min << " " << c.max << " " << variant;
            }
        }
    }
}

TEST(ValueAxisTest, DrawsTicksCentredOnTheBarEdge)
{
    Axis a(0, 100, 200);
    a.axis.setAxisColor(Qt::black);
    // The image is 10 pixels longer than the axis, so the tick at value 100, drawn at x 200, is
    // not cut off.
    QImage image(210, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        a.axis.drawScaleHorizontal(painter, 20, false);
    }
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Major tick at 10 (x 20) reaches 5 pixels each side, minor tick at 2 (x 4) 2.
    for (int y = 15; y <= 25; ++y)
        EXPECT_EQ(image.pixel(20, y), black) << y;
    // The rows just outside, 14 and 26, must stay white; otherwise a tick that is too long would
    // pass as well.
    EXPECT_EQ(image.pixel(20, 14), white);
    EXPECT_EQ(image.pixel(20, 26), white);
    for (int y = 18; y <= 22; ++y)
        EXPECT_EQ(image.pixel(4, y), black) << y;
    // A minor tick reaches 5 / 2 = 2 pixels in integer division, so row 17 is already blank.
    EXPECT_EQ(image.pixel(4, 17), white);
    EXPECT_EQ(image.pixel(10, 20), white); // between ticks
    // Ticks at every 2 units: 51 of them, each one pixel wide on the edge row.
    EXPECT_EQ(colorPixels(image, black, QRect(0, 20, 210, 1)), 51);
}

TEST(ValueAxisTest, DrawsLabelsOnlyWhenAskedAndPrepared)
{
    const QRgb labelColor = qRgb(0, 0, 255);
    for (int variant = 0; variant < 4; ++variant) {
        const bool prepared = variant & 1, asked = variant & 2;
        // prepared decides whether labels are switched on when the constructor prepares the axis.
        // There is no second prepare() after the next line, so labels switched on there have not
        // been measured and must not appear.
        Axis a(0, 100, 200, prepared);
        a.axis.setShowLabels(true); // wanted now, but measured only when prepared with it
        a.axis.setAxisLabelColor(QColor(labelColor));
        QImage image(220, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            a.axis.drawScaleHorizontal(painter, 10, asked);
        }
        int ink = 0;
        // The bar edge is at row 10 and ticks reach 5 pixels, down to row 15. Ink from row 16 on
        // can therefore come only from labels.
        for (int y = 16; y < 60; ++y)
            for (int x = 0; x < 220; ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    ++ink;
        if (prepared && asked)
            EXPECT_GT(ink, 20) << variant;
        else
            EXPECT_EQ(ink, 0) << variant;
    }
}

TEST(ValueAxisTest, EndLabelsStayWithinTheAxisLength)
{
    for (bool vertical : {false, true}) {
        Axis a(0, 100, 200, true, false, vertical);
        a.axis.setAxisColor(Qt::white); // ticks invisible: only label ink counts
        // The image extends 60 pixels past the axis length, so a label running over the end leaves
        // ink that can be counted. The labels of 0 and 100 sit right at the ends and have to be
        // kept inside.
        QImage image(260, 260, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            if (vertical)
                a.axis.drawScaleVertical(painter, 10, true);
            else
                a.axis.drawScaleHorizontal(painter, 10, true);
        }
        int inside = 0, beyond = 0;
        for (int y = 0; y < 260; ++y) {
            for (int x = 0; x < 260; ++x) {
                if (image.pixel(x, y) == qRgb(255, 255, 255))
                    continue;
                ((vertical ? y : x) < 200 ? inside : beyond)++;
            }
        }
        // Without this check, an axis that drew no labels at all would pass too.
        EXPECT_GT(inside, 20) << vertical;
        EXPECT_EQ(beyond, 0) << vertical;
    }
}

namespace
{
// "|v@p=label" for a major tick ("|v@p" without label), "v@p" for a minor one.
QString describe(const QList<ValueAxis::Tick> &ticks)
{
    QStringList parts;
    for (const ValueAxis::Tick &t : ticks) {
        // Six significant digits hide rounding residue from stepping, such as in 0.4 * 3, and turn
        // 1000000 into 1e+06, which is why that form appears in the expected text.
        QString text =
            QStringLiteral("%1@%2").arg(QString::number(t.value, 'g', 6), QString::number(t.position));
        if (t.major)
            text.prepend(QLatin1Char('|'));
        if (!t.label.isEmpty())
            text += QLatin1Char('=') + t.label;
        parts.append(text);
    }
    return parts.join(QLatin1Char(' '));
}
} // namespace

TEST(ValueAxisTest, TicksOfBothScalesAndOrientations)
{
    const struct {
        const char *what;
        double min, max;
        int length;
        bool labels, logarithmic, vertical;
        // In the first case the label step is 2 and each step has five parts, so minor ticks are
        // 0.4 apart; at 10 pixels per unit, 0.4 lies at 4. With logarithmic ticks over 90 pixels a
        // decade takes 30, so 2 lies at 30 * 0.301, rounded to 9. For 0.5..200 the scale spans
        // 2.602 decades, which puts 1 at 100 * 0.301 / 2.602, rounded to 12.
        const char *ticks;
    } cases[] = {
        // clang-format off
        {"linear horizontal", 0, 10, 100, true, false, false,
         "|0@0=0 0.4@4 0.8@8 1.2@12 1.6@16 "
         "|2@20=2 2.4@24 2.8@28 3.2@32 3.6@36 "
         "|4@40=4 4.4@44 4.8@48 5.2@52 5.6@56 "
         "|6@60=6 6.4@64 6.8@68 7.2@72 7.6@76 "
         "|8@80=8 8.4@84 8.8@88 9.2@92 9.6@96 "
         "|10@100=10"},
        // Values stay plain, labels are in scaled units.
        {"linear scaled", 0, 1e6, 50, true, false, false,
         "|0@0=0 40000@2 80000@4 120000@6 160000@8 "
         "|200000@10=0.2 240000@12 280000@14 320000@16 360000@18 "
         "|400000@20=0.4 440000@22 480000@24 520000@26 560000@28 "
         "|600000@30=0.6 640000@32 680000@34 720000@36 760000@38 "
         "|800000@40=0.8 840000@42 880000@44 920000@46 960000@48 "
         "|1e+06@50=1"},
        // Upwards from the bottom row; the upper end maps one beyond the top.
        {"linear vertical", -5, 5, 100, true, false, true,
         "|-5@99=-5 -4.6@95 -4.2@91 -3.8@87 -3.4@83 "
         "|-3@79=-3 -2.6@75 -2.2@71 -1.8@67 -1.4@63 "
         "|-1@59=-1 -0.6@55 -0.2@51 0.2@47 0.6@43 "
         "|1@39=1 1.4@35 1.8@31 2.2@27 2.6@23 "
         "|3@19=3 3.4@15 3.8@11 4.2@7 4.6@3 "
         "|5@-1=5"},
        {"linear without labels", 0, 4, 40, false, false, false,
         "|0@0 0.2@2 0.4@4 0.6@6 0.8@8 "
         "|1@10 1.2@12 1.4@14 1.6@16 1.8@18 "
         "|2@20 2.2@22 2.4@24 2.6@26 2.8@28 "
         "|3@30 3.2@32 3.4@34 3.6@36 3.8@38 "
         "|4@40"},
        // Minor ticks beyond the upper decade are left out.
        {"logarithmic horizontal", 1, 1000, 90, false, true, false,
         "|1@0 2@9 3@14 4@18 5@21 6@23 7@25 8@27 9@29 "
         "|10@30 20@39 30@44 40@48 50@51 60@53 70@55 80@57 90@59 "
         "|100@60 200@69 300@74 400@78 500@81 600@83 700@85 800@87 900@89 "
         "|1000@90"},
        // The vertical decade mapping scales with length - 1.
        {"logarithmic vertical", 1, 1000, 91, false, true, true,
         "|1@90 2@81 3@76 4@72 5@69 6@67 7@65 8@63 9@61 "
         "|10@60 20@51 30@46 40@42 50@39 60@37 70@35 80@33 90@31 "
         "|100@30 200@21 300@16 400@12 500@9 600@7 700@5 800@3 900@1 "
         "|1000@0"},
        // Decades start at the first whole power inside the scale.
        {"logarithmic partial decades", 0.5, 200, 100, false, true, false,
         "|1@12 2@23 3@30 4@35 5@38 6@41 7@44 8@46 9@48 "
         "|10@50 20@62 30@68 40@73 50@77 60@80 70@82 80@85 90@87 "
         "|100@88 200@100"},
        // clang-format on
    };
    for (const auto &c : cases) {
        Axis a(c.min, c.max, c.length, c.labels, c.logarithmic, c.vertical);
        EXPECT_EQ(describe(a.axis.ticks(true)).toStdString(), c.ticks) << c.what;
        // Not asked for, labels are left out whatever the axis prepared.
        QString unlabelled = QLatin1String(c.ticks);
        // Removes each "=label" up to the next space. This works because the labels themselves
        // contain no spaces; values, positions and major marks must be the same with and without
        // labels.
        unlabelled.remove(QRegularExpression(QStringLiteral("=\\S+")));
        EXPECT_EQ(describe(a.axis.ticks(false)).toStdString(), unlabelled.toStdString()) << c.what;
    }
}

TEST(ValueAxisTest, LogarithmicLabelsFallOnEveryNthDecade)
{
    for (bool vertical : {false, true}) {
        Axis a(1e-10, 1e-2, vertical ? 150 : 300, true, true, vertical);
        const int interval = a.axis.getLabelInterval();
        // The test needs an interval of at least 2. With 1, every major tick would have a label
        // and nothing would show that decades are skipped.
        ASSERT_GE(interval, 2) << vertical;
        QStringList labelled;
        int major = 0;
        for (const ValueAxis::Tick &t : a.axis.ticks(true)) {
            if (!t.major) {
                EXPECT_TRUE(t.label.isEmpty());
                continue;
            }
            // The logarithm of a tick value may miss the whole number slightly, and a plain cast
            // would then cut -3.9999 to -3. Rounding first gives the right power.
            const int p = static_cast<int>(std::lround(std::log10(t.value)));
            // Counting starts at the first major tick, not at power 0. With an interval of 2 the
            // labels fall on 1E-10, 1E-8 and so on, and the ticks between them have an empty
            // label.
            EXPECT_EQ(t.label, major % interval == 0 ? ValueAxis::makeLogLabel(p) : QString())
                << vertical << " " << p;
            ++major;
        }
        // Both ends count: the powers -10 to -2 are nine decades. This also shows that the loop
        // saw major ticks at all.
        EXPECT_EQ(major, 9) << vertical;
    }
}

TEST(ValueAxisTest, DrawsEveryTickWhereTicksPutsIt)
{
    const struct {
        double min, max;
        bool logarithmic, vertical;
    } cases[] = {
        {0, 100, false, false}, {0, 100, false, true}, {1e-6, 10, true, false}, {1e-6, 10, true, true}};
    for (const auto &c : cases) {
        Axis a(c.min, c.max, 200, true, c.logarithmic, c.vertical);
        a.axis.setAxisLabelColor(Qt::white); // labels invisible: only ticks count
        QImage image(220, 220, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // drawScale() follows the axis's own orientation, so one call serves the horizontal
            // and the vertical cases. The bar edge is at 20 in both.
            a.axis.drawScale(painter, 20, true);
        }
        // Ink on the bar edge exactly at the tick positions; major ticks reach
        // tickSize, minor ones half of it.
        QSet<int> all, majors, inkEdge, inkFar, inkNear;
        for (const ValueAxis::Tick &t : a.axis.ticks(true)) {
            // Ticks outside the image leave no ink to compare. This happens on the vertical linear
            // axis, whose upper limit maps to -1.
            if (t.position < 0 || t.position >= 220)
                continue;
            // Positions are kept in sets, so ticks that share a pixel count once. If one of them
            // is major, all - majors treats that pixel as major.
            all.insert(t.position);
            if (t.major)
                majors.insert(t.position);
        }
        // Swaps x and y for a vertical axis, so the scan below can work with positions along and
        // across the bar for both orientations.
        const auto ink = [&](int along, int across) {
            return image.pixel(c.vertical ? across : along, c.vertical ? along : across) !=
                   qRgb(255, 255, 255);
        };
        for (int p = 0; p < 220; ++p) {
            if (ink(p, 20))
                inkEdge.insert(p);
            // 15 and 25 are 5 pixels either side of the edge at 20, a distance that only major
            // ticks reach.
            if (ink(p, 15) && ink(p, 25))
                inkFar.insert(p);
            // Minor ticks reach 18 and 22. Requiring 17 to be blank keeps major ticks, which pass
            // through the same pixels, out of this set.
            if (ink(p, 18) && ink(p, 22) && !ink(p, 17))
                inkNear.insert(p);
        }
        // Comparing whole sets catches a missing tick as well as a stray one, since a position in
        // just one of them fails the test.
        EXPECT_EQ(inkEdge, all) << c.logarithmic << " " << c.vertical;
        EXPECT_EQ(inkFar, majors) << c.logarithmic << " " << c.vertical;
        EXPECT_EQ(inkNear, all - majors) << c.logarithmic << " " << c.vertical;
    }
}
