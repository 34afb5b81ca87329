// Sector order, sector parts, main lines and stretch iteration on ordinary
// (not circular-machine) configurations.
#include "ActiveTestUtil.h"

#include <BeamLine.h>
#include <BeamLineEqpIterator.h>
#include <BeamLinePart.h>
#include <DataPool.h>
#include <Eqp.h>
#include <MainPart.h>
#include <Sector.h>
#include <SectorPart.h>
#include <SectorPartEqpIterator.h>

#include <gtest/gtest.h>

namespace
{
QStringList walk(BeamLineEqpIterator &it)
{
    QStringList names;
    for (Eqp *item = it.first(); item; item = it.next()) {
        names.append(item->getName().isEmpty() ? item->getEname() : item->getName());
    }
    return names;
}

QStringList walk(const SectorPart &part)
{
    QStringList names;
    SectorPartEqpIterator it(part);
    for (Eqp *item = it.first(); item; item = it.next()) {
        names.append(item->getName().isEmpty() ? item->getEname() : item->getName());
    }
    return names;
}

class StraightLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        result = loadConfig(fixtureDir("active-straight"));
        ASSERT_EQ(result.passive, 3) << result.passiveErrors.join("\n").toStdString();
    }
    void TearDown() override { DataPool::getInstance().reset(true); }
    LoadResult result;
};
} // namespace

TEST_F(StraightLines, LoadsWithTheUnknownSourceAsOnlyMessage)
{
    EXPECT_EQ(result.active, 1);
    EXPECT_EQ(result.activeErrors, QStringList{"Unknown source NOWHERE for CTRL1"});
    EXPECT_EQ(DataPool::getInstance().getTimeStamp(), "2026-12-01 10:00:00");
}

TEST_F(StraightLines, OrdersSectorsAlongLinesAndChildLines)
{
    // A, B, C on L1; the walk into L3 (child of L1 in sector C) orders D and
    // stops at the border into F, which shares no main part with D; G follows
    // on L1, and F comes last from L3's own walk. The first order after a
    // reset is 2.
    EXPECT_EQ(sectorOrderTexts(), (QStringList{"A=2", "B=3", "C=4", "D=5", "G=6", "F=7"}));
}

TEST_F(StraightLines, CutsLinesIntoSectorParts)
{
    // L1: Q0 Q1 VGA Q2 Q3 VVS1 Q4 <L2> Q5 Q6 VVS2 Q7 <L3> Q8 VGC Q9 VVS5 Q10.
    EXPECT_EQ(sectorPartTexts("A"), QStringList{"L1 P1 0 - P1 5"});
    EXPECT_EQ(sectorPartTexts("B"), (QStringList{"L1 P1 5 - P1 10", "L2 P2 0 - P2 3 ON ORPHAN LINE"}));
    EXPECT_EQ(sectorPartTexts("C"), (QStringList{"L1 P1 10 - P1 16", "L3 P3 0 - P3 2"}));
    EXPECT_EQ(sectorPartTexts("G"), QStringList{"L1 P1 16 - P1 17"});
    // L3: <start> S0 VVS3 S1 VVS4 S2; the stretch before its first border
    // belongs to the sector before that border.
    EXPECT_EQ(sectorPartTexts("D"), QStringList{"L3 P3 2 - P3 4"});
    EXPECT_EQ(sectorPartTexts("F"), QStringList{"L3 P3 4 - P3 5"});
    EXPECT_EQ(walk(*Sector::find("B")->getParts().at(0)),
              (QStringList{"VVS1", "Q4", "L2", "Q5", "Q6", "VVS2"}));
}

TEST_F(StraightLines, ChoosesMainLinesByNumberOfSectorParts)
{
    EXPECT_EQ(MainPart::find("MP1")->getMainLine(), lineByName("L1"));
    // MP2 has two parts on L1 and two on L3: the line met first wins.
    EXPECT_EQ(MainPart::find("MP2")->getMainLine(), lineByName("L1"));
    EXPECT_EQ(MainPart::find("MP3")->getMainLine(), lineByName("L3"));
    EXPECT_EQ(MainPart::find("MP2")->getVactypeMask(), 1u);
}

TEST_F(StraightLines, FindsSectorsOfMainPartsAndOfItems)
{
    QStringList names;
    Sector::findSectorsInMainPart("MP2", names, false);
    EXPECT_EQ(names, (QStringList{"C", "D", "G"}));
    Sector::findSectorsInMainPart("nothing", names, false);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(Sector::findSectorOfEqp(eqpByName("VGC")), Sector::find("C"));
    // A border device lies in both stretches; the sector first in order is given.
    EXPECT_EQ(Sector::findSectorOfEqp(eqpByName("VVS1")), Sector::find("A"));
    EXPECT_EQ(Sector::findSectorOfEqp(eqpByName("CTRL1")), nullptr);

    const DataPool &pool = DataPool::getInstance();
    EXPECT_TRUE(pool.isSectorListContinuous({Sector::find("A"), Sector::find("B"), Sector::find("C")}));
    // C's stretch starts at its own border, which names it.
    EXPECT_TRUE(pool.isSectorListContinuous({Sector::find("A"), Sector::find("C")}));
    EXPECT_TRUE(pool.isSectorListContinuous({Sector::find("F")}));
    EXPECT_FALSE(pool.isSectorListContinuous({}));
}

TEST_F(StraightLines, ResolvesSourcesMastersAndSectorDevices)
{
    Eqp *source = eqpByName("VGA");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->getItlList().count(), 1);
    EXPECT_EQ(source->getItlList().first()->getName(), "VVS1");
    EXPECT_EQ(itemNames(DataPool::getInstance().findByMasterName("VVS2")), QStringList{"VGC"});

    Eqp *pco = Sector::find("A")->getEqp();
    ASSERT_NE(pco, nullptr);
    EXPECT_EQ(pco->getType(), ZoltDef::EqpSectorPco);
    EXPECT_EQ(pco->getEname(), "A");
    EXPECT_EQ(pco->getSectorBefore(), Sector::find("A"));
    EXPECT_EQ(eqpByName("PCO_A"), pco);
    EXPECT_EQ(Sector::find("B")->getEqp(), nullptr);
}

TEST_F(StraightLines, IteratesMainPartStretchesWithNeighbourLabels)
{
    BeamLine *l1 = lineByName("L1");
    BeamLineEqpIterator mp1(l1, MainPart::find("MP1"));
    // VVS2 belongs to MP2 but closes B of MP1; VGC is the first item outside.
    EXPECT_EQ(walk(mp1), (QStringList{"Q0", "Q1", "VGA", "Q2", "Q3", "VVS1", "Q4", "L2", "Q5", "Q6", "VVS2",
                                      "Q7", "L3", "Q8"}));
    EXPECT_EQ(mp1.getLabelBeforeFirst(), "L1 start");
    EXPECT_EQ(mp1.getLabelAfterLast(), "MP2");

    BeamLineEqpIterator mp2(l1, MainPart::find("MP2"));
    EXPECT_EQ(walk(mp2), (QStringList{"VVS2", "Q7", "L3", "Q8", "VGC", "Q9", "VVS5", "Q10"}));
    EXPECT_EQ(mp2.getLabelBeforeFirst(), "MP1");
    EXPECT_EQ(mp2.getLabelAfterLast(), "L1 end");

    BeamLineEqpIterator none(l1, static_cast<MainPart *>(nullptr));
    EXPECT_EQ(none.first(), nullptr);
}

TEST_F(StraightLines, IteratesSectorRanges)
{
    BeamLine *l1 = lineByName("L1");
    BeamLineEqpIterator range(l1, Sector::find("B"), Sector::find("C"));
    EXPECT_EQ(range.current(), nullptr);
    EXPECT_EQ(range.next(), nullptr);
    EXPECT_EQ(walk(range),
              (QStringList{"VVS1", "Q4", "L2", "Q5", "Q6", "VVS2", "Q7", "L3", "Q8", "VGC", "Q9", "VVS5"}));
    // The last sector before the first one: everything to the end of the line.
    BeamLineEqpIterator reversed(l1, Sector::find("C"), Sector::find("A"));
    EXPECT_EQ(walk(reversed), (QStringList{"VVS2", "Q7", "L3", "Q8", "VGC", "Q9", "VVS5", "Q10"}));
    BeamLineEqpIterator open(l1, Sector::find("A"), nullptr);
    EXPECT_EQ(open.first(), nullptr);
    // A first sector without a part on the line starts at the next one that has one.
    BeamLineEqpIterator fromD(l1, Sector::find("D"), Sector::find("G"));
    EXPECT_EQ(walk(fromD), (QStringList{"VVS5", "Q10"}));
}

using CircleLine = PoolTest;
using CycleLines = PoolTest;

TEST_F(CircleLine, OrdersFromMainPartBoundaryAndClosesOverOrigin)
{
    LoadResult result = loadConfig(fixtureDir("active-circle"));
    ASSERT_EQ(result.passive, 3) << result.passiveErrors.join("\n").toStdString();
    EXPECT_EQ(result.active, 1);
    EXPECT_EQ(result.activeErrors, QStringList());

    // M continues over the origin, so the walk starts at the border that ends
    // N's first sector: N2 first, M's sectors after K1, N1 last.
    EXPECT_EQ(sectorOrderTexts(), (QStringList{"N2=2", "K1=3", "M2=4", "M1=5", "N1=6"}));

    // RP: r0 <C1> r1 VX1 r2 r3 VX2 r4 <C2> r5 VX3 r6 r7 VX4 r8 r9 VX5.
    EXPECT_EQ(sectorPartTexts("N1"), QStringList{"RING RP 3 - RP 6"});
    EXPECT_EQ(sectorPartTexts("N2"), (QStringList{"RING RP 6 - RP 10", "C2 CP2 0 - CP2 2 ON ORPHAN LINE"}));
    // The child line C1 connects over the origin, inside M1's closing stretch.
    EXPECT_EQ(sectorPartTexts("M1"),
              (QStringList{"RING RP 16 - RP 3 CIRCLE CLOSE", "C1 CP1 0 - CP1 2 ON ORPHAN LINE"}));
    EXPECT_EQ(walk(*Sector::find("M1")->getParts().at(0)), (QStringList{"VX5", "r0", "C1", "r1", "VX1"}));

    BeamLine *ring = lineByName("RING");
    BeamLineEqpIterator stretch(ring, MainPart::find("M"));
    EXPECT_EQ(walk(stretch), (QStringList{"VX4", "r8", "r9", "VX5", "r0", "C1", "r1", "VX1", "r2", "r3"}));
    EXPECT_EQ(stretch.getLabelBeforeFirst(), "K");
    EXPECT_EQ(stretch.getLabelAfterLast(), "ring end");
    EXPECT_EQ(stretch.firstAsNext(), eqpByName("VX4"));

    BeamLineEqpIterator range(ring, Sector::find("K1"), Sector::find("M1"));
    EXPECT_EQ(walk(range),
              (QStringList{"VX3", "r6", "r7", "VX4", "r8", "r9", "VX5", "r0", "C1", "r1", "VX1"}));

    // From the first sector to the last in order: N1 ends at VX2, where N2
    // begins, so the range closes the ring and lists all of it once, from VX2.
    const QStringList wholeRing{"VX2", "r4",  "C2", "r5", "VX3", "r6",  "r7", "VX4", "r8",
                                "r9",  "VX5", "r0", "C1", "r1",  "VX1", "r2", "r3"};
    BeamLineEqpIterator whole(ring, Sector::find("N2"), Sector::find("N1"));
    EXPECT_EQ(walk(whole), wholeRing);
    // Any range that closes the ring does; one sector still gives its own stretch.
    BeamLineEqpIterator fromM1(ring, Sector::find("M1"), Sector::find("M2"));
    EXPECT_EQ(walk(fromM1).size(), wholeRing.size());
    EXPECT_EQ(walk(fromM1).first(), "VX5");
    BeamLineEqpIterator one(ring, Sector::find("N2"), Sector::find("N2"));
    EXPECT_EQ(walk(one), (QStringList{"VX2", "r4", "C2", "r5", "VX3"}));
}

TEST_F(CycleLines, ChildWalksEnterEachLineOncePerWalk)
{
    // X2 starts on X1, X3 on X2 and X1 on X3: without a guard the child walks
    // would go round for ever.
    LoadResult result = loadConfig(fixtureDir("active-cycle"));
    ASSERT_EQ(result.passive, 3) << result.passiveErrors.join("\n").toStdString();
    EXPECT_EQ(result.active, 1);
    EXPECT_EQ(result.activeErrors, QStringList());
    // X1: S1, S2, then into X2 (S4) and on into X3 (S5) before X1 goes on to S3.
    EXPECT_EQ(sectorOrderTexts(), (QStringList{"S1=2", "S2=3", "S4=4", "S5=5", "S3=6"}));
}
