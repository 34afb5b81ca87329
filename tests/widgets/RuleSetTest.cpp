// Rule set: insertion order, conversion, linear and logarithmic interpolation.
#include "RuleSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Components are fractions from 0 to 1, and alpha defaults to opaque. The colour stays in QColor's
// HSV form, which matters when it is compared with an RGB one.
QColor hsv(double h, double s, double v, double a = 1.0)
{
    QColor c;
    c.setHsvF(h, s, v, a);
    return c;
}

// Keeps the order in which getRules() holds the rules, so one comparison with a literal list
// checks sorting, count and values together.
QList<double> values(const RuleSet &set)
{
    QList<double> result;
    for (const ValueColorRule *rule : set.getRules())
        result.append(rule->getValue());
    return result;
}

const QColor green(Qt::green);
const QColor red(Qt::red);
const QColor blue(Qt::blue);
} // namespace

TEST(ValueColorRuleTest, ConstructionAndLogarithm)
{
    const ValueColorRule standard;
    EXPECT_EQ(standard.getValue(), 1.0);
    EXPECT_EQ(standard.getLogValue(), 0.0);
    EXPECT_EQ(standard.getColor(), QColor(Qt::green));

    ValueColorRule positive(1000.0, red);
    EXPECT_DOUBLE_EQ(positive.getLogValue(), 3.0);
    EXPECT_TRUE(positive.calculateLogValue());

    // Zero has no logarithm: calculateLogValue() reports false, and the log value is -100 both
    // before and after the call.
    ValueColorRule zero(0.0, red);
    EXPECT_EQ(zero.getLogValue(), -100.0);
    EXPECT_FALSE(zero.calculateLogValue());
    EXPECT_EQ(zero.getLogValue(), -100.0);
}

TEST(RuleSetTest, NewSetConvertsLinearly)
{
    RuleSet set;
    EXPECT_EQ(values(set), (QList<double>{0.0, 100.0}));
    EXPECT_FALSE(set.isLogarithmic());
    // The hues are read back from the Qt colours instead of being written as numbers. Green is 1/3
    // and red is 0, so the value 25 expects hue 1/3 - 1/3 * 0.25 = 0.25.
    const double greenHue = green.hsvHueF();
    const double redHue = red.hsvHueF();
    const struct {
        double value;
        QColor expected;
    } cases[] = {
        {-1e9, green},
        {-1.0, green},
        {0.0, green},
        {25.0, hsv(greenHue + (redHue - greenHue) * 0.25, 1, 1)},
        {50.0, hsv((greenHue + redHue) / 2, 1, 1)},
        {100.0, red},
        {1e9, red},
    };
    // rgba() puts both sides into the same form. QColor's own == also compares the colour model,
    // so an HSV result would differ from an equal RGB constant.
    for (const auto &c : cases)
        EXPECT_EQ(set.convert(c.value).rgba(), c.expected.rgba()) << c.value;
    // The HSV midpoint of green and red is yellow.
    EXPECT_EQ(set.convert(50.0).toRgb(), QColor(Qt::yellow));
}

TEST(RuleSetTest, InterpolatesEachComponentBetweenNeighbours)
{
    RuleSet set;
    set.clear();
    // With t = (12.5 - 10) / (20 - 10) = 0.25, hue is 0.1 + 0.4 * 0.25 = 0.2, saturation 0.2 + 0.8
    // * 0.25 = 0.4 and value 0.4 + 0.4 * 0.25 = 0.5. Alpha is 0.5 at both ends and stays there.
    const QColor c1 = hsv(0.1, 0.2, 0.4, 0.5);
    const QColor c2 = hsv(0.5, 1.0, 0.8, 0.5);
    const QColor c3 = QColor(Qt::black);
    set.addRule(10.0, c1);
    set.addRule(20.0, c2);
    set.addRule(40.0, c3);
    const struct {
        double value;
        QColor expected;
    } cases[] = {
        {10.0, c1},
        {12.5, hsv(0.2, 0.4, 0.5, 0.5)},
        {15.0, hsv(0.3, 0.6, 0.6, 0.5)},
        {20.0, c2},
        // black is achromatic: hue -1, so the hue runs from 0.5 towards -1 and is
        // clamped at 0 once it goes below.
        {25.0, hsv(0.5 - 1.5 * 0.25, 0.75, 0.6, 0.625)},
        {35.0, hsv(0.0, 0.25, 0.2, 0.875)},
        {40.0, c3},
    };
    for (const auto &c : cases) {
        const QColor got = set.convert(c.value);
        // QColor stores components as 16-bit integers, so a round trip loses up to about 1e-5. The
        // tolerance covers that.
        EXPECT_NEAR(got.hsvHueF(), c.expected.hsvHueF(), 1e-4) << c.value;
        EXPECT_NEAR(got.hsvSaturationF(), c.expected.hsvSaturationF(), 1e-4) << c.value;
        EXPECT_NEAR(got.valueF(), c.expected.valueF(), 1e-4) << c.value;
        EXPECT_NEAR(got.alphaF(), c.expected.alphaF(), 1e-4) << c.value;
    }
    // Equal alpha stays exactly that alpha.
    EXPECT_EQ(set.convert(17.0).alpha(), c1.alpha());
}

TEST(RuleSetTest, InterpolatesInTheLogarithmOnALogarithmicScale)
{
    RuleSet set;
    set.setLogarithmic(true);
    // Clearing after the switch removes the default rule at 100 that survives it, leaving just the
    // three rules added below.
    set.clear();
    set.addRule(1.0, green);
    set.addRule(100.0, red);
    set.addRule(1e6, blue);
    const double g = green.hsvHueF(), r = red.hsvHueF(), b = blue.hsvHueF();
    const struct {
        // The fraction is taken between logarithms. 10 has logarithm 1, halfway from 0 to 2; the
        // root of 10 has 0.5, a quarter of the way; 1e5 has 5, three quarters of the way from 2 to
        // 6.
        double value;
        double hue;
    } cases[] = {
        {10.0, (g + r) / 2},
        {std::pow(10.0, 0.5), g + (r - g) * 0.25},
        {1e4, r + (b - r) * 0.5},
        {1e5, r + (b - r) * 0.75},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(set.convert(c.value).hsvHueF(), c.hue, 1e-4) << c.value;
    // Values outside the rules take the colour of the nearest end. That includes -3, which has no
    // logarithm but still counts as below the first rule.
    EXPECT_EQ(set.convert(0.5), green);
    EXPECT_EQ(set.convert(-3.0), green);
    EXPECT_EQ(set.convert(1e7), blue);
}

TEST(RuleSetTest, AddRuleKeepsOrderAndRefuses)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        bool logarithmic;
        double value;
        bool inserted;
        // Linear cases start from the default rules 0 and 100. Logarithmic ones start from 100
        // alone, because switching the scale drops the rule at 0.
        QList<double> after;
    } cases[] = {
        {false, 50.0, true, {0, 50, 100}},   {false, -5.0, true, {-5, 0, 100}},
        {false, 200.0, true, {0, 100, 200}}, {false, 100.0, false, {0, 100}},
        {false, nan, false, {0, 100}},       {false, inf, false, {0, 100}},
        {false, -inf, false, {0, 100}},      {true, -5.0, false, {100}},
        {true, 0.0, false, {100}},           {true, 1e-3, true, {1e-3, 100}},
    };
    for (const auto &c : cases) {
        RuleSet set;
        set.setLogarithmic(c.logarithmic);
        EXPECT_EQ(set.addRule(c.value, blue), c.inserted) << c.value;
        EXPECT_EQ(values(set), c.after) << c.value;
    }
}

TEST(RuleSetTest, AddingAnExistingValueRecolours)
{
    RuleSet set;
    // False means that no rule was inserted, not that nothing changed: the existing rule takes the
    // new colour. 1000 turns blue too, since it lies beyond the last rule.
    EXPECT_FALSE(set.addRule(100.0, blue));
    EXPECT_EQ(set.getRules().count(), 2);
    EXPECT_EQ(set.convert(100.0), blue);
    EXPECT_EQ(set.convert(1000.0), blue);
}

TEST(RuleSetTest, RemoveRuleAndEmptySet)
{
    RuleSet set;
    EXPECT_FALSE(set.removeRule(42.0));
    EXPECT_TRUE(set.removeRule(0.0));
    EXPECT_EQ(values(set), QList<double>{100.0});
    // With a single rule there is no pair to interpolate between, so values below, at and above it
    // share its colour.
    for (double v : {-10.0, 0.0, 50.0, 100.0, 500.0})
        EXPECT_EQ(set.convert(v), red) << v;
    EXPECT_EQ(set.getMin(), 100.0);
    EXPECT_EQ(set.getMax(), 100.0);

    set.clear();
    EXPECT_TRUE(set.getRules().isEmpty());
    EXPECT_EQ(set.convert(5.0), QColor(Qt::white));
    EXPECT_EQ(set.getMin(), 0.0);
    EXPECT_EQ(set.getMax(), 0.0);
    EXPECT_FALSE(set.removeRule(100.0));
}

TEST(RuleSetTest, SwitchingToLogarithmicDropsRulesThatAreNotPositive)
{
    RuleSet set;
    set.setLogarithmic(true);
    EXPECT_TRUE(set.isLogarithmic());
    // Not emptied, so no default rules are added.
    EXPECT_EQ(values(set), QList<double>{100.0});
    EXPECT_DOUBLE_EQ(set.getRules().first()->getLogValue(), 2.0);

    // Dropping the rule at 0 empties this set, so the switch supplies the logarithmic defaults,
    // green at 1 and red at 100.
    RuleSet onlyZero;
    onlyZero.removeRule(100.0);
    onlyZero.setLogarithmic(true);
    EXPECT_EQ(values(onlyZero), (QList<double>{1.0, 100.0}));
    EXPECT_EQ(onlyZero.convert(1.0), green);
    EXPECT_EQ(onlyZero.convert(100.0), red);

    // A set that was empty before the switch stays empty; the defaults come in only when the
    // switch itself removes the last rule.
    RuleSet empty;
    empty.clear();
    empty.setLogarithmic(true);
    EXPECT_TRUE(empty.getRules().isEmpty());

    // Switching back changes no rule; negative values are accepted again.
    set.setLogarithmic(false);
    EXPECT_EQ(values(set), QList<double>{100.0});
    EXPECT_TRUE(set.addRule(-1.0, blue));
}

TEST(RuleSetTest, InterpolateComponentClamps)
{
    const struct {
        // The result is clamped to 0..1, not just t: the last case has t = 0 and would otherwise
        // give -1. For 0, 1 and t = 2 the raw result 2 becomes 1.
        double a, b, t, expected;
    } cases[] = {
        {0.25, 0.25, 7.0, 0.25}, {0.0, 1.0, 0.5, 0.5}, {0.2, 0.6, 0.25, 0.3},
        {0.0, 1.0, 2.0, 1.0},    {1.0, 0.0, 2.0, 0.0}, {-1.0, 0.5, 0.0, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RuleSet::interpolateComponent(c.a, c.b, c.t), c.expected)
            << c.a << " " << c.b << " " << c.t;
}
