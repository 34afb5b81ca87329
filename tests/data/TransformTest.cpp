// Turn, resize and move of lines after loading, their propagation along
// connections, and the drawing limits.
#include "PassiveTestUtil.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override { resetPool(); }
    void TearDown() override { resetPool(); }
};

const Eqp *item(const char *lineName, int part, int index)
{
    const BeamLine *l = line(lineName);
    return l && l->getPart(part) ? l->getPart(part)->getEqpAt(index) : nullptr;
}

#define EXPECT_POINT(eqp, x, y)                                                                              \
    do {                                                                                                     \
        ASSERT_TRUE(eqp);                                                                                    \
        EXPECT_NEAR((eqp)->getStartX(), x, 1e-3) << (eqp)->getEname().toStdString();                         \
        EXPECT_NEAR((eqp)->getStartY(), y, 1e-3) << (eqp)->getEname().toStdString();                         \
    } while (0)

// The connected fixture with other line attributes.
TempConfig connected(const char *pAttrs, const char *sAttrs)
{
    TempConfig dir("passive-connected");
    dir.write(
        "zoltGeoConfig.xml",
        QString("<config><beamLine name=\"P\" %1><part surveyPart=\"P\" start=\"0\" end=\"100\"/></beamLine>"
                "<beamLine name=\"S\" %2><start surveyPart=\"P\" position=\"40\" type=\"LeftOutput\"/>"
                "<part surveyPart=\"S\" start=\"0\" end=\"20\"/></beamLine>"
                "<beamLine name=\"E\"><part surveyPart=\"E\" start=\"0\" end=\"20\"/>"
                "<finish surveyPart=\"P\" position=\"70\" type=\"RightInput\"/></beamLine></config>")
            .arg(pAttrs, sAttrs)
            .toUtf8());
    return dir;
}
} // namespace

TEST_F(TransformTest, TurnAboutTheStartMarkerAndAcrossACycle)
{
    TempConfig dir("passive-connected");
    const LoadResult r = loadPassive(dir.path());
    ASSERT_EQ(r.result, 5) << r.errors.join('\n').toStdString();
    // X (turnAngle 90) starts on Y at (100, 102): that point stays, the rest turns
    // counter-clockwise about it; Y, which starts on X, turns along once.
    EXPECT_EQ(item("X", 0, 0)->getType(), ZoltDef::EqpLineStart);
    EXPECT_POINT(item("X", 0, 0), 100, 102);
    EXPECT_POINT(item("X", 0, 1), 102, 102); // X1 from (100, 100)
    EXPECT_POINT(item("X", 0, 2), 102, 109); // Y's start marker from (107, 100)
    EXPECT_POINT(item("X", 0, 3), 102, 110); // X9 from (108, 100)
    EXPECT_POINT(item("Y", 0, 0), 102, 109); // Y's own start marker, at its partner
    EXPECT_POINT(item("Y", 0, 1), 101, 102); // Y1 from (100, 101)
    EXPECT_POINT(item("Y", 0, 2), 100, 102); // X's start marker: the centre
    EXPECT_POINT(item("Y", 0, 3), 93, 102);  // Y9 from (100, 109)
    // Lines not connected to them are untouched.
    EXPECT_POINT(item("P", 0, 0), 10, 0);

    // A move of one line of the pair reaches the other once and stops there.
    line("X")->move(1, -1);
    EXPECT_POINT(item("X", 0, 1), 103, 101);
    EXPECT_POINT(item("Y", 0, 1), 102, 101);
}

TEST_F(TransformTest, ParentTurnCarriesChildrenThenChildTurnsItself)
{
    TempConfig dir = connected("turnAngle=\"90\"", "turnAngle=\"90\"");
    ASSERT_EQ(loadPassive(dir.path()).result, 3);
    // P turns about its first item (10, 0); S and E turn with it about that point.
    EXPECT_POINT(item("P", 0, 0), 10, 0);
    EXPECT_POINT(item("P", 0, 2), 10, 40); // P50
    EXPECT_POINT(item("E", 0, 0), 25, 60); // E5 from (70, -15)
    EXPECT_POINT(item("E", 0, 2), 10, 60); // E's end marker, on P at 70
    // S: first carried to start (10, 30), S5 to (5, 30); then its own quarter turn
    // about its start marker.
    EXPECT_POINT(item("S", 0, 0), 10, 30);
    EXPECT_POINT(item("S", 0, 1), 10, 25);
    EXPECT_POINT(item("S", 0, 2), 10, 15); // S15 from (40, 15)
}

TEST_F(TransformTest, ParentResizeShiftsChildrenRigidly)
{
    TempConfig dir = connected("resize=\"2\"", "");
    ASSERT_EQ(loadPassive(dir.path()).result, 3);
    // P scales about (10, 0).
    EXPECT_POINT(item("P", 0, 2), 90, 0); // P50
    EXPECT_POINT(item("P", 0, 1), 70, 0); // S's start on P, from (40, 0)
    // S follows its connection point by (30, 0), keeping its size.
    EXPECT_POINT(item("S", 0, 1), 70, 5);
    EXPECT_POINT(item("S", 0, 2), 70, 15);
    // E follows by (60, 0).
    EXPECT_POINT(item("E", 0, 0), 130, -15);
    EXPECT_POINT(item("E", 0, 1), 130, -5);
}

TEST_F(TransformTest, ChildResizeAboutItsOwnStart)
{
    TempConfig dir = connected("", "resize=\"0.5\"");
    ASSERT_EQ(loadPassive(dir.path()).result, 3);
    EXPECT_POINT(item("S", 0, 0), 40, 0);
    EXPECT_POINT(item("S", 0, 1), 40, 2.5);
    EXPECT_POINT(item("S", 0, 2), 40, 7.5);
    EXPECT_POINT(item("P", 0, 1), 40, 0); // the parent does not move
}

TEST_F(TransformTest, CircularLineResizedAboutTheCentreOfItsLimits)
{
    TempConfig dir("passive-kyr");
    dir.write("zoltGeoConfig.xml",
              "<config><kyrFormat value=\"yes\"/><beamLine name=\"R\" circle=\"true\" "
              "resize=\"2\"><part surveyPart=\"R\" start=\"0\" end=\"100\"/></beamLine></config>");
    ASSERT_EQ(loadPassive(dir.path()).result, 1);
    const double r = 100 * 0.5 / M_PI;
    // Start points (0,-r), (r,0), (-r,0): limits centre (0, -r/2).
    const double cy = -r / 2;
    EXPECT_POINT(item("R", 0, 0), 0, cy + 2 * (-r - cy));
    EXPECT_POINT(item("R", 0, 1), 2 * r, cy + 2 * (0 - cy));
    EXPECT_POINT(item("R", 0, 2), -2 * r, cy + 2 * (0 - cy));
    // End points are scaled too: D1 ends at (0, r).
    EXPECT_NEAR(item("R", 0, 1)->getEndY(), cy + 2 * (r - cy), 1e-3);
    // Limits recomputed afterwards.
    EXPECT_NEAR(line("R")->getMaxX(), 2 * r, 1e-3);
    EXPECT_NEAR(line("R")->getMinY(), cy + 2 * (-r - cy), 1e-3);
}

TEST_F(TransformTest, LimitsUseStartPointsOnlyAndAreNotRecomputedUnlessForced)
{
    BeamLine holder("L");
    BeamLinePart *part = holder.getPart(0);
    part->addSurveyEqp(new Eqp("A", 0, 5, 0, 0, 10, 10));
    part->addSurveyEqp(new Eqp("B", 5, 5, 2, -3, 50, 50));
    holder.findGeoLimits(false);
    EXPECT_EQ(holder.getMinX(), 0);
    EXPECT_EQ(holder.getMaxX(), 2);
    EXPECT_EQ(holder.getMinY(), -3);
    EXPECT_EQ(holder.getMaxY(), 0);
    EXPECT_EQ(part->getMaxX(), 2);
    holder.move(100, 100);
    holder.findGeoLimits(false); // already computed
    EXPECT_EQ(holder.getMaxX(), 2);
    holder.findGeoLimits(true);
    EXPECT_EQ(holder.getMinX(), 100);
    EXPECT_EQ(holder.getMaxY(), 100);

    BeamLine empty("E");
    empty.findGeoLimits(true);
    EXPECT_EQ(empty.getMaxX(), 0);
}

TEST_F(TransformTest, ChildOnTheSameParentAtBothEndsTurnsOnce)
{
    TempConfig dir("passive-connected");
    dir.write("zoltGeoConfig.xml",
              "<config><beamLine name=\"P\" turnAngle=\"90\"><part surveyPart=\"P\" start=\"0\" "
              "end=\"100\"/></beamLine>"
              "<beamLine name=\"S\"><start surveyPart=\"P\" position=\"40\" type=\"LeftOutput\"/>"
              "<part surveyPart=\"S\" start=\"0\" end=\"20\"/>"
              "<finish surveyPart=\"P\" position=\"70\" type=\"RightInput\"/></beamLine></config>");
    ASSERT_EQ(loadPassive(dir.path()).result, 2);
    // P holds both of S's markers; S turns with P about (10, 0) by a quarter turn, once.
    EXPECT_POINT(item("S", 0, 1), 5, 30);  // S5 from (40, 5)
    EXPECT_POINT(item("S", 0, 2), -5, 30); // S15 from (40, 15)
    EXPECT_FALSE(line("P")->getParts().isEmpty());
}

TEST_F(TransformTest, LongChainOfConnectedLines)
{
    // Each line starts on the one before; a turn of the first reaches all of
    // them without recursing once per line.
    const int count = 20000;
    QByteArray config = "<config>";
    QByteArray survey = "<surveyData>";
    for (int i = 0; i < count; i++) {
        config += QString("<beamLine name=\"L%1\"%2>")
                      .arg(QString::number(i), i ? QString() : " turnAngle=\"180\"")
                      .toUtf8();
        if (i)
            config +=
                QString("<start surveyPart=\"P%1\" position=\"5\" type=\"LeftOutput\"/>").arg(i - 1).toUtf8();
        config += QString("<part surveyPart=\"P%1\" start=\"0\" end=\"10\"/></beamLine>").arg(i).toUtf8();
        survey +=
            QString(
                "<surveyPart name=\"P%1\"><eqp name=\"a\" start=\"1\" end=\"1\" startX=\"%2\" startY=\"1\" "
                "endX=\"%2\" endY=\"1\"/><eqp name=\"b\" start=\"9\" end=\"9\" startX=\"%2\" startY=\"9\" "
                "endX=\"%2\" endY=\"9\"/></surveyPart>")
                .arg(QString::number(i), QString::number(i))
                .toUtf8();
    }
    TempConfig dir;
    dir.write("zoltGeoConfig.xml", config + "</config>");
    dir.write("zoltGeoSurvey.xml", survey + "</surveyData>");
    const LoadResult r = loadPassive(dir.path());
    ASSERT_EQ(r.result, count) << r.errors.join('\n').toStdString();
    // Half a turn about L0's first item (0, 1).
    EXPECT_POINT(item("L0", 0, 1), 0, -3); // L1 starts here
    EXPECT_POINT(item("L0", 0, 2), 0, -7);
    const QByteArray last = QByteArray("L") + QByteArray::number(count - 1);
    const Eqp *b = line(last)->getPart(0)->getLastEqp();
    EXPECT_EQ(b->getEname(), "b");
    // Single-precision turn 20000 m away from the centre.
    EXPECT_NEAR(b->getStartX(), -(count - 1), 0.01);
    EXPECT_NEAR(b->getStartY(), -7, 0.01);
}
