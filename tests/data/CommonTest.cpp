// Shared vocabulary: vacuum types, functional types, number parsing,
// interpolation, debug switches and regions.
#include "DebugCtl.h"
#include "Eqp.h"
#include "FunctionalType.h"
#include "KyrRegion.h"
#include "VacType.h"
#include "ZoltUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

using namespace ZoltDef;

// Names without a usable type letter fall back to VacBeam in these rows, not to VacNone. A
// trailing number does not hide the letter: "A.B" and "A.B.12" both give VacBlueBeam. In
// "VVGS.4R1.X.3" the X near the end decides, not the R in the middle part.
TEST(VacTypeTest, DecodeFromName)
{
    const struct {
        const char *name;
        VacuumType type;
    } cases[] = {
        {"", VacBeam},
        {"A", VacBeam},
        {"X.R", VacRedBeam},
        {"VX.Q.7", VacWev},
        {"AB7", VacBeam},
        {"A.r", VacBeam},
        {".5", VacBeam},
        {"A.B", VacBlueBeam},
        {"A.B.12", VacBlueBeam},
        {"ABC.12", VacBeamC},
        {"ABCD", VacBeam},
        {"AB.C1", VacBeam},
        {"V.M", VacCryo},
        {"V.D", VacTypeD},
        {"V.X", VacCrossBeam},
        {"V.Z", VacBeam},
        {"VVGS.4R1.X.3", VacCrossBeam},
        {"12", VacBeam},
        {"A.7", VacBeam},
    };
    // The name is streamed into the message because all rows share one check, so a failure must
    // say which row it was.
    for (const auto &c : cases)
        EXPECT_EQ(VacType::decodeFromName(c.name), c.type) << c.name;
}

// This decoder is stricter than decodeFromName: it has no default. "X" and "C" are refused here,
// although a name such as "V.X" or "ABC.12" gives VacCrossBeam or VacBeamC.
TEST(VacTypeTest, DecodeTypeAcceptsFiveLettersOnly)
{
    const struct {
        const char *text;
        VacuumType type;
    } good[] = {{"R", VacRedBeam}, {"B", VacBlueBeam}, {"M", VacCryo}, {"D", VacTypeD}, {"Q", VacWev}};
    for (const auto &c : good) {
        // A fresh string for each row, so the emptiness check speaks about this call alone.
        QString error;
        EXPECT_EQ(VacType::decodeType(c.text, error), c.type) << c.text;
        EXPECT_TRUE(error.isEmpty());
    }
    for (const char *text : {"X", "C", "", "r", "RB", "%1"}) {
        QString error;
        EXPECT_EQ(VacType::decodeType(text, error), VacNone) << text;
        // The expected text is joined with plus signs and not with arg(), so the row "%1" stays
        // literal and gives "Unknown vacType <%1>".
        EXPECT_EQ(error, QString("Unknown vacType <") + text + ">");
    }
}

TEST(VacTypeTest, IsSingleBeam)
{
    // Of the values 0 to 3, 1 alone counts as a single beam. The value 3 also has its lowest bit
    // set, so testing that bit would not be enough.
    EXPECT_TRUE(VacType::isSingleBeam(1));
    EXPECT_FALSE(VacType::isSingleBeam(0));
    EXPECT_FALSE(VacType::isSingleBeam(2));
    EXPECT_FALSE(VacType::isSingleBeam(3));
}

TEST(FunctionalTypeTest, FirstMatchingWildcardWinsOnWholeName)
{
    // The type list is static and shared by the whole process. Clearing it before and after keeps
    // masks from leaking between tests, where an earlier mask could win a match.
    FunctionalType::clear();
    // The order of the next two calls matters: "MBX.4L1" fits both "MBX*" and "MB*". With "MB*"
    // added first it would come out as ColdDipole.
    FunctionalType::addType(FunctionalType::WarmDipole, "MBX*");
    FunctionalType::addType(FunctionalType::ColdDipole, "MB*");
    // The question mark takes exactly one character and the brackets one out of the set: in
    // "MQX.A1" they take X and A. "MQX.C1" fails because C is not in the set.
    FunctionalType::addType(FunctionalType::ColdQuadrupole, "MQ?.[AB]1");
    FunctionalType::addType(FunctionalType::WarmQuadrupole, "Q*/*");
    EXPECT_EQ(FunctionalType::findPassiveType("MBX.4L1"), FunctionalType::WarmDipole);
    EXPECT_EQ(FunctionalType::findPassiveType("MB.A8"), FunctionalType::ColdDipole);
    EXPECT_EQ(FunctionalType::findPassiveType("MQX.A1"), FunctionalType::ColdQuadrupole);
    EXPECT_EQ(FunctionalType::findPassiveType("MQX.C1"), FunctionalType::NoFuncType);
    // Whole name, case-sensitive; the star also crosses a slash; dots are literal.
    EXPECT_EQ(FunctionalType::findPassiveType("XMB"), FunctionalType::NoFuncType);
    EXPECT_EQ(FunctionalType::findPassiveType("mb.a8"), FunctionalType::NoFuncType);
    EXPECT_EQ(FunctionalType::findPassiveType("MQX.A1x"), FunctionalType::NoFuncType);
    EXPECT_EQ(FunctionalType::findPassiveType("MQXxA1"), FunctionalType::NoFuncType);
    EXPECT_EQ(FunctionalType::findPassiveType("Q1/2/3"), FunctionalType::WarmQuadrupole);
    // The lookups above, matched or not, leave the list as it was: four masks added, four still
    // there.
    EXPECT_EQ(FunctionalType::getWcList().count(), 4);
    FunctionalType::clear();
    EXPECT_EQ(FunctionalType::findPassiveType("MB.A8"), FunctionalType::NoFuncType);
    EXPECT_TRUE(FunctionalType::getWcList().isEmpty());
}

TEST(FunctionalTypeTest, BracketSetsAndRegexCharactersInMasks)
{
    FunctionalType::clear();
    // "[!Q]" takes one character other than Q, while the parentheses and the plus stand for
    // themselves. "MB(+)1" fits with B for the set and "1" for the star; "MB(++)" fails because a
    // second plus stands where ")" must come.
    FunctionalType::addType(FunctionalType::ColdDipole, "M[!Q](+)*");
    FunctionalType::addType(FunctionalType::WarmDipole, "[a-c]x");
    // A bracket that is not closed opens no set. It is matched as an ordinary character, so the
    // mask "Z[" finds the name "Z[".
    FunctionalType::addType(FunctionalType::WarmQuadrupole, "Z[");
    EXPECT_EQ(FunctionalType::findPassiveType("MB(+)1"), FunctionalType::ColdDipole);
    EXPECT_EQ(FunctionalType::findPassiveType("MQ(+)1"), FunctionalType::NoFuncType);
    EXPECT_EQ(FunctionalType::findPassiveType("MB(++)"), FunctionalType::NoFuncType);
    EXPECT_EQ(FunctionalType::findPassiveType("bx"), FunctionalType::WarmDipole);
    EXPECT_EQ(FunctionalType::findPassiveType("dx"), FunctionalType::NoFuncType);
    EXPECT_EQ(FunctionalType::findPassiveType("Z["), FunctionalType::WarmQuadrupole);
    FunctionalType::clear();
}

// Spaces around the number are accepted, but the rest must be a number in full, with a decimal
// point and not a comma. The value must also be finite as a float: 1e40 would fit a double but
// exceeds the float limit of about 3.4e38.
TEST(ZoltUtilsTest, ParseFloatValue)
{
    const struct {
        const char *text;
        bool ok;
        float value;
    } cases[] = {{"1.5", true, 1.5f}, {" -2e3 ", true, -2000.0f}, {"+.25", true, 0.25f},
                 {"1,5", false, 0},   {"abc", false, 0},          {"", false, 0},
                 {"1e40", false, 0},  {"nan", false, 0},          {"inf", false, 0},
                 {"12x", false, 0}};
    for (const auto &c : cases) {
        // Starting from 99 shows that a failed parse also writes the result: it must come back as
        // 0, not keep its old value.
        float result = 99;
        QString error;
        EXPECT_EQ(ZoltUtils::parseFloatValue("start", c.text, result, error), c.ok) << c.text;
        EXPECT_EQ(result, c.value) << c.text;
        EXPECT_EQ(error, c.ok ? QString() : QString("Error parsing value for <start>")) << c.text;
    }
    // The attribute name is inserted as it is.
    float result;
    QString error;
    ZoltUtils::parseFloatValue("a%1b", "x", result, error);
    EXPECT_EQ(error, "Error parsing value for <a%1b>");
}

TEST(ZoltUtilsTest, InterpolateCoordXY)
{
    // The arguments after the name are position, length, start point and end point. With length 0
    // the start point alone matters here.
    const Eqp a("A", 10, 0, 100, 200, 0, 0);
    const Eqp b("B", 20, 0, 200, 400, 0, 0);
    float x, y;
    // Position 15 lies halfway between 10 and 20, so X is 100 + 0.5 * 100 = 150 and Y is 200 + 0.5
    // * 200 = 300. At 30 the factor is 2, which gives 300 and 600.
    ZoltUtils::interpolateCoordXY(15, &a, &b, x, y);
    EXPECT_FLOAT_EQ(x, 150);
    EXPECT_FLOAT_EQ(y, 300);
    ZoltUtils::interpolateCoordXY(30, &a, &b, x, y); // extrapolated on the same line
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 600);
    // Equal positions: X of the first, Y of the second.
    const Eqp c("C", 10, 0, 7, 8, 0, 0);
    // The two positions are 0 apart, so no ratio can be formed; the call must still give finite
    // coordinates.
    ZoltUtils::interpolateCoordXY(12, &a, &c, x, y);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 8);
}

// All values go in during one pass. With chained arg() calls, "<%1> <%2>" filled with "%2" and
// then "%1" would first become "<%2> <%2>" and end as "<%1> <%1>".
TEST(ZoltUtilsTest, FormatArgsFillsManyPlaceholdersOnce)
{
    QStringList values;
    for (int i = 1; i <= 12; i++)
        values << QString("v%1").arg(i);
    // Twelve values make sure that "%10" is read as number ten and not as "%1" followed by a zero.
    EXPECT_EQ(ZoltUtils::formatArgs("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12", values),
              "v1 v2 v3 v4 v5 v6 v7 v8 v9 v10 v11 v12");
    // The numbers give an order, not an index into the list. Sorted they are 1, 2, 10, 12 and take
    // v1 to v4, so "%12" becomes v4. The eight values left over are ignored.
    EXPECT_EQ(ZoltUtils::formatArgs("%12 %1 %10 %2", values), "v4 v1 v3 v2");
    // A value holding a placeholder stays as it is.
    EXPECT_EQ(ZoltUtils::formatArgs("<%1> <%2>", {"%2", "%1"}), "<%2> <%1>");
    // Lowest number first, like QString::arg: %7 takes the sixth value.
    EXPECT_EQ(ZoltUtils::formatArgs("%1%2%3%4%5%7", {"a", "b", "c", "d", "e", "f"}), "abcdef");
    // A percent sign without a digit after it is ordinary text and uses up no value.
    EXPECT_EQ(ZoltUtils::formatArgs("100% of %1", {"x"}), "100% of x");
}

TEST(DebugCtlTest, SetModeByCaseSensitiveName)
{
    const struct {
        const char *name;
        bool (*get)();
    } modes[] = {{"data", DebugCtl::isData},
                 {"mainView", DebugCtl::isMainView},
                 {"axis", DebugCtl::isAxis},
                 {"history", DebugCtl::isHistory},
                 {"synoptic", DebugCtl::isSynoptic},
                 {"profile", DebugCtl::isProfile},
                 {"sms", DebugCtl::isSms}};
    // Each switch goes on and off again, because the flags are static and would otherwise stay on
    // for later tests.
    for (const auto &m : modes) {
        EXPECT_TRUE(DebugCtl::setMode(m.name, true));
        EXPECT_TRUE(m.get()) << m.name;
        EXPECT_TRUE(DebugCtl::setMode(m.name, false));
        EXPECT_FALSE(m.get()) << m.name;
    }
    // An unknown name is reported with false and changes no flag. The loop left "data" off, so
    // finding it on afterwards would mean that "Data" had matched.
    EXPECT_FALSE(DebugCtl::setMode("Data", true));
    EXPECT_FALSE(DebugCtl::isData());
}

TEST(DebugCtlTest, OpenForWriting)
{
    QFile file;
    // Without a data path there is no place for dumps, so the open is refused and the file stays
    // closed.
    DebugCtl::setDataPath(QString());
    EXPECT_FALSE(DebugCtl::openForWriting("x.txt", file));
    EXPECT_FALSE(file.isOpen());

    QTemporaryDir tmp;
    // Neither "deeper" nor "config" exists yet. The missing directories, with debug_info below
    // them, must be created before the file can open.
    DebugCtl::setDataPath(tmp.path() + "/deeper/config");
    ASSERT_TRUE(DebugCtl::openForWriting("x.txt", file));
    file.write("old content");
    // The same QFile is used again below, and Qt refuses to open a file that is already open.
    file.close();
    ASSERT_TRUE(DebugCtl::openForWriting("x.txt", file)); // truncates
    // The new text is shorter on purpose: without truncation the file would read "new content".
    file.write("new");
    file.close();
    QFile check(tmp.path() + "/deeper/config/debug_info/x.txt");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("new"));

    // A file where the directory should be: no dump, no crash.
    QFile blocker(tmp.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DebugCtl::setDataPath(tmp.path() + "/blocked");
    QFile other;
    EXPECT_FALSE(DebugCtl::openForWriting("x.txt", other));
    // The path is static and points into a temporary directory that goes away with this test, so
    // it must not be left set.
    DebugCtl::setDataPath(QString());
}

TEST(KyrRegionTest, DecodeTypeAndInside)
{
    QString error;
    EXPECT_EQ(KyrRegion::decodeType("BLUE_OUT", error), KyrRegion::RegionBlueOut);
    EXPECT_EQ(KyrRegion::decodeType("RED_OUT", error), KyrRegion::RegionRedOut);
    EXPECT_EQ(KyrRegion::decodeType("CROSS", error), KyrRegion::RegionCross);
    EXPECT_TRUE(error.isEmpty());
    // Region names are case-sensitive. A failure returns RegionNone and fills the error string,
    // which the three good calls before it left empty.
    EXPECT_EQ(KyrRegion::decodeType("cross", error), KyrRegion::RegionNone);
    EXPECT_EQ(error, "Unknown region type <cross>");

    // A start above the end means that the region runs through zero: inside is from 305 upwards or
    // up to 95, both ends included. So 350 and 10 are inside and 200 is outside.
    const KyrRegion across(305, 95, KyrRegion::RegionCross);
    EXPECT_TRUE(across.isCoordInside(350));
    EXPECT_TRUE(across.isCoordInside(10));
    EXPECT_TRUE(across.isCoordInside(305));
    EXPECT_TRUE(across.isCoordInside(95));
    EXPECT_FALSE(across.isCoordInside(200));
    const KyrRegion plain(100, 200, KyrRegion::RegionRedOut);
    EXPECT_TRUE(plain.isCoordInside(100));
    EXPECT_TRUE(plain.isCoordInside(200));
    EXPECT_FALSE(plain.isCoordInside(200.5f));
    // Equal ends mean a single point, not a full turn of the ring.
    const KyrRegion point(42, 42, KyrRegion::RegionBlueOut);
    EXPECT_TRUE(point.isCoordInside(42));
    EXPECT_FALSE(point.isCoordInside(41));
    EXPECT_FALSE(point.isCoordInside(43));
}

TEST(KyrRegionTest, Dump)
{
    QString text;
    QTextStream out(&text);
    // The index is padded to ten columns, so one-digit and two-digit indexes line up.
    KyrRegion(975, 25.5f, KyrRegion::RegionCross).dump(out, 3);
    KyrRegion(0, 0, KyrRegion::RegionNone).dump(out, 12);
    // The stream may still hold text in its buffer, so it is flushed before the string is
    // compared.
    out.flush();
    EXPECT_EQ(text, "         3: start 975 end 25.5 type CROSS\n"
                    "        12: start 0 end 0 type NONE\n");
}
