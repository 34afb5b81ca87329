// Beam lines and line parts after the passive load: ordering, survey
// placement, connection markers, circular layout, tank merging, navigation
// and the whole-line iterators.
#include "PassiveTestUtil.h"

#include "BeamLine.h"
#include "BeamLineEqpIterator.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

using namespace ZoltDef;

namespace
{
// Loaded lines live in one shared pool, which line() searches by name, so each test starts and
// ends with it empty. SetUp runs once per test, so a test that loads a second configuration has to
// call resetPool() itself in between.
class BeamLineTest : public ::testing::Test
{
protected:
    void SetUp() override { resetPool(); }
    void TearDown() override { resetPool(); }
};

// Leaves the surveyData element open: whoever appends survey parts must also append the closing
// tag.
const QByteArray surveyHeader = "<?xml version=\"1.0\"?>\n<surveyData>\n";

// Minimal configuration of straight lines (not the circular-machine format).
QByteArray config(const QByteArray &lines)
{
    // The result holds no kyrFormat element, so a test of the circular format has to write its
    // whole configuration itself.
    return "<?xml version=\"1.0\"?>\n<config>\n<machine name=\"T\"/>\n" + lines + "</config>\n";
}

// One position serves as start and end, and one point as both ends, so the element has length 0.
// All four values go in through a single arg() call, so a percent sequence inside name would not
// be replaced by a later value.
QByteArray point(const char *name, float pos, float x, float y)
{
    return QString("<eqp name=\"%1\" start=\"%2\" end=\"%2\" startX=\"%3\" startY=\"%4\" endX=\"%3\" "
                   "endY=\"%4\"/>\n")
        .arg(name, QString::number(pos), QString::number(x), QString::number(y))
        .toUtf8();
}
} // namespace

TEST_F(BeamLineTest, SortsPartsAndPlacesSurveyByRange)
{
    TempConfig dir("passive-straight");
    // The result is the number of lines loaded, or -1 on failure. The error texts are streamed
    // into the assertion so that a failed load shows its cause.
    const LoadResult r = loadPassive(dir.path());
    ASSERT_EQ(r.result, 1) << r.errors.join('\n').toStdString();
    EXPECT_TRUE(r.errors.isEmpty());
    BeamLine *l1 = line("L1");
    ASSERT_TRUE(l1);
    // A: sorted, shorter of the two at 30 first, OUT (150..160) outside the range;
    // B (built from 100 to 50): reversed, decreasing positions.
    EXPECT_EQ(itemList(l1), QStringList({"A1@10", "A2S@30", "A2L@30", "A3@60", "B90@90", "B60@60"}));
    // The configured direction 100 to 50 is not kept in the limits: getStart() is the smaller
    // position and getEnd() the larger, and only isReverse() tells the direction.
    const BeamLinePart *b = l1->getPart(1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getStart(), 50);
    EXPECT_EQ(b->getEnd(), 100);
    EXPECT_TRUE(b->isReverse());
    EXPECT_FALSE(l1->getPart(0)->isReverse());
    // Items of the reversed part have their points swapped on arrival.
    const Eqp *b60 = b->getEqpAt(1);
    EXPECT_EQ(b60->getStartX(), 138);
    EXPECT_EQ(b60->getEndX(), 140);
    // The item points back to the part that holds it, here the reversed one.
    EXPECT_EQ(b60->getBeamLinePart(), b);
    // Functional types from the wildcards, first match wins.
    EXPECT_EQ(l1->getPart(0)->getEqpAt(0)->getFuncType(), FunctionalType::ColdDipole);
    EXPECT_EQ(l1->getPart(0)->getEqpAt(3)->getFuncType(), FunctionalType::ColdDipole);
    // A2S matches no wildcard and so keeps the neutral type instead of taking one from its
    // neighbours.
    EXPECT_EQ(l1->getPart(0)->getEqpAt(1)->getFuncType(), FunctionalType::NoFuncType);
}

TEST_F(BeamLineTest, SurveyElementTouchingTwoPartsGoesIntoBoth)
{
    TempConfig dir;
    // Both parts read the same partition and meet at 100, inside E (95 to 105), so E overlaps each
    // of them. Z is 0.0005 long, and F lies exactly on the upper limit of the second part.
    dir.write("zoltGeoConfig.xml",
              config("<beamLine name=\"L\"><part surveyPart=\"P\" start=\"0\" end=\"100\"/>"
                     "<part surveyPart=\"P\" start=\"100\" end=\"200\"/></beamLine>\n"));
    dir.write("zoltGeoSurvey.xml",
              surveyHeader + "<surveyPart name=\"P\">" +
                  "<eqp name=\"E\" start=\"95\" end=\"105\" startX=\"95\" startY=\"0\" "
                  "endX=\"105\" endY=\"0\"/>" +
                  "<eqp name=\"Z\" start=\"10\" end=\"10.0005\" startX=\"10\" startY=\"0\" "
                  "endX=\"10\" endY=\"0\"/>" +
                  point("F", 200, 200, 0) + "</surveyPart></surveyData>");
    const LoadResult r = loadPassive(dir.path());
    ASSERT_EQ(r.result, 1) << r.errors.join('\n').toStdString();
    const BeamLine *l = line("L");
    // The list runs part by part, so E appears twice in a row: last in the first part, then first
    // in the second. F at 200 shows that the upper limit belongs to the range.
    EXPECT_EQ(itemList(l), QStringList({"Z@10", "E@95", "E@95", "F@200"}));
    EXPECT_NE(l->getPart(0)->getEqpAt(1), l->getPart(1)->getEqpAt(0)); // each part owns its own copy
    EXPECT_EQ(l->getPart(0)->getEqpAt(0)->getLength(), 0);             // below 0.001
    EXPECT_EQ(l->getPart(0)->getEqpAt(1)->getLength(), 10);
}

TEST_F(BeamLineTest, ExtraSurveyFileAddsToTheSameParts)
{
    TempConfig dir("passive-straight");
    // The extra file names partition A again. Its item has to join those of the main survey file
    // before the part is sorted, or X50 would not land between A2L at 30 and A3 at 60.
    dir.write("zoltGeoCSurveyExtra.xml", surveyHeader + "<surveyPart name=\"A\">" + point("X50", 50, 50, 0) +
                                             "</surveyPart></surveyData>");
    const LoadResult r = loadPassive(dir.path());
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(itemList(line("L1")),
              QStringList({"A1@10", "A2S@30", "A2L@30", "X50@50", "A3@60", "B90@90", "B60@60"}));
}

TEST_F(BeamLineTest, SurveyOnlyMakesLinesFromPartitions)
{
    TempConfig dir("passive-survey-only");
    // The second argument selects the survey-only load, in which each partition becomes a line of
    // its own and no line configuration is needed.
    const LoadResult r = loadPassive(dir.path(), true);
    ASSERT_EQ(r.result, 2) << r.errors.join('\n').toStdString();
    // Every element of the partition, whatever its position ([0, 0] part).
    EXPECT_EQ(itemList(line("T1")), QStringList({"T1.A@-5", "T1.B@20"}));
    EXPECT_EQ(itemList(line("T2")), QStringList({"T2.A@1"}));
    // The line gets a single part, and that part carries the name of the partition, as the line
    // does.
    EXPECT_EQ(line("T1")->getParts().count(), 1);
    EXPECT_EQ(line("T1")->getPart(0)->getName(), "T1");
    // Without surveyOnly the configuration file is required.
    resetPool();
    // Same directory, ordinary load: the survey file alone is not enough, and the error names the
    // full path of the file looked for.
    const LoadResult missing = loadPassive(dir.path(), false);
    EXPECT_EQ(missing.result, -1);
    EXPECT_EQ(missing.errors, QStringList({QString("File not found: %1/zoltGeoConfig.xml").arg(dir.path())}));
}

TEST_F(BeamLineTest, ConnectionMarkersOnStraightLines)
{
    TempConfig dir("passive-connected");
    const LoadResult r = loadPassive(dir.path());
    ASSERT_EQ(r.result, 5) << r.errors.join('\n').toStdString();
    // P's own items are P10, P50 and P90. S and E are markers inserted by position, each carrying
    // the name of the line that connects there.
    EXPECT_EQ(itemList(line("P")), QStringList({"P10@10", "S@40", "P50@50", "E@70", "P90@90"}));
    const Eqp *other = line("P")->getPart(0)->getEqpAt(1);
    EXPECT_EQ(other->getType(), EqpOtherLineStart);
    // Interpolated between P10 and P50.
    EXPECT_FLOAT_EQ(other->getStartX(), 40);
    EXPECT_FLOAT_EQ(other->getStartY(), 0);
    // S: the start marker takes the partner's point; its position is measured back
    // from the first passive item by the straight distance (5 from (40,0) to (40,5)).
    const Eqp *start = line("S")->getPart(0)->getEqpAt(0);
    // The two markers of a connection mirror each other: the one on P has type EqpOtherLineStart
    // and is named S, the one on S has type EqpLineStart and is named P.
    EXPECT_EQ(start->getType(), EqpLineStart);
    EXPECT_EQ(start->getEname(), "P");
    // The first passive item of S is at 5 and lies 5 away from the connection point, so the marker
    // gets 5 - 5 = 0.
    EXPECT_FLOAT_EQ(start->getStart(), 0);
    EXPECT_FLOAT_EQ(start->getStartX(), 40);
    EXPECT_FLOAT_EQ(start->getStartY(), 0);
    EXPECT_EQ(start->getBeamLinePart(), line("S")->getPart(0));
    // E ends on P at 70: its end marker lies beyond its last item by the distance (5).
    const Eqp *end = line("E")->getPart(0)->getLastEqp();
    EXPECT_EQ(end->getType(), EqpLineEnd);
    // The last item of E ends at 15, and the connection point is 5 further on, which gives 15 + 5
    // = 20.
    EXPECT_FLOAT_EQ(end->getStart(), 20);
    EXPECT_FLOAT_EQ(end->getStartX(), 70);
    EXPECT_FLOAT_EQ(end->getStartY(), 0);
}

TEST_F(BeamLineTest, MarkersInCircularFormat)
{
    TempConfig dir("passive-kyr");
    const LoadResult r = loadPassive(dir.path());
    ASSERT_EQ(r.result, 2) << r.errors.join('\n').toStdString();
    // 0.001 beyond the end of the last passive item (C2 at 6, length 0).
    const Eqp *end = line("C")->getPart(0)->getLastEqp();
    EXPECT_EQ(end->getType(), EqpLineEnd);
    // The circular format uses a fixed step here, not the measured distance of the straight
    // format. The sum is formed in double and then narrowed, because positions are compared as
    // float.
    EXPECT_FLOAT_EQ(end->getStart(), float(6 + 0.001));
    EXPECT_EQ(end->getVacType(), VacBlueBeam);
    // The partner sits in the ring at 50, drawn where the ring is at that point.
    EXPECT_EQ(itemList(line("R")), QStringList({"Q1@0", "D1@25", "C@50", "Q2@75"}));
    const Eqp *other = line("R")->getPart(0)->getEqpAt(2);
    // Both markers stand for one drawn point. If the end marker took its partner's point before
    // the ring layout had set it, the two would differ.
    EXPECT_FLOAT_EQ(end->getStartX(), other->getStartX());
    EXPECT_FLOAT_EQ(end->getStartY(), other->getStartY());
}

TEST_F(BeamLineTest, CircularLayout)
{
    TempConfig dir("passive-kyr");
    ASSERT_EQ(loadPassive(dir.path()).result, 2);
    // The range 0 to 100 is the circumference, so the radius is 100 / (2 * pi), about 15.9155.
    const double radius = 100 * 0.5 / M_PI;
    const BeamLinePart *ring = line("R")->getPart(0);
    // Index 2 is left out because the marker of line C sits there, at 50, between D1 and Q2.
    const Eqp *q1 = ring->getEqpAt(0), *d1 = ring->getEqpAt(1), *q2 = ring->getEqpAt(3);
    // Position 0 at (0, -R), counter-clockwise.
    EXPECT_NEAR(q1->getStartX(), 0, 1e-4);
    EXPECT_NEAR(q1->getStartY(), -radius, 1e-4);
    EXPECT_EQ(q1->getEndX(), q1->getStartX()); // length 0: end = start
    EXPECT_EQ(q1->getEndY(), q1->getStartY());
    // D1 runs from 25 to 50, the second quarter of the ring: it starts at (R, 0) and ends at (0,
    // R). The tolerance absorbs the rounding of the trigonometry in float.
    EXPECT_NEAR(d1->getStartX(), radius, 1e-4);
    EXPECT_NEAR(d1->getStartY(), 0, 1e-4);
    EXPECT_NEAR(d1->getEndX(), 0, 1e-4);
    EXPECT_NEAR(d1->getEndY(), radius, 1e-4);
    // Position 75 is three quarters of a turn from (0, -R), which is the leftmost point.
    EXPECT_NEAR(q2->getStartX(), -radius, 1e-4);
    // The straight line keeps its survey coordinates.
    EXPECT_EQ(line("C")->getPart(0)->getEqpAt(0)->getStartX(), 10);
}

TEST_F(BeamLineTest, CircularLayoutSkippedForZeroCircumference)
{
    // A line made from a survey partition has the range [0, 0]: nothing to lay out.
    BeamLine survey("S");
    // The numbers are start, length, start point and end point. The point (3, 4) is away from the
    // origin, so a layout with radius 0 would visibly move it.
    Eqp *eqp = new Eqp("E", 0, 0, 3, 4, 5, 6);
    survey.getPart(0)->addSurveyEqp(eqp);
    // Laying out a range of length 0 would divide by a zero circumference to get the angle, so the
    // part must leave the coordinates alone.
    survey.getPart(0)->postParsePassive(true, true);
    EXPECT_EQ(eqp->getStartX(), 3);
    EXPECT_EQ(eqp->getStartY(), 4);
    EXPECT_EQ(eqp->getEndY(), 6);
}

TEST_F(BeamLineTest, TankElementsMergedOnTorve2)
{
    TempConfig dir;
    // The line is called T and only its partition is called TORVE2, so the merging cannot depend
    // on the line name.
    dir.write("zoltGeoConfig.xml",
              config("<beamLine name=\"T\"><part surveyPart=\"TORVE2\" start=\"0\" end=\"50\"/>"
                     "</beamLine>\n"));
    QByteArray items;
    // Two groups are expected: WUHR12 with WUHR15, and WUHR21 with WUHR25. WUHR9 and WUHR40 have
    // numbers below and above those, WUHR1X has no plain number, and VGR is another kind of name.
    // VGR and WUHR1X also lie between the members of a group, so merging must not need neighbours.
    const struct {
        const char *name;
        float start, end;
    } tanks[] = {{"WUHR9", 1, 2},    {"WUHR12", 3, 5},   {"VGR", 6, 6},      {"WUHR15", 7, 9},
                 {"WUHR21", 12, 14}, {"WUHR1X", 15, 16}, {"WUHR25", 17, 20}, {"WUHR40", 22, 24}};
    for (const auto &t : tanks)
        items +=
            QString(
                "<eqp name=\"%1\" start=\"%2\" end=\"%3\" startX=\"0\" startY=\"0\" endX=\"0\" endY=\"0\"/>")
                .arg(t.name, QString::number(t.start), QString::number(t.end))
                .toUtf8();
    dir.write("zoltGeoSurvey.xml",
              surveyHeader + "<surveyPart name=\"TORVE2\">" + items + "</surveyPart></surveyData>");
    ASSERT_EQ(loadPassive(dir.path()).result, 1);
    const BeamLinePart *part = line("T")->getPart(0);
    // The first element of each group stays, with its own equipment name and position, and the
    // later one disappears: WUHR15 and WUHR25 are gone, six of eight items remain.
    EXPECT_EQ(itemList(line("T")),
              QStringList({"WUHR9@1", "WUHR12@3", "VGR@6", "WUHR21@12", "WUHR1X@15", "WUHR40@22"}));
    const Eqp *jw1 = part->getEqpAt(1), *jw2 = part->getEqpAt(3);
    // The group name goes into getName(), while getEname() still gives WUHR12, as the list above
    // shows.
    EXPECT_EQ(jw1->getName(), "JW1");
    EXPECT_FLOAT_EQ(jw1->getLength(), 6); // to the end of WUHR15
    EXPECT_EQ(jw2->getName(), "JW2");
    EXPECT_FLOAT_EQ(jw2->getLength(), 8); // to the end of WUHR25, across WUHR1X
    EXPECT_TRUE(part->getEqpAt(0)->getName().isEmpty());
    EXPECT_TRUE(part->getEqpAt(4)->getName().isEmpty());
    EXPECT_TRUE(part->getEqpAt(5)->getName().isEmpty());
    // From 22 to 24, unchanged, since an element outside the groups keeps its length.
    EXPECT_EQ(part->getEqpAt(5)->getLength(), 2);
}

TEST_F(BeamLineTest, Torve2NotMergedInCircularFormat)
{
    TempConfig dir("passive-kyr");
    // Replaces the configuration copied from the fixture. The kyrFormat element selects the
    // circular format, while T itself is a straight line, so it is the format of the file that
    // counts and not the shape of the line.
    dir.write(
        "zoltGeoConfig.xml",
        "<config><kyrFormat value=\"yes\"/>"
        "<beamLine name=\"R\" circle=\"true\"><part surveyPart=\"R\" start=\"0\" end=\"100\"/></beamLine>"
        "<beamLine name=\"T\"><part surveyPart=\"TORVE2\" start=\"0\" end=\"50\"/></beamLine></config>");
    dir.write("zoltGeoSurvey.xml",
              "<surveyData><surveyPart name=\"R\"><eqp name=\"Q\" start=\"1\" end=\"2\"/></surveyPart>"
              "<surveyPart name=\"TORVE2\"><eqp name=\"WUHR12\" start=\"3\" end=\"5\"/>"
              "<eqp name=\"WUHR15\" start=\"7\" end=\"9\"/></surveyPart></surveyData>");
    ASSERT_EQ(loadPassive(dir.path()).result, 2);
    // The same two names become JW1 in the straight format; here both stay, each at its own
    // position.
    EXPECT_EQ(itemList(line("T")), QStringList({"WUHR12@3", "WUHR15@7"}));
}

TEST_F(BeamLineTest, OrderedInsertionAndCoordinates)
{
    // A line built from a name alone already has one part, which the test fills directly without
    // going through the pool.
    BeamLine holder("L");
    BeamLinePart *part = holder.getPart(0);
    part->addSurveyEqp(new Eqp("A", 10, 0, 100, 0, 100, 0));
    part->addSurveyEqp(new Eqp("B", 20, 0, 200, 50, 200, 50));
    part->addSurveyEqp(new Eqp("C", 30, 4, 300, 100, 340, 100));

    // Between two items: interpolated.
    Eqp *mid = new Eqp(EqpOtherLineStart, "M", 15, VacNone);
    // The return value is the index at which the item now sits. The part keeps the very object
    // passed in, which is why mid can be looked up by pointer further down.
    EXPECT_EQ(part->addOrderedEqp(mid), 1);
    // 15 is halfway between A at 10 and B at 20, so x is halfway from 100 to 200 and y halfway
    // from 0 to 50.
    EXPECT_FLOAT_EQ(mid->getStartX(), 150);
    EXPECT_FLOAT_EQ(mid->getStartY(), 25);
    EXPECT_EQ(mid->getEndX(), mid->getStartX());
    EXPECT_EQ(mid->getBeamLinePart(), part);

    // Before the first item (length 0, nothing before it): from the item after it (M).
    Eqp *before = new Eqp(EqpOtherLineStart, "F", 0, VacNone);
    EXPECT_EQ(part->addOrderedEqp(before), 0);
    // From A at 10 to M at 15 the point moves by (50, 25), or (10, 5) per unit. Going back 10
    // units from (100, 0) gives (0, -50).
    EXPECT_FLOAT_EQ(before->getStartX(), 0);
    EXPECT_FLOAT_EQ(before->getStartY(), -50);

    // After the last item, nothing after it: from the item before it (B and C).
    Eqp *after = new Eqp(EqpOtherLineEnd, "Z", 40, VacNone);
    // The list is now F, A, M, B, C, Z. From B at 20 to the start of C at 30 the slope is again
    // (10, 5) per unit, so 10 units past (300, 100) lies (400, 150).
    EXPECT_EQ(part->addOrderedEqp(after), 5);
    EXPECT_FLOAT_EQ(after->getStartX(), 400);
    EXPECT_FLOAT_EQ(after->getStartY(), 150);

    // Equal to a listed item (same position, same name): inserted before it.
    Eqp *twin = new Eqp(EqpOtherLineStart, "M", 15, VacNone);
    // The twin pushes mid from 2 to 3 and Z from 5 to 6. Lookup goes by object and not by name or
    // position, or mid would be found at 2.
    EXPECT_EQ(part->addOrderedEqp(twin), 2);
    EXPECT_EQ(part->getEqpAt(2), twin);
    EXPECT_EQ(part->getEqpAt(3), mid);
    EXPECT_EQ(part->getIndexOfEqp(mid), 3);
    EXPECT_EQ(part->getIndexOfEqp(after), 6);
    EXPECT_EQ(part->getEqpCount(), 7);
}

TEST_F(BeamLineTest, InsertionBeforeFirstExtrapolatesAlongItsLength)
{
    BeamLine holder("L");
    BeamLinePart *part = holder.getPart(0);
    part->addSurveyEqp(new Eqp("A", 10, 10, 100, 0, 200, 0));
    Eqp *marker = new Eqp(EqpOtherLineStart, "M", 5, VacNone);
    part->addOrderedEqp(marker);
    // A covers x from 100 to 200 over its length of 10, so it gives a direction without a second
    // item: 5 units before its start is 100 - 50 = 50.
    EXPECT_FLOAT_EQ(marker->getStartX(), 50);
    // A single point-like item: the new item lands on it.
    BeamLine single("S");
    single.getPart(0)->addSurveyEqp(new Eqp("P", 10, 0, 7, 8, 7, 8));
    Eqp *late = new Eqp(EqpOtherLineEnd, "E", 30, VacNone);
    // With length 0 and no neighbour there is no direction to extend, so the distance of 20 has no
    // effect.
    single.getPart(0)->addOrderedEqp(late);
    EXPECT_EQ(late->getStartX(), 7);
    EXPECT_EQ(late->getStartY(), 8);
    // An empty part: the item keeps its coordinates.
    BeamLine empty("E");
    Eqp *lonely = new Eqp(EqpOtherLineEnd, "E", 30, VacNone);
    // Inserting into an empty part still succeeds at index 0; with no item to measure from, the x
    // coordinate stays at its initial 0.
    EXPECT_EQ(empty.getPart(0)->addOrderedEqp(lonely), 0);
    EXPECT_EQ(lonely->getStartX(), 0);
}

TEST_F(BeamLineTest, RangeTestsIncludeBothEnds)
{
    TempConfig dir("passive-straight");
    ASSERT_EQ(loadPassive(dir.path()).result, 1);
    BeamLinePart *a = line("L1")->getPart(0);
    EXPECT_TRUE(a->isPositionInside(0));
    EXPECT_TRUE(a->isPositionInside(100));
    EXPECT_FALSE(a->isPositionInside(100.5f));
    // A connection marker goes to the first part of its partition that holds its position.
    EXPECT_EQ(line("L1")->findPartAt(a->getName(), 100), a);
    EXPECT_EQ(line("L1")->findPartAt(a->getName(), 100.5f), nullptr);
    EXPECT_EQ(line("L1")->findPartAt("NOWHERE", 50), nullptr);
    // A copy of an accepted device.
    const Eqp device(EqpActive, "DEV", 0, VacBeam);
    EXPECT_TRUE(a->addActiveEqp(device));
    // The device is a local object, so the part must hold a copy; addOrderedEqp() differs in that
    // it keeps the object it is given.
    EXPECT_NE(a->getEqpAt(0), &device);
    EXPECT_EQ(a->getEqpAt(0)->getEname(), "DEV");
    const Eqp far(EqpActive, "FAR", -1, VacBeam);
    // One unit before the start of the range: the device is refused, and the return value is the
    // only sign of it.
    EXPECT_FALSE(a->addActiveEqp(far));
}

TEST_F(BeamLineTest, FinishFailures)
{
    // The names L%1 and E%2 must appear unchanged in the message. If it were built with chained
    // arg() calls, the %1 brought in by the line name would be taken for a placeholder and filled
    // with the part name.
    const struct {
        const char *lines;
        const char *survey;
        const char *message;
    } cases[] = {
        {"<beamLine name=\"NOPART\"/>", "", "Equipment for line <NOPART> is not found in raw data"},
        {"<beamLine name=\"L%1\"><part surveyPart=\"A\" start=\"0\" end=\"10\"/><part surveyPart=\"E%2\" "
         "start=\"0\" "
         "end=\"10\"/></beamLine>",
         "<surveyPart name=\"A\"><eqp name=\"a\" start=\"1\" end=\"2\" startX=\"0\" startY=\"0\" endX=\"0\" "
         "endY=\"0\"/>"
         "</surveyPart>",
         "Equipment for line <L%1> part <E%2> is not found in raw data"},
        {"<beamLine name=\"C\"><start surveyPart=\"NOWHERE\" position=\"3\" type=\"LeftOutput\"/>"
         "<part surveyPart=\"A\" start=\"0\" end=\"10\"/></beamLine>",
         "<surveyPart name=\"A\"><eqp name=\"a\" start=\"1\" end=\"2\" startX=\"0\" startY=\"0\" endX=\"0\" "
         "endY=\"0\"/>"
         "</surveyPart>",
         "Start line <NOWHERE> of <C> is not found"},
        // The partition exists but the position is outside every part of it.
        {"<beamLine name=\"C\"><part surveyPart=\"A\" start=\"0\" end=\"10\"/>"
         "<finish surveyPart=\"A\" position=\"30\" type=\"RightInput\"/></beamLine>",
         "<surveyPart name=\"A\"><eqp name=\"a\" start=\"1\" end=\"2\" startX=\"0\" startY=\"0\" endX=\"0\" "
         "endY=\"0\"/>"
         "</surveyPart>",
         "End line <A> of <C> is not found"},
    };
    for (const auto &c : cases) {
        // SetUp() has run only once, so what an earlier case left in the pool has to go before the
        // next load.
        resetPool();
        TempConfig dir;
        dir.write("zoltGeoConfig.xml", config(c.lines));
        dir.write("zoltGeoSurvey.xml", surveyHeader + c.survey + "</surveyData>");
        const LoadResult r = loadPassive(dir.path());
        EXPECT_EQ(r.result, -1) << c.message;
        // Compares the whole list, so a failing load must report this one error and no follow-up
        // errors.
        EXPECT_EQ(r.errors, QStringList({c.message}));
    }
}

TEST_F(BeamLineTest, Navigation)
{
    TempConfig dir("passive-straight");
    ASSERT_EQ(loadPassive(dir.path()).result, 1);
    const BeamLine *l1 = line("L1");
    BeamLinePart *a = l1->getPart(0), *b = l1->getPart(1);
    EXPECT_EQ(l1->getPart(-1), nullptr);
    EXPECT_EQ(l1->getPart(2), nullptr);
    EXPECT_EQ(l1->getPartIdx(b), 1);
    EXPECT_EQ(l1->getNextPart(a), b);
    EXPECT_EQ(l1->getNextPart(b), nullptr); // straight: no wrap
    // A local line that is not part of the loaded data. It outlives the resetPool() call below and
    // can be used again with the ring.
    BeamLine foreign("F");
    EXPECT_EQ(l1->getPartIdx(foreign.getPart(0)), -1);
    EXPECT_EQ(l1->getNextPart(foreign.getPart(0)), nullptr);
    EXPECT_EQ(a->getEqpAt(-1), nullptr);
    // The part has four items, so 4 is the first index past the end.
    EXPECT_EQ(a->getEqpAt(4), nullptr);
    // The item exists in the line but belongs to the other part; the lookup covers this part
    // alone.
    EXPECT_EQ(a->getIndexOfEqp(b->getEqpAt(0)), -1);

    // l1, a and b point into the first load and must not be used from here on.
    resetPool();
    TempConfig ring("passive-kyr");
    ASSERT_EQ(loadPassive(ring.path()).result, 2);
    const BeamLine *r = line("R");
    EXPECT_EQ(r->getNextPart(r->getPart(0)), r->getPart(0)); // wraps onto itself
    // On a ring a part that does not belong to the line gives the first part, where a straight
    // line gives nullptr, so the result cannot be used to detect a foreign part.
    EXPECT_EQ(r->getNextPart(foreign.getPart(0)), r->getPart(0));
}

TEST_F(BeamLineTest, LineDumpHeader)
{
    TempConfig dir("passive-kyr");
    ASSERT_EQ(loadPassive(dir.path()).result, 2);
    QString text;
    QTextStream out(&text);
    // The second argument is only the number printed in the header, here 0.
    line("R")->dump(out, 0);
    out.flush();
    const QStringList rows = text.split('\n');
    // Must stop the test when it fails, because the checks below index rows up to 6.
    ASSERT_GE(rows.count(), 7);
    EXPECT_EQ(rows.at(0), "############ Line 0 <R> CIRCLE");
    EXPECT_EQ(rows.at(1), "  turnAngle 0, resizeCoef 1");
    EXPECT_EQ(rows.at(2), "  allowedVacType = 0");
    // The limits of a ring are its radius in each direction: 15.9155 for a circumference of 100.
    EXPECT_TRUE(rows.at(3).startsWith("  Geo. limits: (-15.9155, -15.9155) - (15.9155, "))
        << text.toStdString();
    EXPECT_EQ(rows.at(4), "  Consists of 1 parts:");
    EXPECT_EQ(rows.at(5), "  ======= Part 0 <R> from 0 to 100 ");
    EXPECT_TRUE(rows.at(6).startsWith("   Geo. limits: ("));
    text.clear();
    line("C")->dump(out, 1);
    out.flush();
    // The connection text ends without a line break, so the part count follows on the same row.
    EXPECT_TRUE(text.contains("  End <R> at 50 type 1  Consists of 1 parts:\n")) << text.toStdString();
}

TEST_F(BeamLineTest, WholeLineIterator)
{
    TempConfig dir("passive-straight");
    ASSERT_EQ(loadPassive(dir.path()).result, 1);
    BeamLine *l1 = line("L1");
    // Gathers the items of both parts, four and two, into one list. The iterator starts without a
    // cursor, so first(), last() or locate() must come before any movement.
    BeamLineEqpIterator it(l1);
    EXPECT_EQ(it.getBeamLine(), l1);
    EXPECT_EQ(it.getEqpList().count(), 6);
    EXPECT_EQ(it.next(), nullptr); // no cursor yet
    EXPECT_EQ(it.previous(), nullptr);
    EXPECT_EQ(it.current(), nullptr);
    QStringList walk;
    // next() returns nullptr at the end but leaves the cursor on the last item, so the loop ends
    // and previous() then gives B90, not B60.
    for (Eqp *eqp = it.first(); eqp; eqp = it.next())
        walk << eqp->getEname();
    EXPECT_EQ(walk, QStringList({"A1", "A2S", "A2L", "A3", "B90", "B60"}));
    EXPECT_EQ(it.current()->getEname(), "B60"); // stays on the last item
    EXPECT_EQ(it.previous()->getEname(), "B90");
    EXPECT_EQ(it.first()->getEname(), "A1");
    // The same holds at the front: a refused step back leaves the cursor on A1.
    EXPECT_EQ(it.previous(), nullptr);
    EXPECT_EQ(it.current()->getEname(), "A1");
    EXPECT_EQ(it.last()->getEname(), "B60");
    EXPECT_EQ(it.firstAsNext(), nullptr); // straight line
    EXPECT_EQ(it.locate(l1->getPart(0)->getEqpAt(2)), l1->getPart(0)->getEqpAt(2));
    EXPECT_EQ(it.next()->getEname(), "A3");
    const Eqp stranger("S", 0, 0, 0, 0, 0, 0);
    // A failed locate() clears the cursor, unlike a failed step, so next() has nothing to start
    // from until the iterator is placed again.
    EXPECT_EQ(it.locate(&stranger), nullptr);
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.next(), nullptr);

    BeamLineEqpIterator copy(it);
    copy.first();
    EXPECT_EQ(it.current(), nullptr); // copies move independently
    EXPECT_EQ(copy.current()->getEname(), "A1");

    // A null line is accepted and behaves like an empty list.
    BeamLineEqpIterator none(nullptr);
    EXPECT_EQ(none.first(), nullptr);
    EXPECT_EQ(none.last(), nullptr);
    EXPECT_EQ(none.firstAsNext(), nullptr);
}

TEST_F(BeamLineTest, PartnerMarkerIterator)
{
    TempConfig dir("passive-connected");
    ASSERT_EQ(loadPassive(dir.path()).result, 5);
    // With a marker type the iterator follows the connection: it covers the partner line P, not S,
    // and its cursor already stands on the marker that S has there, at 40. The next item is
    // therefore P50.
    BeamLineEqpIterator start(line("S"), EqpOtherLineStart);
    EXPECT_EQ(start.getBeamLine(), line("P"));
    ASSERT_TRUE(start.current());
    EXPECT_EQ(start.current()->getType(), EqpOtherLineStart);
    EXPECT_EQ(start.current()->getEname(), "S");
    EXPECT_EQ(start.next()->getEname(), "P50");
    BeamLineEqpIterator end(line("E"), EqpOtherLineEnd);
    EXPECT_EQ(end.getBeamLine(), line("P"));
    EXPECT_EQ(end.current()->getEname(), "E");
    // S has no end connection: nothing found.
    BeamLineEqpIterator none(line("S"), EqpOtherLineEnd);
    // Without a partner there is no line, no list and no cursor, and even first() gives nullptr.
    EXPECT_EQ(none.getBeamLine(), nullptr);
    EXPECT_TRUE(none.getEqpList().isEmpty());
    EXPECT_EQ(none.current(), nullptr);
    EXPECT_EQ(none.first(), nullptr);

    resetPool();
    TempConfig ring("passive-kyr");
    ASSERT_EQ(loadPassive(ring.path()).result, 2);
    BeamLineEqpIterator onRing(line("C"), EqpOtherLineEnd);
    EXPECT_EQ(onRing.getBeamLine(), line("R"));
    // The ring closes on itself, so its first item, Q1 at 0, can follow the last one; on a
    // straight line the same call gives nullptr.
    EXPECT_EQ(onRing.firstAsNext()->getEname(), "Q1");
}
