// The data pool: state table, reset and reload, concurrent initialisation,
// queries, and the passive dump of the examples against the expected files.
#include "PassiveTestUtil.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "FunctionalType.h"
#include "KyrRegion.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
// The pool is one instance shared by the process, and once loaded or failed it does not read again
// until it is reset. Resetting on both sides makes each test independent of the order in which
// they run.
class DataPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { resetPool(); }
    void TearDown() override { resetPool(); }
};

// Passive dump of a copy of an example, loaded with the data switch on.
QString passiveDump(const QString &example, const QByteArray &dataPart)
{
    // Without this reset a pool that is already loaded would just return its line count, and no
    // dump would be written into the new directory.
    resetPool();
    TempConfig dir = TempConfig::fromExample(example);
    // The data part has to be in place before the load, because the load decides by it which lines
    // are hidden.
    DataPool::getInstance().setDataPart(dataPart);
    // The dump is written during the load and only with this switch on. It is turned off right
    // after, so that later loads leave no dump.
    DebugCtl::setData(true);
    const LoadResult r = loadPassive(dir.path());
    DebugCtl::setData(false);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns a QString.
    EXPECT_GT(r.result, 0);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    return dir.readFile("debug_info/parsePassive.txt");
}
} // namespace

TEST_F(DataPoolTest, ExamplesLoadWithoutMessages)
{
    const LoadResult ring = loadPassive(ZOLT_EXAMPLES_DIR "/ring");
    // A successful load returns the number of beam lines, here three.
    EXPECT_EQ(ring.result, 3);
    EXPECT_TRUE(ring.errors.isEmpty()) << ring.errors.join('\n').toStdString();
    DataPool &pool = DataPool::getInstance();
    EXPECT_EQ(pool.getMachine(), "KYR");
    EXPECT_TRUE(pool.isKyrFormat());
    EXPECT_EQ(pool.getMinPassiveEqpVisibleWidth(), 1.5f);
    EXPECT_EQ(pool.getMinSectorPcoWidgetDistance(), 24);
    EXPECT_EQ(pool.getRingLength(), 1000);
    EXPECT_EQ(pool.getIpRegions().count(), 4);
    EXPECT_EQ(pool.getArcRegions().count(), 4);
    EXPECT_EQ(pool.getBeamRegions().count(), 8);
    // The circular line is the same object that the name lookup returns, not a copy. The lookup is
    // case-sensitive, so "ring" finds nothing.
    EXPECT_EQ(pool.getCircularLine(), pool.findLine("RING"));
    EXPECT_EQ(pool.findLine("ring"), nullptr);

    // Needed before the second example: a loaded pool would answer 3 again without looking at the
    // new directory.
    resetPool();
    const LoadResult lines = loadPassive(ZOLT_EXAMPLES_DIR "/lines");
    EXPECT_EQ(lines.result, 9);
    EXPECT_TRUE(lines.errors.isEmpty()) << lines.errors.join('\n').toStdString();
    EXPECT_FALSE(pool.isKyrFormat());
    // Nothing of the ring may remain after the reset and the new load: the length goes from 1000
    // to 0, and the widget distance from 24 to 16.
    EXPECT_EQ(pool.getRingLength(), 0);
    EXPECT_TRUE(pool.getBeamRegions().isEmpty());
    EXPECT_EQ(pool.getMinSectorPcoWidgetDistance(), 16);
    EXPECT_FALSE(pool.findLine("AUXR")->isHidden()); // no data part set
}

TEST_F(DataPoolTest, StateTable)
{
    DataPool &pool = DataPool::getInstance();
    TempConfig good("passive-straight");
    TempConfig bad("passive-straight");
    // Taking away the survey file is what makes this directory fail to load.
    bad.remove("zoltGeoSurvey.xml");

    // Initial -> PassiveReady; a second call returns the count without reading.
    LoadResult r = loadPassive(good.path());
    EXPECT_EQ(r.result, 1);
    BeamLine *first = pool.findLine("L1");
    // The file on disk is now unreadable as a configuration, so a second real read would fail. The
    // result 1 and the same line pointer show that it was not read.
    good.write("zoltGeoConfig.xml", "broken");
    r = loadPassive(good.path());
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(pool.findLine("L1"), first); // the model is unchanged
    r = loadPassive(bad.path());           // whatever the directory
    EXPECT_EQ(r.result, 1);

    // Initial -> PassiveFailed, which refuses until reset.
    resetPool();
    r = loadPassive(bad.path());
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.errors.count(), 1);
    // This directory is good, yet the call is refused: the failed state of the pool decides before
    // the directory matters. The refusal brings its own message and not the one of the first
    // failure.
    r = loadPassive(fixturePath("passive-straight"));
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.errors, QStringList({"DataPool::initPassive() failed before this call()"}));
    resetPool();
    EXPECT_EQ(loadPassive(fixturePath("passive-straight")).result, 1);
}

TEST_F(DataPoolTest, NoLineLoadedCountsAsFailure)
{
    // surveyOnly with an empty survey: nothing fails, but there is no line.
    TempConfig dir;
    // The survey is well formed but holds no parts, so there is nothing to report and nothing to
    // build a line from.
    dir.write("zoltGeoSurvey.xml", "<surveyData/>");
    const LoadResult r = loadPassive(dir.path(), true);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.errors.isEmpty());
    // The first call returned 0 without a message, but it still left the pool in the failed state,
    // so the next call gives -1.
    EXPECT_EQ(loadPassive(dir.path(), true).result, -1);
}

TEST_F(DataPoolTest, ResetThenReloadGivesTheSameModel)
{
    const QString first = passiveDump("ring", QByteArray());
    EXPECT_FALSE(first.isEmpty());
    // The wildcards live in FunctionalType, outside the pool. If a reset missed them, the second
    // load would add to the first five and the count would grow.
    const int wildcards = FunctionalType::getWcList().count();
    EXPECT_EQ(wildcards, 5);
    const QString second = passiveDump("ring", QByteArray());
    EXPECT_EQ(first, second);
    EXPECT_EQ(FunctionalType::getWcList().count(), wildcards);
    EXPECT_EQ(DataPool::getInstance().getBeamRegions().count(), 8);
    // The second dump left the pool loaded, so the checks below see what the reset itself clears.
    DataPool::getInstance().reset(true);
    EXPECT_TRUE(DataPool::getInstance().getLines().isEmpty());
    EXPECT_TRUE(DataPool::getInstance().getIpRegions().isEmpty());
    EXPECT_TRUE(FunctionalType::getWcList().isEmpty());
    EXPECT_TRUE(DataPool::getInstance().getMachine().isEmpty());
    EXPECT_FALSE(DataPool::getInstance().isKyrFormat());
    // 20 is the value of an empty pool. It differs from the 24 of the ring example and the 16 of
    // the lines example, so a leftover would show.
    EXPECT_EQ(DataPool::getInstance().getMinSectorPcoWidgetDistance(), 20);
}

TEST_F(DataPoolTest, ConcurrentInitPassiveReadsOnce)
{
    TempConfig dir = TempConfig::fromExample("ring");
    DataPool &pool = DataPool::getInstance();
    const QByteArray path = dir.path().toUtf8();
    // Each thread writes to its own slot in both arrays, so the test needs no lock of its own. The
    // slots are read after both joins.
    int results[2] = {0, 0};
    QStringList errors[2];
    std::thread a([&] { results[0] = pool.initPassive(false, path, errors[0]); });
    std::thread b([&] { results[1] = pool.initPassive(false, path, errors[1]); });
    a.join();
    b.join();
    EXPECT_EQ(results[0], 3);
    // The thread that comes second must wait for the first load to finish: it gets the full count
    // of 3, not a partial one or a refusal.
    EXPECT_EQ(results[1], 3);
    EXPECT_TRUE(errors[0].isEmpty());
    EXPECT_TRUE(errors[1].isEmpty());
    // Read once: one set of lines, regions and wildcards.
    EXPECT_EQ(pool.getLines().count(), 3);
    EXPECT_EQ(pool.getBeamRegions().count(), 8);
    EXPECT_EQ(FunctionalType::getWcList().count(), 5);
}

TEST_F(DataPoolTest, DataPartHidesOtherLines)
{
    DataPool::getInstance().setDataPart("DPB");
    // The hidden line still counts: the result is 9, the same as without a data part.
    ASSERT_EQ(loadPassive(ZOLT_EXAMPLES_DIR "/lines").result, 9);
    const BeamLine *hiddenLine = line("AUXR");
    // Being hidden also makes a line virtual and not used, so code that asks any of the three
    // questions leaves it out. Its equipment stays in the model.
    EXPECT_TRUE(hiddenLine->isHidden());
    EXPECT_TRUE(hiddenLine->isVirtualLine());
    EXPECT_TRUE(hiddenLine->isNotUsed());
    EXPECT_EQ(hiddenLine->getParts().first()->getEqpCount(), 3); // still loaded
    EXPECT_FALSE(line("XT")->isHidden());
    EXPECT_EQ(DataPool::getInstance().getDataPart(), "DPB");
    // The data part survives a reset.
    DataPool::getInstance().reset(true);
    // A reload after the reset therefore works with the same data part, without setting it again.
    EXPECT_EQ(DataPool::getInstance().getDataPart(), "DPB");
}

TEST_F(DataPoolTest, RegionsSortedAndClosed)
{
    ASSERT_EQ(loadPassive(fixturePath("passive-kyr")).result, 2);
    DataPool &pool = DataPool::getInstance();
    const QList<KyrRegion *> &regions = pool.getBeamRegions();
    ASSERT_EQ(regions.count(), 3);
    // The type shares a float array with the limits. The small enum values are exact as floats,
    // and int() turns them back below. Each end equals the next start, and the last region runs
    // from 92.5 through zero to 7.5, which closes the ring.
    const float expected[3][3] = {{7.5f, 47.5f, KyrRegion::RegionRedOut},
                                  {47.5f, 92.5f, KyrRegion::RegionBlueOut},
                                  {92.5f, 7.5f, KyrRegion::RegionCross}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(regions.at(i)->getStart(), expected[i][0]) << i;
        EXPECT_EQ(regions.at(i)->getEnd(), expected[i][1]) << i;
        EXPECT_EQ(regions.at(i)->getType(), int(expected[i][2])) << i;
    }
    // A shared boundary belongs to the region listed first.
    EXPECT_EQ(pool.regionAtLocation(47.5f), regions.at(0));
    EXPECT_EQ(pool.regionAtLocation(60), regions.at(1));
    // 99 and 3 lie on opposite sides of zero but in the same region: 99 is above its start of 92.5
    // and 3 is below its end of 7.5.
    EXPECT_EQ(pool.regionAtLocation(99), regions.at(2));
    EXPECT_EQ(pool.regionAtLocation(3), regions.at(2));
    // 7.5 is the end of the last region and the start of the first, and the first wins. A search
    // from the back of the list would give the other one.
    EXPECT_EQ(pool.regionAtLocation(7.5f), regions.at(0));
}

TEST_F(DataPoolTest, RegionsFromAWorkedExample)
{
    TempConfig dir("passive-kyr");
    // The regions are written in falling order of their start, and with gaps between them, so both
    // sorting and closing have work to do.
    dir.write("zoltGeoVacConfig.xml",
              "<vacCommonConfig><kyrRingLength value=\"400\"/><ip coord=\"0\"/><arc start=\"1\" end=\"2\"/>"
              "<beamLocation start=\"310\" end=\"90\" type=\"CROSS\"/>"
              "<beamLocation start=\"210\" end=\"300\" type=\"RED_OUT\"/>"
              "<beamLocation start=\"100\" end=\"200\" type=\"BLUE_OUT\"/></vacCommonConfig>");
    ASSERT_EQ(loadPassive(dir.path()).result, 2);
    const QList<KyrRegion *> &regions = DataPool::getInstance().getBeamRegions();
    ASSERT_EQ(regions.count(), 3);
    // Each gap is split in the middle. Between 200 and 210 the boundary becomes 205, between 300
    // and 310 it becomes 305, and between the end at 90 and the start at 100 it becomes 95.
    EXPECT_EQ(regions.at(0)->getStart(), 95);
    EXPECT_EQ(regions.at(0)->getEnd(), 205);
    EXPECT_EQ(regions.at(1)->getStart(), 205);
    EXPECT_EQ(regions.at(1)->getEnd(), 305);
    EXPECT_EQ(regions.at(2)->getStart(), 305);
    EXPECT_EQ(regions.at(2)->getEnd(), 95);
    EXPECT_EQ(DataPool::getInstance().getRingLength(), 400);
}

TEST_F(DataPoolTest, GeoLimitsOfVisibleLines)
{
    DataPool &pool = DataPool::getInstance();
    // The 7 is a marker: when there is no line to measure, the call returns false and leaves the
    // caller's value alone.
    float minX = 7, minY = 7, maxX = 7, maxY = 7;
    EXPECT_FALSE(pool.findGeoLimits(minX, minY, maxX, maxY)); // no line
    EXPECT_EQ(minX, 7);

    // One visible line of zero height: Y widened by 1 on each side.
    TempConfig dir;
    // Line V is virtual and lies far away at -99. If it were counted, the minimum would drop well
    // below 2 and 4.
    dir.write("zoltGeoConfig.xml",
              "<config><beamLine name=\"H\"><part surveyPart=\"H\" start=\"0\" end=\"10\"/>"
              "</beamLine><beamLine name=\"V\" virtual=\"true\"><part surveyPart=\"V\" "
              "start=\"0\" end=\"10\"/></beamLine></config>");
    // Both items of line H have Y = 5, so the height is zero and the limits become 4 and 6. X
    // already spans 2 to 8 and is not widened.
    dir.write("zoltGeoSurvey.xml",
              "<surveyData><surveyPart name=\"H\">"
              "<eqp name=\"a\" start=\"1\" end=\"1\" startX=\"2\" startY=\"5\" endX=\"2\" endY=\"5\"/>"
              "<eqp name=\"b\" start=\"3\" end=\"3\" startX=\"8\" startY=\"5\" endX=\"8\" endY=\"5\"/>"
              "</surveyPart><surveyPart name=\"V\">"
              "<eqp name=\"v\" start=\"1\" end=\"1\" startX=\"-99\" startY=\"-99\" endX=\"0\" endY=\"0\"/>"
              "</surveyPart></surveyData>");
    ASSERT_EQ(loadPassive(dir.path()).result, 2);
    ASSERT_TRUE(pool.findGeoLimits(minX, minY, maxX, maxY));
    EXPECT_EQ(minX, 2);
    EXPECT_EQ(maxX, 8);
    EXPECT_EQ(minY, 4);
    EXPECT_EQ(maxY, 6);

    // The lines example: AUXR hidden with the data part, TORVE hidden on the main view.
    resetPool();
    // Set after the reset and before the load, so that AUXR is hidden when the lines are built.
    pool.setDataPart("DPB");
    ASSERT_EQ(loadPassive(ZOLT_EXAMPLES_DIR "/lines").result, 9);
    ASSERT_TRUE(pool.findGeoLimits(minX, minY, maxX, maxY));
    // The start values are beyond any coordinate of the example, so the first line that counts
    // replaces all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const BeamLine *l : pool.getLines()) {
        if (l->getName() == "AUXR" || l->getName() == "TORVE")
            continue;
        x0 = qMin(x0, l->getMinX());
        y0 = qMin(y0, l->getMinY());
        x1 = qMax(x1, l->getMaxX());
        y1 = qMax(y1, l->getMaxY());
    }
    // Exact comparison works here because minimum and maximum pick one of the stored floats and
    // calculate nothing new.
    EXPECT_EQ(minX, x0);
    EXPECT_EQ(minY, y0);
    EXPECT_EQ(maxX, x1);
    EXPECT_EQ(maxY, y1);
}

TEST_F(DataPoolTest, LoadingEntryPoints)
{
    ASSERT_EQ(loadPassive(fixturePath("passive-straight")).result, 1);
    DataPool &pool = DataPool::getInstance();
    Eqp device(ZoltDef::EqpActive, "CTRL", 0, ZoltDef::VacBeam);
    device.setName("DP.1");
    pool.addController(device);
    ASSERT_EQ(pool.getControllers().count(), 1);
    // The pool keeps its own copy: the address differs while the name is the same, so the local
    // device may go out of scope.
    EXPECT_NE(pool.getControllers().first(), &device);
    EXPECT_EQ(pool.getControllers().first()->getName(), "DP.1");
    pool.addPcoDevice(new Eqp(ZoltDef::EqpSectorPco, "PCO", 0, ZoltDef::VacNone));
    // PCO devices go into the same list as the controllers, which brings the count from 1 to 2.
    EXPECT_EQ(pool.getControllers().count(), 2);

    Eqp *a = pool.findLine("L1")->getPart(0)->getEqpAt(0);
    Eqp *b = pool.findLine("L1")->getPart(0)->getEqpAt(1);
    // A master name may have several items, and an item may stand under several masters: a is
    // listed under both M and N.
    pool.addMasterRef("M", a);
    pool.addMasterRef("M", b);
    pool.addMasterRef("N", a);
    EXPECT_EQ(pool.findByMasterName("M"), QList<Eqp *>({b, a})); // most recent first
    EXPECT_EQ(pool.findByMasterName("N"), QList<Eqp *>({a}));
    EXPECT_TRUE(pool.findByMasterName("X").isEmpty());
    EXPECT_EQ(pool.findEqpByName("DP.1"), nullptr); // the dictionary comes with the active load
}

TEST_F(DataPoolTest, DumpOnlyWithDataSwitch)
{
    TempConfig dir = TempConfig::fromExample("lines");
    // The data switch is off here, so a successful load must leave no dump file behind.
    ASSERT_EQ(loadPassive(dir.path()).result, 9);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("debug_info/parsePassive.txt")));
    // The debug path follows the directory of the load, so that dumps land next to the
    // configuration they describe.
    EXPECT_EQ(DebugCtl::getDataPath(), dir.path()); // set by initPassive
}

TEST_F(DataPoolTest, PassiveDumpMatchesExpectedFiles)
{
    const struct {
        const char *example;
        const char *dataPart;
        const char *expected;
    } cases[] = {{"ring", "", "ring-parsePassive.txt"}, {"lines", "DPB", "lines-parsePassive.txt"}};
    for (const auto &c : cases) {
        const QString expectedPath = QString(ZOLT_SOURCE_DIR "/tests/data/golden/%1").arg(c.expected);
        // Checked before the load, so a missing file is reported as such and not as a difference
        // in the dump.
        ASSERT_TRUE(QFileInfo::exists(expectedPath))
            << "missing expected file " << expectedPath.toStdString();
        const QString actual = passiveDump(c.example, c.dataPart);
        // The whole text is compared, spaces included. A change to any dump record therefore needs
        // matching expected files.
        EXPECT_EQ(actual, readTextFile(expectedPath)) << c.example;
    }
}

// The pool's promise to CTRL threads: loads and the locked reset from several
// threads never overlap. Threads that do nothing but load and reset, for a
// bounded time: every answer is one the state table gives, nothing hangs,
// and afterwards a load gives the model a single thread's load gives.
TEST_F(DataPoolTest, LoadsAndResetsFromManyThreadsNeverOverlap)
{
    // The reference comes from a single thread before the contest starts. It must not be empty, or
    // two failed dumps would compare as equal at the end.
    const QString expected = passiveDump("ring", QByteArray());
    ASSERT_FALSE(expected.isEmpty());
    // The threads begin with an unloaded pool, so the first load among them is a real one.
    resetPool();
    TempConfig dir = TempConfig::fromExample("ring");
    DataPool &pool = DataPool::getInstance();
    const QByteArray path = dir.path().toUtf8();
    const QStringList refusals{"DataPool::initPassive() failed before this call()",
                               "DataPool::initActive() failed before this call()"};
    struct Seen {
        int loads = 0, resets = 0;
        QStringList wrong; // answers the state table does not give
    };
    constexpr int threadCount = 4;
    // One record for each thread, written without a lock by its owner and read after the joins.
    Seen seen[threadCount];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The index t is captured by value because the loop changes it while the threads run.
        // Everything else is taken by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Each thread gets its own seed, 12345 and 20264 for the first two, so they run
            // different but repeatable sequences. Unsigned arithmetic may wrap without harm.
            unsigned int rng = 12345u + unsigned(t) * 7919u;
            while (std::chrono::steady_clock::now() < until) {
                rng = rng * 1103515245u + 12345u;
                // The low bits of such a generator repeat after a short cycle, so the choice is
                // made from the upper half. 0 is a passive load, 1 an active load and 2 a reset.
                const int op = int((rng >> 16) % 3);
                // A new list for each round, because the check below counts the messages of one
                // call.
                QStringList errors;
                if (op == 2) {
                    pool.reset(true);
                    ++seen[t].resets;
                    continue;
                }
                const int r = op == 0 ? pool.initPassive(false, path, errors) : pool.initActive(path, errors);
                ++seen[t].loads;
                // A load, or a refusal that counts the lines, says nothing;
                // -1 comes with one message: a failure before, or an active
                // load after a reset that left no line.
                const bool fine =
                    (errors.isEmpty() && (r == 3 || (op == 1 && r == 1))) ||
                    (r == -1 && errors.size() == 1 &&
                     (refusals.contains(errors.first()) ||
                      (op == 1 && errors.first() == QLatin1String("Beam lines data are not initialized"))));
                // A passive load that answers 1 ends up here, since that count is accepted from an
                // active load alone. So does a -1 without a message or with two.
                if (!fine)
                    seen[t].wrong.append(
                        QString("%1 -> %2 %3")
                            .arg(op == 0 ? "passive" : "active", QString::number(r), errors.join(" | ")));
            }
        });
    }
    // Joining also makes the records of each thread visible to this one, so they can be read
    // without a lock.
    for (std::thread &t : threads)
        t.join();
    int loads = 0, resets = 0;
    for (const Seen &s : seen) {
        loads += s.loads;
        resets += s.resets;
        // At most five wrong answers are printed for a thread, as a broken lock could produce
        // thousands.
        EXPECT_TRUE(s.wrong.isEmpty()) << s.wrong.mid(0, 5).join('\n').toStdString();
    }
    // These are sums over all threads. They show that loads and resets both really took place, not
    // how they were shared out.
    EXPECT_GT(loads, threadCount);
    EXPECT_GT(resets, threadCount);
    // The state left by the threads depends on timing, but passiveDump resets first, so the
    // comparison works from any of them.
    EXPECT_EQ(passiveDump("ring", QByteArray()), expected);
}
