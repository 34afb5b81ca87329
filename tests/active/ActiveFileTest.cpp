// The active equipment file: every message of the reader, checked verbatim
// with the data pool's wrapping, and the pool's states around the active load.
#include "ActiveTestUtil.h"

#include <BeamLine.h>
#include <DataPool.h>
#include <Eqp.h>
#include <EqpWidgetSet.h>
#include <MainPart.h>
#include <Sector.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Line 6 of the file is the case's snippet; the elements before it give the
// lookups something to find.
const char fileHead[] =
    "<controllable>\n"
    "<machine name=\"STRAIGHT\"/>\n"
    "<mainPart name=\"MP1\" pvssName=\"MP1_DP\"/>\n"
    "<sector name=\"A\" pvssName=\"A_DP\" mainPart=\"MP1\" domain=\"VAC\"/>\n"
    "<widgetSet name=\"WS\"><widgetConfig type=\"NextToSource\" vertLoc=\"OnLine\"/></widgetSet>\n";
const int snippetLine = 6;

// One row of the message table: the XML put after fileHead, where the reader is expected to stop
// in it, and the bare message without the file name and position that the test adds around it.
struct ErrorCase {
    const char *snippet;
    int tagEnd; // the failing tag ends at this occurrence of '>' in the snippet
    const char *message;
    int columnShift = 0; // the reader counts one more for a separate end tag
};

// Rows rely on what fileHead has already declared: main part MP1, sector A in MP1 and widget set
// WS are what the duplicate rows collide with, while partition P1 comes from the passive files of
// the fixture. Messages are compared to the last character, so the newline after the LATER text
// and the blank at the end of the empty source text belong to them. The rows for missing widget
// attributes add one attribute at a time, which also pins the order in which the reader looks for
// them.
const ErrorCase errorCases[] = {
    {"<machine name=\"OTHER\"/>", 1, "File is generated for <OTHER>, expected <STRAIGHT>"},
    {"<machine name=\"\"/>", 1, "Empty value for <name> attribute"},
    {"<machine id=\"1\"/>", 1, "Unexpected attribute <id>"},
    {"<timeStamp when=\"now\"/>", 1, "Unexpected attribute <when>"},
    {"<timeStamp value=\"\"/>", 1, "Empty value for <value> attribute"},
    {"<mainPart pvssName=\"X\"/>", 1, "Missing name for main part"},
    {"<mainPart name=\"X\"/>", 1, "Missing pvssName for main part"},
    {"<mainPart name=\"MP1\" pvssName=\"X\"/>", 1, "Duplicating main part <MP1>"},
    {"<mainPart name=\"X\" pvssName=\"X\" start=\"abc\"/>", 1, "Error parsing value for <start>"},
    {"<mainPart name=\"X\" pvssName=\"X\" colour=\"red\"/>", 1, "Unexpected attribute <colour>"},
    {"<sector pvssName=\"X\" mainPart=\"MP1\" domain=\"D\"/>", 1, "Missing name for sector"},
    {"<sector name=\"X\" mainPart=\"MP1\" domain=\"D\"/>", 1, "Missing pvssName for sector"},
    {"<sector name=\"X\" pvssName=\"X\" domain=\"D\"/>", 1, "Missing name for main part"},
    {"<sector name=\"X\" pvssName=\"X\" mainPart=\"MP1\"/>", 1, "Missing name for domain"},
    {"<sector name=\"X\" pvssName=\"X\" mainPart=\"LATER\" domain=\"D\"/>", 1,
     "Main part <LATER> is not found\n"},
    {"<sector name=\"A\" pvssName=\"A_DP\" mainPart=\"MP1\" domain=\"OTHER\"/>", 1,
     "Duplicating reference to main part <MP1>"},
    {"<sector name=\"X\" pvssName=\"X\" mainPart=\"MP1\" domain=\"D\" outer=\"yes\"/>", 1,
     "Unexpected value <yes> for attribute <outer>"},
    {"<sector name=\"X\" pvssName=\"\" mainPart=\"MP1\" domain=\"D\"/>", 1,
     "Empty value for <pvssName> attribute"},
    {"<sector name=\"X\" pvssName=\"X\" mainPart=\"MP1\" domain=\"D\" end=\"1,5\"/>", 1,
     "Error parsing value for <end>"},
    {"<sector name=\"X\" pvssName=\"X\" mainPart=\"MP1\" domain=\"D\" level=\"2\"/>", 1,
     "Unexpected attribute <level>"},
    {"<widgetSet name=\"WS\"/>", 1, "Duplicating widget set name <WS>"},
    {"<widgetSet id=\"2\"/>", 1, "Missing widget set name"},
    {"<widgetSet name=\"\"/>", 1, "Empty value for 'name' attribute"},
    {"<widgetSet name=\"W2\" size=\"2\"/>", 1, "Unexpected attribute <size>"},
    {"<widgetSet name=\"W2\"><widgetSet name=\"W3\"/></widgetSet>", 2,
     "Unexpected start of widget set while another set is being processed"},
    {"<widgetConfig type=\"Normal\" vertLoc=\"OnLine\"/>", 1, "Widget config NOT within widget set"},
    {"<widgetSet name=\"W2\"></widgetSet>", 2, "Empty widget set", 1},
    {"<widgetSet name=\"W2\"><widgetConfig vertLoc=\"OnLine\"/></widgetSet>", 2, "Missing widget type"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Normal\"/></widgetSet>", 2, "Missing vertical position"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Normal\" vertLoc=\"OnLine\"/></widgetSet>", 2,
     "Missing connLineX coordinate"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Normal\" vertLoc=\"OnLine\" connLineX=\"1\"/></widgetSet>",
     2, "Missing connLineY coordinate"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Normal\" vertLoc=\"OnLine\" connLineX=\"1\" "
     "connLineY=\"1\"/>"
     "</widgetSet>",
     2, "Missing connWidgetX coordinate"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Sector\" vertLoc=\"OnLine\" connLineX=\"1\" "
     "connLineY=\"1\" "
     "connWidgetX=\"1\"/></widgetSet>",
     2, "Missing connWidgetY coordinate"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Reverse\" vertLoc=\"OnLine\" connLineX=\"1\" "
     "connLineY=\"1\" "
     "connWidgetX=\"1\" connWidgetY=\"1\"/></widgetSet>",
     2, "Missing width"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Reverse\" vertLoc=\"OnLine\" connLineX=\"1\" "
     "connLineY=\"1\" "
     "connWidgetX=\"1\" connWidgetY=\"1\" width=\"1\"/></widgetSet>",
     2, "Missing height"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Reverse\" vertLoc=\"OnLine\" connLineX=\"1\" "
     "connLineY=\"1\" "
     "connWidgetX=\"1\" connWidgetY=\"1\" width=\"1\" height=\"1\"/></widgetSet>",
     2, "Missing file name"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"normal\" vertLoc=\"OnLine\"/></widgetSet>", 2,
     "Unknown widget type 'normal'"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Normal\" vertLoc=\"Middle\"/></widgetSet>", 2,
     "Unknown vertical position 'Middle'"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"Normal\" vertLoc=\"OnLine\" width=\"1x\"/></widgetSet>", 2,
     "Failed to convert value of attribute <width> to integer: 1x"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"NextToSource\" vertLoc=\"OnLine\" "
     "notConnectedToVac=\"yes\"/>"
     "</widgetSet>",
     2, "Unexpected value <yes> for attribute notConnectedToVac"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"NextToSource\" vertLoc=\"OnLine\" file=\"\"/></widgetSet>",
     2, "Empty value for 'file' attribute"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"NextToSource\" vertLoc=\"OnLine\" "
     "colour=\"red\"/></widgetSet>",
     2, "Unexpected attribute <colour>"},
    {"<widgetSet name=\"W2\"><widgetConfig type=\"NextToSource\" vertLoc=\"OnLine\"/>"
     "<widgetConfig type=\"NextToSource\" vertLoc=\"AboveLine\"/></widgetSet>",
     3, "Duplicating widget type within set"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" partition=\"P1\" mainPart=\"MP1\"/>", 1,
     "position is missing for eqp"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" position=\"5\" mainPart=\"MP1\"/>", 1,
     "position without partition for eqp"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" partition=\"PX\" position=\"5\" mainPart=\"MP1\"/>", 1,
     "Unknown partition <PX>"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" partition=\"P1\" position=\"5q\" mainPart=\"MP1\"/>", 1,
     "Error parsing value for <position>"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" sector1=\"Z\" mainPart=\"MP1\"/>", 1, "Unknown sector1 <Z>"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" sector2=\"Z\" mainPart=\"MP1\"/>", 1, "Unknown sector2 <Z>"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"Z\"/>", 1, "Unknown mainPart <Z>"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" sector1=\"A\"/>", 1, "mainPart is missing for eqp"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\"/>", 1, "sector or main part reference is missing for eqp"},
    {"<eqp ename=\"V\" nature=\"VG\" mainPart=\"MP1\"/>", 1, "name is missing for eqp"},
    {"<eqp name=\"V\" nature=\"VG\" mainPart=\"MP1\"/>", 1, "ename is missing for eqp"},
    {"<eqp name=\"V\" ename=\"V\" mainPart=\"MP1\"/>", 1, "nature is missing for eqp"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\" skipOnSynoptic=\"maybe\"/>", 1,
     "Unexpected value <maybe> for attribute <skipOnSynoptic>"},
    {"<eqp name=\"V\" ename=\"\" nature=\"VG\" mainPart=\"MP1\"/>", 1, "Empty value for <ename> attribute"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\" kind=\"x\"/>", 1,
     "Unexpected attribute <kind>"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" partition=\"P1\" position=\"500\" mainPart=\"MP1\"/>", 1,
     "No partition to place eqp"},
    {"<source name=\"V\"/>", 1, "start of element <source> NOT inside Eqp element"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\"><source name=\"S\"/><source "
     "name=\"S\"/></eqp>",
     3, "duplicating source <S>"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\"><source name=\"S\" index=\"3\"/>"
     "<source name=\"T\" index=\"3\"/></eqp>",
     3, "duplicating source index 3"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\"><source name=\"S\" index=\"x\"/></eqp>", 2,
     "Failed to convert value of attribute <index> to integer: x"},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\"><source index=\"1\"/></eqp>", 2,
     "empty source "},
    {"<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\"><source name=\"S\" kind=\"x\"/></eqp>", 2,
     "Unexpected attribute <kind>"},
    {"<device name=\"V\"/>", 1, "Start of unexpected element <device>"},
};

// Each row of the table runs as a test of its own, so a wrong message in one row does not hide the
// results of the others.
class ActiveFileErrors : public ::testing::TestWithParam<ErrorCase>
{
protected:
    // The pool is one instance for the whole process and keeps what was read before a failure.
    // Without the reset, the elements of one case would still be there after it ended.
    void TearDown() override { DataPool::getInstance().reset(true); }
};

// The reader reports the column of the '>' that ends the failing tag as the
// number of characters before it.
int columnAfterTag(const QString &snippet, int tagEnd)
{
    // Starting at -1 makes the first search begin at character 0, and each further search begin
    // just behind the previous hit. The snippet must hold at least tagEnd such characters: once a
    // search finds none, pos is -1 again and the result is no position at all.
    int pos = -1;
    for (int n = 0; n < tagEnd; n++) {
        pos = snippet.indexOf('>', pos + 1);
    }
    // The zero-based index equals the number of characters before the hit. For <machine id="1"/>
    // and tagEnd 1 this gives 16. For <widgetSet name="W2"></widgetSet> and tagEnd 2 it gives 32,
    // which the columnShift of 1 in that row turns into an expected column of 33.
    return pos;
}
} // namespace

// Writes fileHead, the snippet and the closing root tag over the active file of a copied fixture,
// loads the configuration and rebuilds the complete expected text from the row. The copy lives in
// a temporary directory, so the fixture itself is never changed.
TEST_P(ActiveFileErrors, StopsWithOneWrappedMessage)
{
    const ErrorCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    const QString snippet = QString::fromUtf8(c.snippet);
    ASSERT_TRUE(
        writeFile(dir.filePath("zoltGeoEqp.xml"), QByteArray(fileHead) + c.snippet + "\n</controllable>\n"));
    LoadResult result = loadConfig(dir.path());
    // The passive part has to load first, because an active load after a failed passive one is
    // refused with a different message and the comparison below would say nothing about the
    // reader.
    ASSERT_EQ(result.passive, 3);
    EXPECT_EQ(result.active, 0);
    // All four values go into one arg() call, which fills the markers in a single pass. With
    // chained calls, a percent marker inside the path or the message could be taken for a marker
    // of the template.
    const QString expected = QString("Error parsing file %1: Fatal error in line %2 column %3: %4")
                                 .arg(dir.filePath("zoltGeoEqp.xml"), QString::number(snippetLine),
                                      QString::number(columnAfterTag(snippet, c.tagEnd) + c.columnShift),
                                      QString::fromUtf8(c.message));
    // Comparing the whole list also proves that the reader stops at the first error and adds
    // nothing after it.
    EXPECT_EQ(result.activeErrors, QStringList{expected});
}

// The generated test names end in the position of the row in the table, so inserting a row in the
// middle renumbers the tests behind it.
INSTANTIATE_TEST_SUITE_P(Messages, ActiveFileErrors, ::testing::ValuesIn(errorCases));

using ActiveFile = PoolTest;
using ActivePostProcessing = PoolTest;

// A name from the file that looks like QString markers must reach the message unchanged. If, for
// instance, a template "<%1>, expected <%2>" were filled by chained arg() calls, the name %2%1
// would go in first, and the second call would then put STRAIGHT in place of the %1 inside the
// name.
TEST_F(ActiveFile, ValuesThatLookLikePlaceholdersStayAsTheyAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    ASSERT_TRUE(writeFile(dir.filePath("zoltGeoEqp.xml"),
                          QByteArray(fileHead) + "<machine name=\"%2%1\"/>\n</controllable>\n"));
    LoadResult result = loadConfig(dir.path());
    // This has to be an assertion that ends the test, since first() must not be called on an empty
    // list.
    ASSERT_EQ(result.activeErrors.count(), 1);
    EXPECT_TRUE(result.activeErrors.first().endsWith("File is generated for <%2%1>, expected <STRAIGHT>"))
        << result.activeErrors.first().toStdString();
}

// The file ends inside the start tag of a device, so it is the XML syntax that fails and not a
// rule about elements. Only the text up to the word line is compared, which leaves the position
// and the parser's own wording open.
TEST_F(ActiveFile, NotWellFormedFileFailsWithTheReaderMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    ASSERT_TRUE(writeFile(dir.filePath("zoltGeoEqp.xml"), QByteArray(fileHead) + "<eqp name=\"V\"\n"));
    LoadResult result = loadConfig(dir.path());
    EXPECT_EQ(result.active, 0);
    ASSERT_EQ(result.activeErrors.count(), 1);
    EXPECT_TRUE(result.activeErrors.first().startsWith(
        QString("Error parsing file %1: Fatal error in line ").arg(dir.filePath("zoltGeoEqp.xml"))));
}

// A missing active file gives 0 and one message, without the parsing wrapper. The pool still
// counts as loaded afterwards: a second initActive() does not look for the file again and answers
// 3 with no message.
TEST_F(ActiveFile, MissingFileStillCountsAsLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    ASSERT_TRUE(QFile::remove(dir.filePath("zoltGeoEqp.xml")));
    LoadResult result = loadConfig(dir.path());
    EXPECT_EQ(result.passive, 3);
    EXPECT_EQ(result.active, 0);
    EXPECT_EQ(result.activeErrors,
              QStringList{QString("File not found: %1").arg(dir.filePath("zoltGeoEqp.xml"))});
    // A separate list is used so that the check for emptiness concerns the second call alone and
    // not the message of the first load.
    QStringList errors;
    EXPECT_EQ(DataPool::getInstance().initActive(dir.path().toUtf8(), errors), 3);
    EXPECT_TRUE(errors.isEmpty());
}

// Loads a broken copy of the fixture, looks at what remains in the pool, then restores the file
// and loads again. The second load must give the full result with nothing left over from the
// first.
TEST_F(ActiveFile, FailedFileKeepsWhatWasReadUntilResetAndReloadWorks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    // The original content is kept in memory because the same file is overwritten with the broken
    // version and written back further down.
    const QByteArray good = readFile(dir.filePath("zoltGeoEqp.xml"));
    // Break the file after its sectors and widget set: everything before the
    // bad device stays, nothing is post-processed.
    QByteArray bad = good;
    // The closing quote in the search text keeps longer names that begin with VVS2 from matching.
    // If the fixture no longer held this text, nothing would be replaced, the load would succeed
    // and the check for 0 below would fail.
    bad.replace("<eqp name=\"VVS2\"", "<eqp name=\"VVS2\" bogus=\"1\"");
    ASSERT_TRUE(writeFile(dir.filePath("zoltGeoEqp.xml"), bad));
    DataPool &pool = DataPool::getInstance();
    LoadResult result = loadConfig(dir.path());
    EXPECT_EQ(result.active, 0);
    ASSERT_EQ(result.activeErrors.count(), 1);
    EXPECT_TRUE(result.activeErrors.first().endsWith(": Unexpected attribute <bogus>"));
    // Sector G and main part MP3 were read before the bad device and can still be found.
    EXPECT_NE(Sector::find("G"), nullptr);
    EXPECT_NE(MainPart::find("MP3"), nullptr);
    // Order 0 means not yet numbered. The numbers are given in post-processing, which a failed
    // file never reaches; after the good load below the same sector has order 2.
    EXPECT_EQ(Sector::find("A")->getOrder(), 0);
    EXPECT_EQ(pool.findEqpByName("VGA"), nullptr); // no name dictionary without post-processing
    EXPECT_NE(EqpWidgetSet::getWidget("WS", false, false), nullptr);
    // Still actively loaded: both initialisations answer with the line count.
    QStringList errors;
    EXPECT_EQ(pool.initActive(dir.path().toUtf8(), errors), 3);
    EXPECT_EQ(pool.initPassive(false, dir.path().toUtf8(), errors), 3);
    EXPECT_TRUE(errors.isEmpty());

    ASSERT_TRUE(writeFile(dir.filePath("zoltGeoEqp.xml"), good));
    // The pool still counted as loaded a moment ago, when initActive() answered 3. The 1 expected
    // here therefore shows that this load really read the file again after a reset.
    result = loadConfig(dir.path());
    EXPECT_EQ(result.active, 1);
    EXPECT_EQ(sectorOrderTexts(), (QStringList{"A=2", "B=3", "C=4", "D=5", "G=6", "F=7"}));
    // Six sectors are listed with their order above, and the dictionary must hold exactly these,
    // so none survived twice from the broken load.
    EXPECT_EQ(Sector::getDict().count(), 6);
    EXPECT_EQ(MainPart::find("MP1")->getOrder(), 1);
}

// Walks through the answers of both initialisations: -1 for a refused or failed call, 1 for an
// active load that worked, and 3 for a passive load and for an active call repeated on a loaded
// pool. The error list is cleared between the steps because the calls append to it.
TEST_F(ActiveFile, StateTableAroundTheActiveLoad)
{
    DataPool &pool = DataPool::getInstance();
    // An earlier test may have left the shared pool loaded, and then the first call below would
    // not be refused.
    pool.reset(true);
    const QByteArray path = fixtureDir("active-straight").toUtf8();
    QStringList errors;
    // Before any passive load: refused, and the pool stays failed until reset.
    EXPECT_EQ(pool.initActive(path, errors), -1);
    EXPECT_EQ(errors, QStringList{"Beam lines data are not initialized"});
    errors.clear();
    // The passive load is refused too, although its files are in place. The failed state belongs
    // to the pool and not to one kind of load, and the message names the call that failed first.
    EXPECT_EQ(pool.initPassive(false, path, errors), -1);
    EXPECT_EQ(errors, QStringList{"DataPool::initActive() failed before this call()"});
    errors.clear();
    EXPECT_EQ(pool.initActive(path, errors), -1);
    EXPECT_EQ(errors, QStringList{"DataPool::initActive() failed before this call()"});

    // A failed passive load refuses the active one.
    pool.reset(true);
    errors.clear();
    // A directory without any files makes the passive load fail. Its own messages are not compared
    // here, only the refusal that follows from it.
    QTemporaryDir empty;
    EXPECT_EQ(pool.initPassive(false, empty.path().toUtf8(), errors), -1);
    errors.clear();
    EXPECT_EQ(pool.initActive(path, errors), -1);
    EXPECT_EQ(errors, QStringList{"DataPool::initPassive() failed before this call()"});

    pool.reset(true);
    errors.clear();
    // After a reset the same path works in the proper order, passive before active, so neither
    // earlier failure leaves a trace.
    EXPECT_EQ(pool.initPassive(false, path, errors), 3);
    EXPECT_EQ(pool.initActive(path, errors), 1);
    EXPECT_EQ(pool.initActive(path, errors), 3);
}

// A second sector element with a known name but another main part only adds that main part. Its
// other attributes are dropped: the pvssName stays A_DP and not OTHER, the start stays 3 and not
// 7, and eqpName and outer have no effect. Repeating the sector with the same main part is an
// error instead, as the message table shows.
TEST_F(ActiveFile, RepeatedSectorOnlyAddsMembership)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    ASSERT_TRUE(
        writeFile(dir.filePath("zoltGeoEqp.xml"),
                  "<controllable>\n"
                  "<mainPart name=\"MP1\" pvssName=\"MP1_DP\"/>\n"
                  "<mainPart name=\"MP2\" pvssName=\"MP2_DP\"/>\n"
                  "<sector name=\"A.Q\" pvssName=\"A_DP\" mainPart=\"MP1\" domain=\"D1\" start=\"3\"/>\n"
                  "<sector name=\"A.Q\" pvssName=\"OTHER\" mainPart=\"MP2\" domain=\"D2\" start=\"7\" "
                  "eqpName=\"PCO\" outer=\"true\"/>\n"
                  "<eqp name=\"V\" ename=\"V\" nature=\"VG\" mainPart=\"MP1\">"
                  "<source name=\"S1\"/><source name=\"S2\"/></eqp>\n"
                  "</controllable>\n"));
    LoadResult result = loadConfig(dir.path());
    EXPECT_EQ(result.active, 1);
    const Sector *sector = Sector::find("A.Q");
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(sector->getPvssName(), "A_DP");
    EXPECT_EQ(sector->getStart(), 3.0f);
    EXPECT_FALSE(sector->isOuter());
    EXPECT_EQ(sector->getEqp(), nullptr);
    ASSERT_EQ(sector->getMpMaps().count(), 2);
    EXPECT_EQ(sector->getVacType(), ZoltDef::VacWev);
    // MP2 has no sector other than the repeated one, so its mask can only come from the added
    // membership.
    EXPECT_EQ(MainPart::find("MP2")->getVactypeMask(), unsigned(ZoltDef::VacWev));
    EXPECT_EQ(MainPart::find("MP2")->getOrder(), 2);
    // Two sources without index are accepted; both stay unresolved.
    EXPECT_EQ(result.activeErrors, (QStringList{"No equipment in sector <A.Q>", "Unknown source S1 for V",
                                                "Unknown source S2 for V"}));
    // The device gives neither partition nor position, which is accepted, and it then lies on no
    // beam line part. Giving only one of the two stops the reader, as the message table shows.
    ASSERT_NE(eqpByName("V"), nullptr);
    EXPECT_EQ(eqpByName("V")->getBeamLinePart(), nullptr);
}

// At most one of the two sources is active at a time, and it can be chosen by name or by index. An
// unknown name or a positive unknown index is refused and leaves the choice as it was, while a
// negative index or an empty name succeeds and clears it.
TEST_F(ActiveFile, ActiveSourceSelection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
    ASSERT_TRUE(writeFile(dir.filePath("zoltGeoEqp.xml"),
                          "<controllable><mainPart name=\"MP1\" pvssName=\"MP1_DP\"/>"
                          "<eqp name=\"V\" ename=\"EV\" nature=\"VG\" mainPart=\"MP1\">"
                          "<source name=\"S1\" index=\"1\"/><source name=\"S2\" index=\"2\"/></eqp>"
                          "</controllable>\n"));
    loadConfig(dir.path());
    Eqp *eqp = eqpByName("V");
    ASSERT_NE(eqp, nullptr);
    QString error;
    // The explicit QString selects by name; the calls with a plain number select by the index
    // attribute given in the file, so 1 means S1.
    EXPECT_TRUE(eqp->setActiveSource(QString("S2"), error));
    EXPECT_TRUE(eqp->isSourceActive("S2"));
    EXPECT_FALSE(eqp->isSourceActive("S1"));
    EXPECT_TRUE(eqp->setActiveSource(1, error));
    EXPECT_TRUE(eqp->isSourceActive("S1"));
    EXPECT_FALSE(eqp->isSourceActive("S2"));
    EXPECT_FALSE(eqp->setActiveSource(QString("S9"), error));
    EXPECT_EQ(error, "EV (V): unknown source name S9");
    EXPECT_TRUE(eqp->isSourceActive("S1"));
    EXPECT_FALSE(eqp->setActiveSource(7, error));
    EXPECT_EQ(error, "EV (V): unknown source index 7");
    // Unlike 7, the index -5 is no error: it switches the active source off.
    EXPECT_TRUE(eqp->setActiveSource(-5, error));
    EXPECT_FALSE(eqp->isSourceActive("S1"));
    // S1 is made active again so that the empty name in the next step has a choice to clear.
    EXPECT_TRUE(eqp->setActiveSource(1, error));
    EXPECT_TRUE(eqp->setActiveSource(QString(), error));
    EXPECT_FALSE(eqp->isSourceActive("S1"));
    EXPECT_FALSE(eqp->isSourceActive("nothing"));
}

// Four kinds of damaged content must each end in a normal parse failure with a single message,
// while the passive data stay loaded.
TEST_F(ActiveFile, HostileFilesFailCleanly)
{
    QByteArray deep = "<controllable>\n";
    // This leaves 20000 nested elements open, so the input tests the depth the reader can take as
    // well as the missing end tags.
    for (int idx = 0; idx < 20000; idx++) {
        deep += "<version>";
    }
    QByteArray garbage;
    for (int idx = 0; idx < 4096; idx++) {
        // The factor is odd, so every run of 256 steps yields each byte value exactly once and the
        // 4096 bytes hold each value 16 times. The sequence is the same in every run, which keeps
        // a failure repeatable.
        garbage += char((idx * 7919) % 256);
    }
    // Each entity from b to f repeats the one before it 16 times, so a full expansion of f would
    // hold 16 to the fifth power, or 1 048 576, copies of a from a file of a few hundred bytes.
    const QByteArray bomb = "<?xml version=\"1.0\"?>\n"
                            "<!DOCTYPE controllable [\n"
                            "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
                            "]>\n"
                            "<controllable><machine name=\"&f;\"/></controllable>\n";
    // The last entry is an existing file of zero length. It must be reported as a parse error, in
    // contrast to a missing file, which is reported as not found.
    for (const QByteArray &content : {deep, garbage, bomb, QByteArray()}) {
        QTemporaryDir dir;
        ASSERT_TRUE(copyConfig(fixtureDir("active-straight"), dir));
        ASSERT_TRUE(writeFile(dir.filePath("zoltGeoEqp.xml"), content));
        LoadResult result = loadConfig(dir.path());
        EXPECT_EQ(result.passive, 3);
        EXPECT_EQ(result.active, 0);
        ASSERT_EQ(result.activeErrors.count(), 1);
        // Only the common start of the message is checked, because what follows differs with the
        // kind of damage.
        EXPECT_TRUE(result.activeErrors.first().startsWith(
            QString("Error parsing file %1: ").arg(dir.filePath("zoltGeoEqp.xml"))));
    }
}

namespace
{
// One file whose content is accepted by the reader but leaves post-processing something to report.
// The messages are listed in the order in which they are expected.
struct PostCase {
    const char *fixture; // passive files
    const char *body;    // elements after the main part M
    QStringList messages;
};
} // namespace

// Problems found after reading are reported, yet the load still answers 1. This is the difference
// from the errors of the reader, where a single message comes with the answer 0.
TEST_F(ActivePostProcessing, MessagesDoNotFailTheLoad)
{
    const PostCase cases[] = {
        // A device inside sector B sits where the walk expects C: reported with
        // the border the walk last passed.
        {"active-straight",
         "<sector name=\"A\" pvssName=\"A\" mainPart=\"M\" domain=\"D\"/>"
         "<sector name=\"B\" pvssName=\"B\" mainPart=\"M\" domain=\"D\"/>"
         "<sector name=\"C\" pvssName=\"C\" mainPart=\"M\" domain=\"D\"/>"
         "<eqp name=\"V1\" ename=\"EV1\" nature=\"VVS\" partition=\"P1\" position=\"10\" sector1=\"A\" "
         "sector2=\"B\" "
         "mainPart=\"M\"/>"
         "<eqp name=\"V2\" ename=\"EV2\" nature=\"VVS\" partition=\"P1\" position=\"30\" sector1=\"B\" "
         "sector2=\"C\" "
         "mainPart=\"M\"/>"
         "<eqp name=\"G\" ename=\"EG\" nature=\"VG\" partition=\"P1\" position=\"55.5\" sector1=\"B\" "
         "mainPart=\"M\"/>",
         {"Part P1: unexpected sector B of EG @ 55.5 - expected C of V2 @ 30"}},
        // Only red devices cut XTY: a sector named only by another device has no stretch.
        {"../../examples/lines",
         "<sector name=\"S.X\" pvssName=\"X\" mainPart=\"M\" domain=\"D\"/>"
         "<eqp name=\"VG1\" ename=\"EVG1\" nature=\"VG\" partition=\"XTY\" position=\"5\" sector1=\"S.X\" "
         "mainPart=\"M\"/>",
         {"Location for sector S.X is not found (no sector parts)"}},
        // Insulation sectors are not located by stretches; unordered sectors are named.
        {"active-straight",
         "<sector name=\"I.M\" pvssName=\"I\" mainPart=\"M\" domain=\"D\"/>"
         "<sector name=\"J\" pvssName=\"J\" mainPart=\"M\" domain=\"D\"/>",
         {"No equipment in sector <I.M>", "No equipment in sector <J>",
          "Location for sector J is not found (no sector parts)"}},
    };
    for (const PostCase &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(copyConfig(fixtureDir(c.fixture), dir));
        // The machine name must match the passive files of the fixture, or the reader would stop
        // at the machine element. A case with another fixture needs its own name here. The
        // QLatin1String makes this a comparison of texts and not of pointers.
        QByteArray machine = c.fixture == QLatin1String("active-straight") ? "STRAIGHT" : "DPB";
        ASSERT_TRUE(
            writeFile(dir.filePath("zoltGeoEqp.xml"), "<controllable><machine name=\"" + machine +
                                                          "\"/><mainPart name=\"M\" pvssName=\"M\"/>" +
                                                          c.body + "</controllable>\n"));
        LoadResult result = loadConfig(dir.path());
        // The body is printed on failure because all cases share one test and the loop goes on
        // after a failed check.
        EXPECT_EQ(result.active, 1) << c.body;
        EXPECT_EQ(result.activeErrors, c.messages) << c.body;
    }
}

// The two valves divide the ring into S1.R and S2.R, but both sectors belong to main part M. The
// ordering on a circular machine finds no change of main part to start from, so this
// post-processing problem, unlike those above, makes the load answer 0.
TEST_F(ActivePostProcessing, CircularMachineWithoutMainPartChangeCannotBeOrdered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copyConfig(exampleDir("ring"), dir));
    ASSERT_TRUE(
        writeFile(dir.filePath("zoltGeoEqp.xml"),
                  "<controllable><machine name=\"KYR\"/><mainPart name=\"M\" pvssName=\"M\"/>"
                  "<sector name=\"S1.R\" pvssName=\"S1\" mainPart=\"M\" domain=\"D\"/>"
                  "<sector name=\"S2.R\" pvssName=\"S2\" mainPart=\"M\" domain=\"D\"/>"
                  "<eqp name=\"V.100.R\" ename=\"V1\" nature=\"VVS\" partition=\"RING\" position=\"100\" "
                  "sector1=\"S1.R\" sector2=\"S2.R\" mainPart=\"M\"/>"
                  "<eqp name=\"V.600.R\" ename=\"V2\" nature=\"VVS\" partition=\"RING\" position=\"600\" "
                  "sector1=\"S2.R\" sector2=\"S1.R\" mainPart=\"M\"/>"
                  "</controllable>\n"));
    LoadResult result = loadConfig(dir.path());
    EXPECT_EQ(result.active, 0);
    EXPECT_EQ(result.activeErrors, QStringList{"Not found first sector before IP1"});
    // The borders were found before the ordering failed; the pool counts as loaded.
    EXPECT_EQ(Sector::find("S2.R")->getRedStartEqp()->getEname(), "V1");
    // As with a file that failed in the reader, a repeated call does not try the ordering again
    // but answers as for a loaded pool; only a reset allows a new attempt.
    QStringList errors;
    EXPECT_EQ(DataPool::getInstance().initActive(dir.path().toUtf8(), errors), 3);
}
