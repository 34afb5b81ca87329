// Equipment items: construction, line order, geometry and the dump records.
#include "Eqp.h"
#include "FunctionalType.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

using namespace ZoltDef;

namespace
{
Eqp passive(const char *ename, float start, float length)
{
    return Eqp(ename, start, length, 0, 0, 0, 0);
}

Eqp active(const char *name, float start)
{
    Eqp eqp(EqpActive, QString("E_%1").arg(name), start, VacBeam);
    eqp.setName(name);
    return eqp;
}

QString dumpText(const Eqp &eqp, int index)
{
    QString text;
    QTextStream out(&text);
    eqp.dump(out, index);
    out.flush();
    return text;
}
} // namespace

TEST(EqpTest, Constructors)
{
    const Eqp survey("MB.1", 12.5f, 3, 1, 2, 3, 4);
    EXPECT_EQ(survey.getType(), EqpPassive);
    EXPECT_EQ(survey.getEname(), "MB.1");
    EXPECT_EQ(survey.getEame(), "MB.1");
    EXPECT_TRUE(survey.getName().isEmpty());
    EXPECT_EQ(survey.getSurveyPos(), 12.5f);
    EXPECT_EQ(survey.getStart(), 12.5f);
    EXPECT_EQ(survey.getLength(), 3);
    EXPECT_EQ(survey.getStartX(), 1);
    EXPECT_EQ(survey.getEndY(), 4);
    EXPECT_EQ(survey.getIndex(), -1);
    EXPECT_EQ(survey.getVacType(), VacNone);
    EXPECT_EQ(survey.getFuncType(), FunctionalType::NoFuncType);
    EXPECT_EQ(survey.getBeamLinePart(), nullptr);
    EXPECT_FALSE(survey.isSkipOnSynoptic());
    EXPECT_TRUE(survey.isEmpty()); // no name

    const Eqp marker(EqpOtherLineStart, "CHILD", 40, VacRedBeam);
    EXPECT_EQ(marker.getType(), EqpOtherLineStart);
    EXPECT_EQ(marker.getEname(), "CHILD");
    EXPECT_EQ(marker.getStart(), 40);
    EXPECT_EQ(marker.getSurveyPos(), 40);
    EXPECT_EQ(marker.getVacType(), VacRedBeam);
    EXPECT_EQ(marker.getLength(), 0);
    EXPECT_EQ(marker.getStartX(), 0);

    Eqp copy(survey);
    copy.setName("DP");
    EXPECT_EQ(copy.getEname(), "MB.1");
    EXPECT_FALSE(copy.isEmpty());
    copy.clear();
    EXPECT_EQ(copy.getType(), EqpNone);
    EXPECT_TRUE(copy.getEname().isEmpty());
    EXPECT_EQ(copy.getStart(), 0);
    EXPECT_EQ(copy.getIndex(), -1);
}

TEST(EqpTest, FunctionalNameSetsType)
{
    FunctionalType::clear();
    FunctionalType::addType(FunctionalType::WarmQuadrupole, "MQW*");
    Eqp eqp = passive("Q", 0, 1);
    eqp.setFunctionalName("MQW.5");
    EXPECT_EQ(eqp.getFunctionalName(), "MQW.5");
    EXPECT_EQ(eqp.getFuncType(), FunctionalType::WarmQuadrupole);
    eqp.setFunctionalName("MB");
    EXPECT_EQ(eqp.getFuncType(), FunctionalType::NoFuncType);
    FunctionalType::clear();
}

TEST(EqpTest, VacTypeClasses)
{
    Eqp eqp = passive("E", 0, 0);
    for (VacuumType t : {VacBeam, VacBlueBeam, VacRedBeam, VacCrossBeam, VacBeamC}) {
        eqp.setVacType(t);
        EXPECT_TRUE(eqp.isBeamVacType()) << t;
        EXPECT_FALSE(eqp.isIsolVacType()) << t;
    }
    for (VacuumType t : {VacWev, VacCryo}) {
        eqp.setVacType(t);
        EXPECT_FALSE(eqp.isBeamVacType()) << t;
        EXPECT_TRUE(eqp.isIsolVacType()) << t;
    }
    for (VacuumType t : {VacNone, VacTypeD}) {
        eqp.setVacType(t);
        EXPECT_FALSE(eqp.isBeamVacType()) << t;
        EXPECT_FALSE(eqp.isIsolVacType()) << t;
    }
}

TEST(EqpTest, CompareForwardAndReverse)
{
    const Eqp a = passive("A", 10, 5), b = passive("B", 20, 1);
    EXPECT_LT(a.compare(&b, false), 0);
    EXPECT_GT(b.compare(&a, false), 0);
    EXPECT_GT(a.compare(&b, true), 0);
    EXPECT_LT(b.compare(&a, true), 0);

    // Same position: the shorter passive item first on a forward part, last on a reversed one.
    const Eqp shortItem = passive("S", 30, 2), longItem = passive("L", 30, 8);
    EXPECT_LT(shortItem.compare(&longItem, false), 0);
    EXPECT_GT(shortItem.compare(&longItem, true), 0);
    // Same position and length: equal (passive items have no name to tell them apart).
    const Eqp twin = passive("T", 30, 2);
    EXPECT_EQ(shortItem.compare(&twin, false), 0);
    EXPECT_EQ(shortItem.compare(&twin, true), 0);

    // Active and passive at one position: names decide, the passive item (no name) first.
    const Eqp device = active("VVS.1", 30);
    EXPECT_GT(device.compare(&shortItem, false), 0);
    EXPECT_LT(shortItem.compare(&device, false), 0);
    EXPECT_LT(shortItem.compare(&device, true), 0);
    // Two active items at one position: their sectors are compared as identities, and
    // two missing sectors count as the same, so a device without sectors is taken to
    // come after the other (a newly inserted one goes before those already listed).
    const Eqp other = active("VVS.2", 30);
    EXPECT_GT(device.compare(&other, false), 0);
    EXPECT_GT(other.compare(&device, false), 0);
    EXPECT_LT(device.compare(&other, true), 0);
}

TEST(EqpTest, DistancesAndMove)
{
    Eqp eqp("E", 0, 5, 0, 0, 3, 4);
    const Eqp other("O", 0, 0, 6, 8, 6, 8);
    EXPECT_FLOAT_EQ(eqp.getDistance(&other), 10);
    // Squared distance to the nearer of start and end point.
    EXPECT_FLOAT_EQ(eqp.getMinDistanceToPoint(3, 5), 1);
    EXPECT_FLOAT_EQ(eqp.getMinDistanceToPoint(-1, 0), 1);
    const Eqp point("P", 0, 0, 0, 0, 3, 4); // length 0: the end point does not count
    EXPECT_FLOAT_EQ(point.getMinDistanceToPoint(3, 4), 25);

    eqp.move(1, -1);
    EXPECT_EQ(eqp.getStartX(), 1);
    EXPECT_EQ(eqp.getStartY(), -1);
    EXPECT_EQ(eqp.getEndX(), 4);
    EXPECT_EQ(eqp.getEndY(), 3);
}

TEST(EqpTest, ReverseCoordOnlyWithLength)
{
    Eqp eqp("E", 0, 5, 1, 2, 3, 4);
    eqp.reverseCoord();
    EXPECT_EQ(eqp.getStartX(), 3);
    EXPECT_EQ(eqp.getStartY(), 4);
    EXPECT_EQ(eqp.getEndX(), 1);
    EXPECT_EQ(eqp.getEndY(), 2);
    Eqp point("P", 0, 0, 1, 2, 3, 4);
    point.reverseCoord();
    EXPECT_EQ(point.getStartX(), 1);
    EXPECT_EQ(point.getEndX(), 3);
}

TEST(EqpTest, TransformTurn)
{
    // Quarter turn counter-clockwise about (1, 1).
    Eqp eqp("E", 0, 2, 3, 1, 1, 1);
    eqp.transformTurn(1, 1, float(M_PI / 2));
    EXPECT_NEAR(eqp.getStartX(), 1, 1e-5);
    EXPECT_NEAR(eqp.getStartY(), 3, 1e-5);
    EXPECT_EQ(eqp.getEndX(), 1); // the end point is the centre and stays
    EXPECT_EQ(eqp.getEndY(), 1);
    // Length 0: the end point is not turned.
    Eqp point("P", 0, 0, 2, 0, 5, 5);
    point.transformTurn(0, 0, float(M_PI));
    EXPECT_NEAR(point.getStartX(), -2, 1e-5);
    EXPECT_NEAR(point.getStartY(), 0, 1e-5);
    EXPECT_EQ(point.getEndX(), 5);
    EXPECT_EQ(point.getEndY(), 5);
}

TEST(EqpTest, TransformResizeMovesThePoint)
{
    const Eqp eqp("E", 0, 0, 0, 0, 0, 0);
    float coef = 2, x = 3, y = 5;
    eqp.transformResize(1, 1, coef, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 9);
    x = 1;
    y = 1;
    eqp.transformResize(1, 1, coef, x, y); // the centre stays
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    coef = 0.5f;
    x = -3;
    y = 1;
    eqp.transformResize(1, 1, coef, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 1);
}

TEST(EqpTest, DumpRecords)
{
    FunctionalType::clear();
    FunctionalType::addType(FunctionalType::ColdDipole, "MB*");
    Eqp survey("MB.%1", 12.25f, 14.3f, 1.5f, -2, 1234567, 0.000123456f);
    survey.setFunctionalName("MB.A8");
    EXPECT_EQ(dumpText(survey, 3),
              "       3: PAS <MB.%1> (type 1) (MB.A8) at 12.25 length 14.3: start (1.5 -2) end "
              "(1.23457e+06 0.000123456) part NULL index -1\n");
    FunctionalType::clear();

    const struct {
        EqpType type;
        const char *label;
    } markers[] = {{EqpLineStart, "MY_START"},
                   {EqpLineEnd, "MY_END"},
                   {EqpOtherLineStart, "OTHER_START"},
                   {EqpOtherLineEnd, "OTHER_END"}};
    for (const auto &m : markers) {
        Eqp marker(m.type, "P%2", 40, VacNone);
        marker.setStartX(7);
        marker.setStartY(-8.5f);
        EXPECT_EQ(dumpText(marker, 12),
                  QString("      12: %1 <P%2> at 40: (7, -8.5) part NULL index -1\n").arg(m.label));
    }

    EXPECT_EQ(dumpText(Eqp(EqpSectorPco, "S1", 0, VacNone), 0), "       0: Unknown type 10 for <S1>\n");

    // An active item off any line and without sectors prints NULL for each.
    Eqp device = active("VVS.%1", 5);
    EXPECT_EQ(dumpText(device, 1),
              "       1: ACTIVE <E_VVS.%1> (nature ) at 5: vacType 1 sect1 NULL sect2 NULL MP NULL "
              "(0, 0) (accessPointDistance 0)  part NULL index -1 DP <VVS.%1>\n");
}
