// The shipped example configurations: clean loads, the dump against the
// reviewed expected files, reloading after a reset, and the answers of the
// model on the circular machine (beam borders) and on the booster lines.
#include "ActiveTestUtil.h"

#include <BeamLine.h>
#include <BeamLineEqpIterator.h>
#include <DataPool.h>
#include <DebugCtl.h>
#include <Eqp.h>
#include <MainPart.h>
#include <Sector.h>
#include <SectorPart.h>
#include <SectorPartEqpIterator.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Switches the data dumps on and keeps their progress messages off the test output.
class DataDumps
{
public:
    // The empty handler is installed before the dumps are switched on, and the handler it replaces
    // is kept for the destructor, which undoes both steps in reverse order.
    DataDumps()
        : previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}))
    {
        DebugCtl::setData(true);
    }
    ~DataDumps()
    {
        DebugCtl::setData(false);
        qInstallMessageHandler(previous);
    }

private:
    QtMessageHandler previous;
};

// One configuration: example names its directory and its expected file, machine the dump file
// written by the load, and lines is the count the passive load must return.
struct ExampleCase {
    const char *example;
    const char *machine;
    int lines;
};

// Repeats the reset of PoolTest instead of deriving from it: TestWithParam already brings in
// ::testing::Test, and a second Test base would make the fixture ambiguous.
class ExampleDump : public ::testing::TestWithParam<ExampleCase>
{
protected:
    void TearDown() override { DataPool::getInstance().reset(true); }
};
} // namespace

TEST_P(ExampleDump, LoadsCleanlyAndDumpsAsReviewed)
{
    const ExampleCase &c = GetParam();
    QTemporaryDir dir;
    // The dump is written below the loaded directory, so the test works on a copy and leaves the
    // example directory untouched.
    ASSERT_TRUE(copyConfig(exampleDir(c.example), dir));
    const QString dumpPath =
        dir.filePath(QString("debug_info/%1_parseActive.txt").arg(QLatin1String(c.machine)));
    QByteArray first;
    {
        // Lives for the two loads and ends with this block, also when an ASSERT leaves the test
        // early.
        DataDumps dumps;
        LoadResult result = loadConfig(dir.path());
        EXPECT_EQ(result.passive, c.lines);
        EXPECT_EQ(result.active, 1);
        EXPECT_EQ(result.passiveErrors, QStringList());
        EXPECT_EQ(result.activeErrors, QStringList());
        first = readFile(dumpPath);
        // Without this check two missing dumps would compare equal below, since readFile gives an
        // empty array for both.
        ASSERT_FALSE(first.isEmpty());

        // A reset forgets everything: the second load dumps the same bytes.
        ASSERT_TRUE(QFile::remove(dumpPath));
        // The first dump has been removed, so equal bytes can only come from a file that this load
        // has written itself.
        result = loadConfig(dir.path());
        EXPECT_EQ(result.active, 1);
        EXPECT_EQ(readFile(dumpPath), first);
    }
    const QString goldenPath =
        QString(ZOLT_SOURCE_DIR "/tests/active/golden/%1_parseActive.txt").arg(QLatin1String(c.example));
    const QByteArray golden = readFile(goldenPath);
    ASSERT_FALSE(golden.isEmpty()) << "missing expected file " << goldenPath.toStdString();
    // Line by line, so that a difference shows where it is.
    const QList<QByteArray> expectedLines = golden.split('\n');
    const QList<QByteArray> actualLines = first.split('\n');
    // Stops at the end of the shorter text to keep both indexes valid; the count comparison after
    // the loop catches lines that one side has in excess.
    for (int idx = 0; idx < qMin(expectedLines.count(), actualLines.count()); idx++) {
        ASSERT_EQ(actualLines.at(idx).toStdString(), expectedLines.at(idx).toStdString())
            << "line " << idx + 1;
    }
    EXPECT_EQ(actualLines.count(), expectedLines.count());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleDump,
                         ::testing::Values(ExampleCase{"ring", "KYR", 3}, ExampleCase{"lines", "DPB", 9}),
                         [](const ::testing::TestParamInfo<ExampleCase> &info) {
                             // Becomes the suffix of the test name, such as
                             // LoadsCleanlyAndDumpsAsReviewed/ring, so an example name must be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.example);
                         });

namespace
{
// The ring is loaded once for the whole suite and shared by its tests, so these must only read the
// pool: a change or a reset in one would reach the tests after it.
class RingExample : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { loadConfig(exampleDir("ring")); }
    static void TearDownTestSuite() { DataPool::getInstance().reset(true); }
    static const Sector *sector(const char *name) { return Sector::find(name); }
};
} // namespace

TEST_F(RingExample, BorderDevicesBecomeBeamBorders)
{
    const Sector *a12 = sector("S.A12.R");
    ASSERT_NE(a12, nullptr);
    EXPECT_TRUE(a12->isOnRedBeam());
    EXPECT_FALSE(a12->isOnBlueBeam());
    EXPECT_EQ(a12->getRedStartEqp(), eqpByName("VVS.17.R"));
    EXPECT_EQ(a12->getRedEndEqp(), eqpByName("VVS.100.R"));
    EXPECT_EQ(a12->getRedEnd(), 100.0f);
    // The C-type valve sets cross borders like an X-type one.
    EXPECT_EQ(sector("S.IP2.X")->getCrossStartEqp(), eqpByName("VVS.223.C"));
    EXPECT_EQ(sector("S.A12.B")->getCrossEndEqp(), eqpByName("VVS.223.C"));
}

TEST_F(RingExample, MissingBordersComeFromNeighboursOrRegionLimits)
{
    // Cut by a valve of neither beam: the red borders are the next red valves
    // inside the blue-out region, forwards and backwards.
    EXPECT_EQ(sector("S.A23.R")->getRedEndEqp(), eqpByName("VVS.420.R"));
    EXPECT_EQ(sector("S.A23.R")->getRedEnd(), 420.0f);
    // The two red sectors overlap: S.A23.R reaches forwards to 420 while S.A23B.R reaches back to
    // 278, because the valve between them gives no red border to either.
    EXPECT_EQ(sector("S.A23B.R")->getRedStartEqp(), eqpByName("VVS.278.R"));
    EXPECT_EQ(sector("S.A23B.R")->getRedStart(), 278.0f);
    // No red valve before the end of the crossing region across the origin:
    // its limit, without a device.
    EXPECT_EQ(sector("S.IP1L.X")->getRedEndEqp(), nullptr);
    // The position is valid even though the device is null, so code that needs the border must not
    // rely on the device. The region runs from 975 over the origin to 25.
    EXPECT_EQ(sector("S.IP1L.X")->getRedEnd(), 25.0f);
    EXPECT_EQ(sector("S.IP1R.X")->getRedStart(), 975.0f);
    // The search for a missing cross border skips the C-type valve.
    EXPECT_EQ(sector("S.A12.B")->getCrossStartEqp(), nullptr);
    EXPECT_EQ(sector("S.A12.B")->getCrossStart(), 25.0f);
}

TEST_F(RingExample, RedOutFollowsTheRegionOfTheReferenceBorder)
{
    EXPECT_TRUE(sector("S.A12B.R")->isRedOut()); // red start at 100, red-out region
    EXPECT_TRUE(sector("S.A34.R")->isRedOut());
    EXPECT_FALSE(sector("S.A12.R")->isRedOut()); // red start at 17, crossing region
    EXPECT_FALSE(sector("S.A23.R")->isRedOut()); // blue-out region
    // A blue sector is judged by its blue start, where the red sectors above are judged by their
    // red start.
    EXPECT_TRUE(sector("S.A34.B")->isRedOut());  // blue start at 528, red-out region
    EXPECT_FALSE(sector("S.CRY34A.M")->isRedOut());
}

TEST_F(RingExample, InsulationBorderMovesBetweenTheSectorLimits)
{
    const Eqp *barrier = eqpByName("VVI.600.M");
    ASSERT_NE(barrier, nullptr);
    // The device itself is moved to 601, and both neighbouring sectors take that same value, so
    // they meet without a gap. VVQ.640.Q below keeps its 640.
    EXPECT_EQ(barrier->getStart(), 601.0f);
    EXPECT_EQ(sector("S.CRY34A.M")->getEnd(), 601.0f);
    EXPECT_EQ(sector("S.CRY34B.M")->getStart(), 601.0f);
    EXPECT_EQ(eqpByName("VVQ.640.Q")->getStart(), 640.0f);
}

TEST_F(RingExample, BeamSectorsAreNumberedFromIp1ThenInsulationThenLines)
{
    const QStringList orders = sectorOrderTexts();
    // Checked with ASSERT because the fixed indexes below need the full list. Orders start at 2
    // and have no gaps, so index i holds order i + 2: index 17 gives 19, and the last index, 25,
    // gives 27.
    ASSERT_EQ(orders.count(), 26);
    EXPECT_EQ(orders.first(), "S.IP1L.X=2");
    EXPECT_EQ(orders.at(17), "S.A41B.R=19");
    EXPECT_EQ(orders.mid(18, 4),
              (QStringList{"S.CRY34A.M=20", "S.CRY34B.M=21", "S.QRL34A.Q=22", "S.QRL34B.Q=23"}));
    EXPECT_EQ(orders.last(), "S.TX6B=27");
    // Ring sectors are located by their borders, not by sector parts.
    EXPECT_TRUE(sector("S.A12.R")->getParts().isEmpty());
    QStringList names;
    Sector::findSectorsInMainPart("ARC23", names, true);
    EXPECT_EQ(names, (QStringList{"S.IP2.X", "S.A23.B", "S.A23.R", "S.A23B.R", "S.A23B.B", "S.A23C.R"}));
    EXPECT_EQ(MainPart::find("ARC23")->getVactypeMask(), 14u);
    EXPECT_EQ(MainPart::find("ARC23")->getMainLine(), nullptr);
}

TEST_F(RingExample, SourcesAndMastersAreResolved)
{
    // The list is read from the source's side: VVS.100.R names the controller it acts on, and is
    // itself named by its own source VGPB.95.R.
    QStringList interlocked = itemNames(eqpByName("VVS.100.R")->getItlList());
    EXPECT_EQ(interlocked, QStringList{"VPLC.ARC12"});
    EXPECT_EQ(itemNames(eqpByName("VGPB.95.R")->getItlList()), QStringList{"VVS.100.R"});
    EXPECT_EQ(itemNames(DataPool::getInstance().findByMasterName("VVS.100.R")), QStringList{"VGPB.105.R"});
    // Only devices placed on lines are entered under their master.
    EXPECT_EQ(itemNames(DataPool::getInstance().findByMasterName("VPLC.IR1")), QStringList());
    EXPECT_EQ(DataPool::getInstance().getTimeStamp(), "2026-12-14 08:30:00");
}

using LinesExample = PoolTest;
using ActiveDump = PoolTest;

TEST_F(LinesExample, LabelsNameTheNeighbouringMainPart)
{
    loadConfig(exampleDir("lines"));
    BeamLine *bi = lineByName("BI");
    ASSERT_NE(bi, nullptr);
    // Limited to one main part, the iterator takes its labels from what adjoins that stretch, here
    // BI in front; the iterator over the whole line further down answers LINAC instead.
    BeamLineEqpIterator ring(bi, MainPart::find("RB1"));
    ASSERT_NE(ring.first(), nullptr);
    EXPECT_EQ(ring.first()->getName(), "VVS.BI.20");
    EXPECT_EQ(ring.getLabelBeforeFirst(), "BI");
    EXPECT_EQ(ring.getLabelAfterLast(), "RB");
    BeamLineEqpIterator whole(bi);
    EXPECT_EQ(whole.getLabelBeforeFirst(), "LINAC");
    // XTY has fixed tags.
    BeamLineEqpIterator bty(lineByName("XTY"), MainPart::find("XTY"));
    EXPECT_EQ(bty.getLabelBeforeFirst(), "TARGET");
    // A partner-marker iterator that found nothing has no labels.
    BeamLineEqpIterator none(lineByName("BOOSTER"), ZoltDef::EqpOtherLineEnd);
    EXPECT_EQ(none.getLabelBeforeFirst(), QString());
    EXPECT_EQ(none.getLabelAfterLast(), QString());
}

TEST_F(LinesExample, SectorPartWalkCrossesIntoTheReversedPart)
{
    loadConfig(exampleDir("lines"));
    const Sector *bt2 = Sector::find("S.XT.2");
    ASSERT_NE(bt2, nullptr);
    // The walk below takes the first part, so its existence is settled here.
    ASSERT_EQ(bt2->getParts().count(), 1);
    SectorPartEqpIterator it(*bt2->getParts().first());
    QStringList names;
    QList<bool> reversed;
    // A null item ends the walk. The direction flag belongs to the current item, so it is read
    // before the iterator moves on.
    for (Eqp *item = it.first(); item; item = it.next()) {
        names.append(item->getName().isEmpty() ? item->getEname() : item->getName());
        reversed.append(it.isPartReverse());
    }
    EXPECT_EQ(names, (QStringList{"VVS.XT.40", "XT.QNO50", "XT2.BVT25", "VGP.XT2.22", "XT2.UES20",
                                  "XT2.QNO12", "XTY", "VVS.XT2.5"}));
    // The flags run parallel to the names: the first two items lie on the forward part, and from
    // XT2.BVT25 on the line is walked backwards, with the numbers falling 25, 22, 20, 12, 5.
    EXPECT_EQ(reversed, (QList<bool>{false, false, true, true, true, true, true, true}));
    // At the end position the walk stays there.
    EXPECT_EQ(it.next(), nullptr);
    EXPECT_EQ(it.next(), nullptr);
    // Running off the end returns null but leaves the current item on the closing border.
    EXPECT_EQ(it.current(), eqpByName("VVS.XT2.5"));
    EXPECT_TRUE(bt2->getParts().first()->isEqpInPart(eqpByName("VGP.XT2.22")));
    EXPECT_FALSE(bt2->getParts().first()->isEqpInPart(eqpByName("VGP.XT.30")));
}

TEST_F(ActiveDump, MachineNameCannotLeadTheDumpOutOfTheDebugDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    // The machine name stands in both files, so both are changed alike.
    for (const char *file : {"zoltGeoConfig.xml", "zoltGeoEqp.xml"}) {
        QByteArray content = readFile(dir.filePath(file));
        content.replace("name=\"STRAIGHT\"", "name=\"../../x\"");
        ASSERT_TRUE(writeFile(dir.filePath(file), content));
    }
    {
        DataDumps dumps;
        LoadResult result = loadConfig(dir.path());
        EXPECT_EQ(result.active, 1);
    }
    // The slashes of the name turn into underscores while the dots stay: ../../x becomes .._.._x,
    // a plain file name inside debug_info.
    EXPECT_TRUE(QFile::exists(dir.filePath("debug_info/.._.._x_parseActive.txt")));
    // This is where the raw name would lead: debug_info/../../x_parseActive.txt resolves to one
    // level above the temporary directory.
    EXPECT_FALSE(QFile::exists(dir.filePath("../x_parseActive.txt")));
}

TEST_F(LinesExample, SectorsOfAnotherDataPartAreOuter)
{
    DataPool &pool = DataPool::getInstance();
    // Has to be set before the load, and must outlast the reset inside loadConfig to have an
    // effect on it.
    pool.setDataPart("DPB");
    LoadResult result = loadConfig(exampleDir("lines"));
    // Since the setting outlasts a reset, TearDown would not undo it. It is changed back ahead of
    // the ASSERT below, which could otherwise leave the test with DPB still set for later ones.
    pool.setDataPart("");
    EXPECT_EQ(result.active, 1);
    EXPECT_EQ(result.activeErrors, QStringList());
    ASSERT_TRUE(lineByName("AUXR")->isNotUsed());
    EXPECT_TRUE(Sector::find("S.AUXR")->isOuter());
    EXPECT_FALSE(Sector::find("S.TORVE")->isOuter());
    QStringList names;
    Sector::findSectorsInMainPart("AUXR", names, false);
    // An outer sector is left out even when its own main part is asked for.
    EXPECT_TRUE(names.isEmpty());
    Sector::findSectorsInMainPart("RB2", names, true);
    EXPECT_EQ(names, (QStringList{"S.RB2.1", "S.RB2.2", "S.XT.1"}));
}
