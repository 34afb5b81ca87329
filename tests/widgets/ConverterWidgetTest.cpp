// Converter widget: painted offscreen into an image, properties, preparation
// of the axis once per change.
#include "ValueColorConverterWidget.h"

#include "WidgetProperties.h"

#include <QImage>

#include <gtest/gtest.h>

namespace
{
// Paints the converter widget into an image and compares pixels with the colours that the widget's
// own rules and axis give, so no reference pictures are needed. The Widget fixture supplies a
// shown widget with limits 0 and 100; barEnd() works out where the bar stops, and the expect
// functions and hasInk() look at the areas on either side of that line. Further tests write
// properties, including values that must be refused, and count axis preparations through
// getPrepareCount().
QImage paint(ValueColorConverterWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so the fill gives pixels the widget leaves alone a
    // known colour.
    image.fill(Qt::white);
    w.render(&image);
    return image;
}

// A shown widget of the given size whose axis follows its rules (the first rule
// change does that; a new widget still has the limits 0 and 0).
// Placed in a panel, as the platform does; a child widget gets its resize
// events at once.
struct Widget {
    // Declared before w because w takes it as parent. Destruction runs in reverse, so w leaves the
    // panel first and the panel does not try to delete a member object.
    QWidget panel;
    ValueColorConverterWidget w{&panel};
    Widget(int width, int height, bool labels = false)
    {
        panel.resize(1000, 1000);
        w.resize(width, height);
        w.setAxisShowLabels(labels);
        panel.show();
        // Taking the rule at 0 out and putting it back leaves the rules as they were, green at 0
        // and red at 100, but counts as a change, which moves the limits to 0 and 100.
        w.removeRule(0.0);
        w.addRule(0.0, Qt::green);
    }
};

const QRgb gray = QColor(Qt::gray).rgb();

// Bar height (horizontal) or width (vertical) left after the labels.
int barEnd(const ValueColorConverterWidget &w)
{
    const ValueAxis &axis = w.getAxis();
    if (axis.isVertical()) {
        // Labels are given room when the bar's last pixel index stays at 5 or more. With height 60
        // and an axis height of 20 the bar ends at row 39; with height 12 and an axis height of 8
        // it would end at row 3, so it keeps the full height and ends at row 11.
        const int b = w.width() - 1 - axis.width();
        return axis.isShowLabels() && b >= 5 ? b : w.width() - 1;
    }
    const int b = w.height() - 1 - axis.height();
    return axis.isShowLabels() && b >= 5 ? b : w.height() - 1;
}

// Every column inside the frame, on rows clear of the ticks, has the colour the
// rule set gives for the column's value.
void expectColumnsFollowTheScale(ValueColorConverterWidget &w, const QImage &image)
{
    // Keeps the sampled rows above ticks and frame. Without labels, a height of 30 gives a bar end
    // of 29, and with tick size 5 the last row is 23, so rows 1, 11 and 23 are compared.
    const int end = barEnd(w) - w.getAxisTickSize() - 1;
    // A smaller value would put samples on the frame. The assertion ends this helper, not the
    // calling test.
    ASSERT_GE(end, 1);
    for (int x = 1; x < w.width() - 1; ++x) {
        // The expected colour comes from the widget itself, so this checks that painting agrees
        // with the conversion, not that the conversion is right.
        const QRgb expected = w.getRules().convert(w.getAxis().screenToValue(x)).rgb();
        for (int y : {1, end / 2, end}) {
            ASSERT_EQ(image.pixel(x, y), expected) << "x " << x << " y " << y;
        }
    }
}

// Counterpart for a vertical bar: the value changes with y, and the samples are spread across x.
void expectRowsFollowTheScale(ValueColorConverterWidget &w, const QImage &image)
{
    const int end = barEnd(w) - w.getAxisTickSize() - 1;
    ASSERT_GE(end, 1);
    for (int y = 1; y < w.height() - 1; ++y) {
        const QRgb expected = w.getRules().convert(w.getAxis().screenToValue(y)).rgb();
        for (int x : {1, end / 2, end}) {
            ASSERT_EQ(image.pixel(x, y), expected) << "x " << x << " y " << y;
        }
    }
}

// Stops at the first pixel that differs from the widget's background, which render() paints too.
// The area must lie within the image; an empty one gives false, since its bottom is above its top.
bool hasInk(const ValueColorConverterWidget &w, const QImage &image, const QRect &area)
{
    const QRgb background = w.palette().color(w.backgroundRole()).rgb();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}
} // namespace

TEST(ConverterWidgetTest, NewWidgetRunsItsAxisOverMinusOneToOne)
{
    // Built without the fixture, so no rule change has set the limits. The axis opens the empty
    // range 0 to 0 into -1 to 1.
    ValueColorConverterWidget w;
    w.resize(200, 30);
    w.show();
    double lo = 0, hi = 0;
    w.getAxis().getLimits(lo, hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 1.0);
    EXPECT_EQ(w.minimumSize(), QSize(10, 10));
    const QImage image = paint(w);
    // Green up to the middle (values up to 0), then barely changing.
    EXPECT_EQ(image.pixel(50, 10), QColor(Qt::green).rgb());
    // Column 99 is the last one before the middle of 200 columns, so its value is still just below
    // 0 and takes the lowest rule's green.
    EXPECT_EQ(image.pixel(99, 10), QColor(Qt::green).rgb());
    expectColumnsFollowTheScale(w, image);
}

TEST(ConverterWidgetTest, HorizontalBarWithLabelsAndFrame)
{
    Widget f(400, 60, true);
    ValueColorConverterWidget &w = f.w;
    const QImage image = paint(w);
    expectColumnsFollowTheScale(w, image);
    const int end = barEnd(w);
    // Without labels the bar would end at row 59, so a smaller end shows that room was made for
    // them.
    EXPECT_LT(end, 59);
    // The bar runs green, yellow, red.
    EXPECT_NEAR(image.pixelColor(1, 5).hsvHueF(), QColor(Qt::green).hsvHueF(), 0.01);
    EXPECT_EQ(image.pixel(200, 5), QColor(Qt::yellow).rgb());
    // Column 398 is the last inside the frame and need not hit 100 exactly, so the expected colour
    // is taken from the axis instead of plain red.
    EXPECT_EQ(image.pixel(398, 5), w.getRules().convert(w.getAxis().screenToValue(398)).rgb());
    // Frame: left, right and top edges, bottom edge on the bar end (off the ticks).
    for (int y = 0; y <= end; ++y) {
        EXPECT_EQ(image.pixel(0, y), gray) << y;
        EXPECT_EQ(image.pixel(399, y), gray) << y;
    }
    EXPECT_EQ(image.pixel(200, 0), gray);
    EXPECT_EQ(image.pixel(202, end), gray);
    // Labels below the ticks.
    EXPECT_TRUE(
        hasInk(w, image, QRect(0, end + w.getAxisTickSize() + 1, 400, 59 - end - w.getAxisTickSize())));
}

TEST(ConverterWidgetTest, WithoutFrameTheBarFillsTheEdges)
{
    Widget f(200, 30);
    f.w.setImageBorder(false);
    const QImage image = paint(f.w);
    EXPECT_EQ(image.pixel(0, 10), QColor(Qt::green).rgb());
    EXPECT_EQ(image.pixel(199, 10), f.w.getRules().convert(f.w.getAxis().screenToValue(199)).rgb());
    EXPECT_EQ(image.pixel(100, 0), QColor(Qt::yellow).rgb());
    // The colour is set while the frame is off and has to show once the frame is switched on.
    f.w.setImageBorderColor(Qt::blue);
    f.w.setImageBorder(true);
    EXPECT_EQ(paint(f.w).pixel(0, 10), QColor(Qt::blue).rgb());
}

TEST(ConverterWidgetTest, LabelsOnlyWhenThereIsRoom)
{
    // 12 pixels cannot hold labels and 5 pixels of bar: the bar keeps the full
    // height and nothing is written under it.
    Widget low(300, 12, true);
    // Secures the premise of this case: with an axis height of 8 the bar would end at 12 - 1 - 8 =
    // 3, below the 5 it needs. A smaller font that broke this would stop the test here.
    ASSERT_GT(low.w.getAxis().height(), 7);
    EXPECT_EQ(barEnd(low.w), 11);
    QImage image = paint(low.w);
    for (int x = 1; x < 299; ++x)
        ASSERT_EQ(image.pixel(x, 3), low.w.getRules().convert(low.w.getAxis().screenToValue(x)).rgb()) << x;
    EXPECT_EQ(image.pixel(2, 11), gray); // frame bottom at the widget's last row

    Widget high(300, 60, true);
    image = paint(high.w);
    const int end = barEnd(high.w);
    EXPECT_EQ(end, 59 - high.w.getAxis().height());
    EXPECT_TRUE(hasInk(high.w, image, QRect(0, end + 6, 300, 59 - end - 6)));
}

TEST(ConverterWidgetTest, VerticalBarShowsTheUpperEndAtTheTop)
{
    Widget f(80, 300, true);
    ValueColorConverterWidget &w = f.w;
    w.setProperty("orientation", "Vertical");
    EXPECT_EQ(w.getOrientation(), ValueColorConverterWidget::Vertical);
    EXPECT_TRUE(w.getAxis().isVertical());
    // For a vertical axis the height is the length of the scale, while its width is the room that
    // labels take beside the bar.
    EXPECT_EQ(w.getAxis().height(), 300);
    const QImage image = paint(w);
    expectRowsFollowTheScale(w, image);
    const double top = w.getAxis().screenToValue(0);
    const double bottom = w.getAxis().screenToValue(299);
    // Row 0 is exactly the upper limit, yet the last row still lies above the lower limit, so the
    // two ends are not symmetric.
    EXPECT_DOUBLE_EQ(top, w.getAxis().getLinMax());
    EXPECT_GT(bottom, w.getAxis().getLinMin());
    EXPECT_EQ(image.pixel(3, 0), gray);
    EXPECT_EQ(image.pixel(3, 1), w.getRules().convert(w.getAxis().screenToValue(1)).rgb());
    const int end = barEnd(w);
    EXPECT_LT(end, 79);
    EXPECT_TRUE(hasInk(w, image, QRect(end + 6, 0, 79 - end - 6, 300)));
}

TEST(ConverterWidgetTest, LogarithmicBar)
{
    Widget f(300, 40);
    ValueColorConverterWidget &w = f.w;
    w.setLogarithmic(true);
    w.clearRules();
    w.addRule(1e-9, Qt::green);
    w.addRule(1e-5, Qt::yellow);
    w.addRule(1e-1, Qt::red);
    // The limits become powers of ten, -9 and -1. Their middle is -5, the exponent of the yellow
    // rule, which is why column 150 of 300 is expected to be yellow.
    EXPECT_NEAR(w.getAxis().getLogMin(), -9.0, 1e-12);
    EXPECT_NEAR(w.getAxis().getLogMax(), -1.0, 1e-12);
    const QImage image = paint(w);
    expectColumnsFollowTheScale(w, image);
    // The middle decade is the yellow rule.
    EXPECT_NEAR(image.pixelColor(150, 10).hsvHueF(), QColor(Qt::yellow).hsvHueF(), 0.01);
}

TEST(ConverterWidgetTest, PreparesTheAxisOncePerChange)
{
    Widget f(300, 60, true);
    ValueColorConverterWidget &w = f.w;
    const ValueAxis &axis = w.getAxis();
    // Uses up any preparation still due from the fixture, so that the count taken next is a steady
    // starting point.
    paint(w);
    const int start = axis.getPrepareCount();
    // Paints once into an image and once on the widget, so a preparation made per paint would show
    // as a count that is too high.
    auto paintTwice = [&] {
        paint(w);
        w.repaint();
    };
    paintTwice();
    EXPECT_EQ(axis.getPrepareCount(), start);

    // The width is the length of a horizontal scale, so this change calls for one preparation.
    w.resize(320, 60);
    paintTwice();
    EXPECT_EQ(axis.getPrepareCount(), start + 1);
    w.resize(320, 70); // across the bar only
    paintTwice();
    EXPECT_EQ(axis.getPrepareCount(), start + 1);

    w.setLogarithmic(true);
    paintTwice();
    EXPECT_EQ(axis.getPrepareCount(), start + 2);
    // Setting the value it already has must not count as a change.
    w.setLogarithmic(true);
    EXPECT_EQ(axis.getPrepareCount(), start + 2);

    w.addRule(1000.0, Qt::blue); // new maximum
    paintTwice();
    EXPECT_EQ(axis.getPrepareCount(), start + 3);
    w.addRule(500.0, Qt::cyan);  // inside: the limits stay
    w.addRule(500.0, Qt::white); // recolour only
    paintTwice();
    EXPECT_EQ(axis.getPrepareCount(), start + 3);

    w.setAxisShowLabels(false);
    w.setAxisShowLabels(false);
    // No paint comes between the setter and this check, and the second identical call adds nothing
    // to the count.
    EXPECT_EQ(axis.getPrepareCount(), start + 4);
    w.setOrientation(ValueColorConverterWidget::Vertical);
    paintTwice();
    EXPECT_EQ(axis.getPrepareCount(), start + 5);
}

TEST(ConverterWidgetTest, Properties)
{
    ValueColorConverterWidget w;
    const struct {
        const char *name;
        QVariant initial;
    } defaults[] = {
        {"orientation", QVariant::fromValue(ValueColorConverterWidget::Horizontal)},
        {"logarithmic", false},
        {"axisShowLabels", false},
        {"axisTickSize", 5},
        {"axisColor", QColor(Qt::black)},
        {"axisLabelColor", QColor(Qt::black)},
        {"absMinForLogScale", 1e-10},
        {"imageBorderColor", QColor(Qt::gray)},
        {"imageBorder", true},
    };
    for (const auto &d : defaults)
        EXPECT_EQ(w.property(d.name), d.initial) << d.name;

    // The entries run in order on one widget. Values out of range are adjusted, not refused: a
    // tick size of -3 reads back as 0, and a logarithmic minimum of 0 or less as 1e-13. The
    // orientation can be written as a number or as a key name.
    const struct {
        const char *name;
        QVariant written, read;
    } writes[] = {
        {"axisTickSize", -3, 0},
        {"axisTickSize", 8, 8},
        {"absMinForLogScale", -1.0, 1e-13},
        {"absMinForLogScale", 0.0, 1e-13},
        {"absMinForLogScale", 1e-6, 1e-6},
        {"axisColor", QColor(Qt::red), QColor(Qt::red)},
        {"axisLabelColor", QColor(Qt::blue), QColor(Qt::blue)},
        {"imageBorderColor", QColor(Qt::cyan), QColor(Qt::cyan)},
        {"imageBorder", false, false},
        {"axisShowLabels", true, true},
        {"logarithmic", true, true},
        {"orientation", 1, QVariant::fromValue(ValueColorConverterWidget::Vertical)},
        {"orientation", "Horizontal", QVariant::fromValue(ValueColorConverterWidget::Horizontal)},
    };
    for (const auto &c : writes) {
        EXPECT_TRUE(w.setProperty(c.name, c.written)) << c.name;
        EXPECT_EQ(w.property(c.name), c.read) << c.name;
    }
    // Tick size and minimum wait for the next preparation.
    EXPECT_EQ(w.getAxis().getTickSize(), 8);
}

TEST(ConverterWidgetTest, LogarithmicSwitchKeepsTheLimits)
{
    Widget f(200, 30);
    f.w.setLogarithmic(true);
    // The rule at 0 has no place on a logarithmic scale and is dropped, leaving the one at 100.
    // The limits stay at 0 and 100, and the lower end of the scale comes from the default
    // absMinForLogScale of 1e-10, exponent -10.
    EXPECT_EQ(f.w.getRules().getRules().count(), 1);
    EXPECT_EQ(f.w.getAxis().getMinLimit(), 0.0);
    EXPECT_EQ(f.w.getAxis().getMaxLimit(), 100.0);
    EXPECT_NEAR(f.w.getAxis().getLogMin(), -10.0, 1e-12);
}

TEST(ConverterWidgetTest, EnumPropertiesRefuseValuesOutsideTheirEnumeration)
{
    Widget f(200, 60, true);
    ValueColorConverterWidget &w = f.w;
    const QList<QMetaProperty> enums = enumProperties(w);
    ASSERT_FALSE(enums.isEmpty());
    for (const QMetaProperty &property : enums) {
        const QMetaEnum e = property.enumerator();
        const QList<int> bad = valuesOutside(e);
        // An empty list would let the loops below pass without testing anything.
        ASSERT_FALSE(bad.isEmpty()) << property.name();
        // From every valid value, so that a refusal cannot pass for a reset.
        for (int k = 0; k < e.keyCount(); ++k) {
            ASSERT_TRUE(w.setProperty(property.name(), e.value(k)));
            // Holds the properties together, so a refused write that changes a different one is
            // noticed as well.
            const QVariantMap before = properties(w);
            const int prepared = w.getAxis().getPrepareCount();
            for (int value : bad) {
                // Created anew for each value, so the count of one warning belongs to this write
                // alone.
                WarningCapture warnings;
                w.setProperty(property.name(), value);
                EXPECT_EQ(properties(w), before) << property.name() << " " << e.key(k) << " " << value;
                ASSERT_EQ(warnings.messages().count(), 1) << property.name() << " " << value;
                EXPECT_TRUE(warnings.messages().first().contains(QLatin1String(property.name())))
                    << warnings.messages().first().toStdString();
                EXPECT_EQ(w.getAxis().getPrepareCount(), prepared) << property.name() << " " << value;
            }
            // A name that is not a key is refused by Qt itself.
            EXPECT_FALSE(w.setProperty(property.name(), QStringLiteral("Diagonal"))) << property.name();
            EXPECT_EQ(properties(w), before) << property.name();
        }
    }
    // The setter tells its C++ callers.
    WarningCapture warnings;
    EXPECT_FALSE(w.setOrientation(static_cast<ValueColorConverterWidget::ControlOrientation>(3)));
    EXPECT_TRUE(w.setOrientation(ValueColorConverterWidget::Horizontal));
}
