// Widget sets: reading the widget descriptions and choosing the widget that
// best fits a vertical position or a drawing direction.
#include "ActiveTestUtil.h"

#include <DataPool.h>
#include <Eqp.h>
#include <EqpWidget.h>
#include <EqpWidgetSet.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Loads a small configuration whose widget sets are spelled out below, and checks which widget
// EqpWidgetSet hands out for a set name with either a vertical position or a direction. WidgetSets
// loads it through the DataPool before its tests and resets the pool afterwards; WidgetScores
// loads it within its test. The order of the widgetConfig elements matters, because equal scores
// go to the one added first. The panel file names serve as labels that tell which widget was
// chosen.
const char widgetFile[] =
    "<controllable>\n"
    "<mainPart name=\"MP1\" pvssName=\"MP1_DP\"/>\n"
    "<widgetSet name=\"BELOW\"><widgetConfig type=\"Normal\" vertLoc=\"BelowLine\" connLineX=\"1\" "
    "connLineY=\"2\" "
    "connWidgetX=\"3\" connWidgetY=\"4\" width=\"5\" height=\"6\" file=\"below.pnl\" inWidgetOffsetX=\"7\" "
    "inWidgetOffsetY=\"-8\" notConnectedToVac=\"true\"/></widgetSet>\n"
    "<widgetSet name=\"PREF\">"
    "<widgetConfig type=\"NormalDefault\" vertLoc=\"OnLine\" connLineX=\"0\" connLineY=\"0\" "
    "connWidgetX=\"0\" "
    "connWidgetY=\"0\" width=\"1\" height=\"1\" file=\"default.pnl\"/>"
    "<widgetConfig type=\"NormalAlternative\" vertLoc=\"OnLine\" connLineX=\"0\" connLineY=\"0\" "
    "connWidgetX=\"0\" "
    "connWidgetY=\"0\" width=\"1\" height=\"1\" file=\"alternative.pnl\"/>"
    "<widgetConfig type=\"Reverse\" vertLoc=\"AboveLine\" connLineX=\"0\" connLineY=\"0\" connWidgetX=\"0\" "
    "connWidgetY=\"0\" width=\"1\" height=\"1\" file=\"reverse.pnl\"/></widgetSet>\n"
    "<widgetSet name=\"TIE\">"
    "<widgetConfig type=\"Reverse\" vertLoc=\"AboveLine\" connLineX=\"0\" connLineY=\"0\" connWidgetX=\"0\" "
    "connWidgetY=\"0\" width=\"1\" height=\"1\" file=\"first.pnl\"/>"
    "<widgetConfig type=\"Normal\" vertLoc=\"AboveLine\" connLineX=\"0\" connLineY=\"0\" connWidgetX=\"0\" "
    "connWidgetY=\"0\" width=\"1\" height=\"1\" file=\"second.pnl\"/></widgetSet>\n"
    "<widgetSet name=\"PLAIN\">"
    "<widgetConfig type=\"NextToSource\" vertLoc=\"OnLine\"/>"
    "<widgetConfig type=\"Sector\" vertLoc=\"AboveLine\" connLineX=\"0\" connLineY=\"0\" connWidgetX=\"0\" "
    "connWidgetY=\"0\" width=\"1\" height=\"1\" file=\"sector.pnl\"/></widgetSet>\n"
    "<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\" widgetSet=\"PREF\"/>\n"
    "</controllable>\n";

class WidgetSets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copied fixture supplies the rest of the configuration. The text above then takes the
        // place of its zoltGeoEqp.xml, so the copy has to come first.
        ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
        ASSERT_TRUE(writeFile(dir.filePath("zoltGeoEqp.xml"), widgetFile));
        LoadResult result = loadConfig(dir.path());
        ASSERT_EQ(result.active, 1) << result.activeErrors.join("\n").toStdString();
    }
    // The pool is a singleton: what is loaded here would otherwise still be there for the next
    // test in the process.
    void TearDown() override { DataPool::getInstance().reset(true); }

    // Gives a missing widget the text "null", so that a failed lookup shows as a wrong name and
    // not as a null dereference.
    static QString fileOf(const EqpWidget *widget)
    {
        return widget ? widget->getFileName() : QString("null");
    }

    QTemporaryDir dir;
};
} // namespace

TEST_F(WidgetSets, ReadsEveryAttribute)
{
    const EqpWidget *widget = EqpWidgetSet::getWidget("BELOW", EqpWidget::BelowLine, false);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getType(), EqpWidget::WidgetNormal);
    EXPECT_EQ(widget->getVerticalPos(), EqpWidget::BelowLine);
    EXPECT_EQ(widget->getConnLineX(), 1);
    EXPECT_EQ(widget->getConnLineY(), 2);
    EXPECT_EQ(widget->getConnWidgetX(), 3);
    EXPECT_EQ(widget->getConnWidgetY(), 4);
    EXPECT_EQ(widget->getWidth(), 5);
    EXPECT_EQ(widget->getHeight(), 6);
    EXPECT_EQ(widget->getInWidgetOffsetX(), 7);
    EXPECT_EQ(widget->getInWidgetOffsetY(), -8);
    EXPECT_TRUE(widget->isNotConnectedToVacuum());
    EXPECT_EQ(widget->getFileName(), "below.pnl");
    // This entry of PLAIN has a type and a location only: a missing width reads as 0, a missing
    // notConnectedToVac as false.
    const EqpWidget *plain = EqpWidgetSet::getWidget("PLAIN", EqpWidget::OnLine, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getType(), EqpWidget::WidgetNextToSource);
    EXPECT_EQ(plain->getWidth(), 0);
    EXPECT_FALSE(plain->isNotConnectedToVacuum());
}

TEST_F(WidgetSets, ChoosesTheBestScoringWidget)
{
    struct Query {
        const char *set;
        EqpWidget::VerticalPosition position;
        bool alternative;
        const char *file;
    };
    // A VerticalPosition as second argument selects the lookup by position. With the alternative
    // flag the default widget of PREF still scores 11, so alternative.pnl has to score more: on a
    // tie the default, added earlier, would win.
    const Query byPosition[] = {
        {"BELOW", EqpWidget::AboveLine, false, "below.pnl"}, // fits nothing, still the only one
        {"PREF", EqpWidget::OnLine, false, "default.pnl"},
        {"PREF", EqpWidget::OnLine, true, "alternative.pnl"},
        {"PREF", EqpWidget::AboveLine, false, "reverse.pnl"},
        {"TIE", EqpWidget::AboveLine, false, "first.pnl"}, // equal scores: the first added
        {"PLAIN", EqpWidget::AboveLine, true, "sector.pnl"},
    };
    for (const Query &q : byPosition) {
        EXPECT_EQ(fileOf(EqpWidgetSet::getWidget(q.set, q.position, q.alternative)), q.file)
            << q.set << " " << q.position << " " << q.alternative;
    }
    struct DirectionQuery {
        const char *set;
        bool reverse;
        bool alternative;
        const char *file;
    };
    // A bool as second argument selects the lookup by direction. The two widgets of TIE are equal
    // by position, but here forward picks the Normal one, second.pnl, and reverse the Reverse one,
    // first.pnl.
    const DirectionQuery byDirection[] = {
        {"PREF", false, false, "default.pnl"}, {"PREF", false, true, "alternative.pnl"},
        {"PREF", true, false, "reverse.pnl"},  {"TIE", false, false, "second.pnl"},
        {"TIE", true, true, "first.pnl"},      {"PLAIN", true, false, "null"},
    };
    for (const DirectionQuery &q : byDirection) {
        // In this table "null" marks a widget without a file name, not a missing widget, so its
        // type is compared instead.
        const QString expected =
            QString::fromLatin1(q.file) == "null" ? QString() : QString::fromLatin1(q.file);
        const EqpWidget *widget = EqpWidgetSet::getWidget(q.set, q.reverse, q.alternative);
        ASSERT_NE(widget, nullptr) << q.set;
        if (!expected.isEmpty()) {
            EXPECT_EQ(widget->getFileName(), expected) << q.set << " " << q.reverse << " " << q.alternative;
        } else {
            // Neither widget has a direction: the first one added wins.
            EXPECT_EQ(widget->getType(), EqpWidget::WidgetNextToSource);
        }
    }
}

TEST_F(WidgetSets, DevicesFindTheirWidgetsAndResetForgetsThem)
{
    // V names PREF as its widget set, so the device must give the same answers as that set asked
    // directly.
    Eqp *device = eqpByName("V");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(fileOf(device->getWidget(EqpWidget::OnLine, true)), "alternative.pnl");
    EXPECT_EQ(fileOf(device->getWidget(true, false)), "reverse.pnl");
    // An unknown set gives null, whereas a known set in which nothing fits still gives a widget,
    // as BELOW does above.
    EXPECT_EQ(EqpWidgetSet::getWidget("NOSUCHSET", false, false), nullptr);
    DataPool::getInstance().reset(true);
    EXPECT_EQ(EqpWidgetSet::getWidget("PREF", EqpWidget::OnLine, false), nullptr);
}

using WidgetScores = PoolTest;

TEST_F(WidgetScores, FollowTheScoringTable)
{
    // Scores are visible through checkMatch on widgets read from a file.
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    ASSERT_TRUE(writeFile(dir.filePath("zoltGeoEqp.xml"), widgetFile));
    loadConfig(dir.path());
    const EqpWidget *def = EqpWidgetSet::getWidget("PREF", EqpWidget::OnLine, false);
    const EqpWidget *sector = EqpWidgetSet::getWidget("PLAIN", EqpWidget::AboveLine, false);
    ASSERT_NE(def, nullptr);
    ASSERT_NE(sector, nullptr);
    // A fitting position is worth 10: the same widget gets 12 for OnLine and 2 for BelowLine.
    // Asking for the alternative costs this NormalDefault widget one point, 12 to 11.
    EXPECT_EQ(def->checkMatch(EqpWidget::OnLine, false), 12);
    EXPECT_EQ(def->checkMatch(EqpWidget::OnLine, true), 11);
    EXPECT_EQ(def->checkMatch(EqpWidget::BelowLine, false), 2);
    EXPECT_EQ(def->checkMatch(false, false), 12);
    EXPECT_EQ(def->checkMatch(true, false), 2);
    EXPECT_EQ(sector->checkMatch(EqpWidget::AboveLine, false), 11);
    // A sector widget fits neither direction, so it keeps a single point, against 11 when its
    // position fits.
    EXPECT_EQ(sector->checkMatch(true, true), 1);
}
