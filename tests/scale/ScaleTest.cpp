// Synthetic machines load without any message, in both formats, and a reload
// after a reset gives the same model.
#include "GenConfig.h"

#include <BeamLine.h>
#include <BeamLinePart.h>
#include <DataPool.h>
#include <DebugCtl.h>
#include <Eqp.h>
#include <FunctionalType.h>
#include <MainPart.h>
#include <Sector.h>
#include <SectorPart.h>
#include <ZoltUtils.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlAttributes>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// With the data switch on, the load writes a progress message per line and
// step; keep them out of the test log.
class QuietDebug
{
public:
    // The constructor keeps the handler that was installed before and the destructor puts it back.
    // Qt's handler is a plain function pointer without user data, so the saved one has to be
    // static. That allows one instance at a time: a second, nested one would save drop itself as
    // previous, and the next warning would make drop call itself without end.
    QuietDebug() { previous = qInstallMessageHandler(drop); }
    ~QuietDebug() { qInstallMessageHandler(previous); }

private:
    static void drop(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Debug output is swallowed, while warnings and worse still reach the earlier handler. The
        // null test covers a message that arrives after drop is installed but before the
        // constructor has stored the returned handler.
        if (type != QtDebugMsg && previous)
            previous(type, context, text);
    }
    static QtMessageHandler previous;
};
QtMessageHandler QuietDebug::previous = nullptr;

// The return values of the two load steps, with the messages of both in one list. The tests expect
// passive to equal the number of generated lines and active to be 1.
struct LoadResult {
    int passive = 0;
    int active = 0;
    QStringList messages;
};

// The pool is a singleton that may still hold the machine of an earlier call, so it is reset
// before the two steps run. Passive data goes first, then the active file, both from the same
// directory.
LoadResult load(const QString &dir)
{
    DataPool &pool = DataPool::getInstance();
    pool.reset(true);
    LoadResult r;
    r.passive = pool.initPassive(false, dir.toUtf8(), r.messages);
    r.active = pool.initActive(dir.toUtf8(), r.messages);
    return r;
}

// A file that cannot be opened gives an empty array, just as an empty file does. Two unreadable
// files therefore compare equal, which is why the dump test asserts that its first dumps are not
// empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failure is recorded here with the generator's own text, and the returned flag lets the caller
// stop with ASSERT_TRUE. The ASSERT macros cannot be used in this function themselves, since they
// return without a value.
bool generate(GenConfigOptions::Format format, double scale, quint64 seed, const QString &dir,
              GenConfigSummary *summary)
{
    GenConfigOptions o;
    o.format = format;
    o.scale = scale;
    o.seed = seed;
    o.outDir = dir;
    QString error;
    bool ok = GenConfig::generate(o, summary, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

// One message per line, as a std::string, because the stream behind a failed check does not take a
// QStringList.
std::string joined(const QStringList &list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

class ScaleLoad : public ::testing::TestWithParam<GenConfigOptions::Format>
{
protected:
    // This also runs after a failed ASSERT has left the test body early, so neither the data
    // switch nor the loaded machine carries over to the next test.
    void TearDown() override
    {
        DebugCtl::setData(false);
        DataPool::getInstance().reset(true);
    }
};

// The same directory is loaded twice in one process. State that survives the reset at the start of
// the second load would show as a message, a different count or a different dump.
TEST_P(ScaleLoad, LoadsWithoutMessageAndReloadsToTheSameDump)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    GenConfigSummary summary;
    ASSERT_TRUE(generate(GetParam(), 0.05, 7, tmp.path(), &summary));

    QuietDebug quiet;
    // Set before the first load and left on for the second, so that both run under the same debug
    // setting.
    DebugCtl::setData(true);
    LoadResult first = load(tmp.path());
    EXPECT_EQ(first.passive, summary.lines);
    EXPECT_EQ(first.active, 1);
    EXPECT_TRUE(first.messages.isEmpty()) << joined(first.messages);

    const QString passivePath = tmp.filePath(QStringLiteral("debug_info/parsePassive.txt"));
    const QString activePath =
        tmp.filePath(QStringLiteral("debug_info/%1_parseActive.txt").arg(summary.machine));
    // The dumps are taken into memory now because the second load is expected at the same two
    // paths.
    QByteArray passiveDump = readAll(passivePath);
    QByteArray activeDump = readAll(activePath);
    ASSERT_FALSE(passiveDump.isEmpty());
    ASSERT_FALSE(activeDump.isEmpty());
    // Without the removal, a second load that wrote no dump would leave the first one in place,
    // and it would be compared with itself. Once removed, a missing dump reads as empty and fails.
    QFile::remove(passivePath);
    QFile::remove(activePath);

    LoadResult second = load(tmp.path());
    EXPECT_EQ(second.passive, summary.lines);
    EXPECT_EQ(second.active, 1);
    EXPECT_TRUE(second.messages.isEmpty()) << joined(second.messages);
    // Byte comparison, reported as a flag: the dumps are megabytes long.
    EXPECT_TRUE(readAll(passivePath) == passiveDump);
    EXPECT_TRUE(readAll(activePath) == activeDump);

    // The model holds what was generated.
    EXPECT_EQ(Sector::getDict().size(), summary.sectors);
    // The dictionaries are counted after the second load, so they describe the reloaded model and
    // are checked against what the generator reported.
    EXPECT_EQ(MainPart::getDict().size(), summary.mainParts);
    // Each comparison adds 0 or 1. Up to about a tenth of the sectors may lack a positive order:
    // with 40 sectors the limit is 40 * 9 / 10 = 36, so at least 37 must have one. The
    // multiplication has to stay in front, since 9 / 10 alone is 0 in integers.
    int orderedSectors = 0;
    for (Sector *s : Sector::getDict())
        orderedSectors += s->getOrder() > 0;
    EXPECT_GT(orderedSectors, summary.sectors * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Formats, ScaleLoad,
                         ::testing::Values(GenConfigOptions::Ring, GenConfigOptions::Lines),
                         [](const ::testing::TestParamInfo<GenConfigOptions::Format> &info) {
                             // Names the instances Ring and Lines in place of 0 and 1. The test
                             // framework wants such names to be unique and made of letters, digits
                             // and underscores.
                             return std::string(info.param == GenConfigOptions::Ring ? "Ring" : "Lines");
                         });

// These tests look at the model itself and leave the data switch alone, so resetting the pool is
// enough to clean up.
class ScaleModel : public ::testing::Test
{
protected:
    void TearDown() override { DataPool::getInstance().reset(true); }
};

// The ring machine has what the circular-machine format is about: two beams
// with borders on each, crossings, red-out and blue-out stretches, insulation
// sectors, and child lines connected to the ring by either end.
TEST_F(ScaleModel, RingMachineHasTheFeaturesOfItsFormat)
{
    QTemporaryDir tmp;
    GenConfigSummary summary;
    ASSERT_TRUE(generate(GenConfigOptions::Ring, 0.01, 3, tmp.path(), &summary));
    LoadResult r = load(tmp.path());
    // The counts below mean nothing without a loaded model, hence ASSERT here, while leftover
    // messages on the next line are reported and the test goes on.
    ASSERT_EQ(r.active, 1);
    EXPECT_TRUE(r.messages.isEmpty()) << joined(r.messages);
    EXPECT_EQ(summary.files.size(), 5);

    DataPool &pool = DataPool::getInstance();
    EXPECT_TRUE(pool.isKyrFormat());
    // The counters add up flags over the whole machine. The exact numbers depend on the generator,
    // so most checks below ask for at least one sector of a kind and not for a fixed count.
    int red = 0, blue = 0, cross = 0, redOut = 0, insulation = 0, twoMainParts = 0, redFilled = 0;
    for (Sector *s : Sector::getDict()) {
        red += s->isOnRedBeam();
        blue += s->isOnBlueBeam();
        cross += s->isOnCrossBeam();
        redOut += s->isRedOut();
        // Two vacuum types count as insulation, so either of them alone is enough for the check
        // below.
        insulation += s->getVacType() == ZoltDef::VacWev || s->getVacType() == ZoltDef::VacCryo;
        twoMainParts += s->getMpMaps().size() > 1;
        // A red border taken from a neighbour: start and end devices both
        // known although one side is a device of another type.
        redFilled +=
            s->isOnRedBeam() && s->getRedStartEqp() && s->getRedEndEqp() &&
            (s->getRedStartEqp()->getSectorAfter() != s || s->getRedEndEqp()->getSectorBefore() != s);
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    EXPECT_GT(cross, 0);
    EXPECT_GT(redOut, 0);
    // Strictly fewer: if the red-out flag were set on every red-beam sector, the two counts would
    // be equal and this would fail.
    EXPECT_LT(redOut, red);
    EXPECT_GT(insulation, 0);
    EXPECT_GT(twoMainParts, 0);
    // For a sector's own border the start device names it as the sector after, and the end device
    // names it as the sector before. The count takes sectors with both devices known where at
    // least one of them does not point back, which is the mark of a filled border.
    EXPECT_GT(redFilled, 0);

    // The circular line is left out because the question is how other lines join it. A line
    // attached at both ends counts in all three numbers, one attached at its start alone in the
    // first only.
    int starts = 0, ends = 0, both = 0;
    for (BeamLine *line : pool.getLines()) {
        if (line->isCircle())
            continue;
        starts += !line->getStartPart().isEmpty();
        ends += !line->getEndPart().isEmpty();
        both += !line->getStartPart().isEmpty() && !line->getEndPart().isEmpty();
    }
    EXPECT_GT(starts, 0);
    EXPECT_GT(ends, 0);
    EXPECT_GT(both, 0);
    EXPECT_EQ(pool.getBeamRegions().size(), 8); // four crossings and four stretches between
}

// The lines machine: a circular line and a tree of straight lines, with a
// reversed part, a child line given to its parent's sector, a line of
// another data part, the TORVE2 tank merge and a vacuum-type restriction.
TEST_F(ScaleModel, LinesMachineHasTheFeaturesOfItsFormat)
{
    QTemporaryDir tmp;
    GenConfigSummary summary;
    ASSERT_TRUE(generate(GenConfigOptions::Lines, 0.01, 3, tmp.path(), &summary));
    LoadResult r = load(tmp.path());
    ASSERT_EQ(r.active, 1);
    EXPECT_TRUE(r.messages.isEmpty()) << joined(r.messages);
    // One file fewer than the five that the ring format reports.
    EXPECT_EQ(summary.files.size(), 4);

    DataPool &pool = DataPool::getInstance();
    EXPECT_FALSE(pool.isKyrFormat());
    int reversed = 0, otherDataPart = 0, circles = 0;
    for (BeamLine *line : pool.getLines()) {
        circles += line->isCircle();
        otherDataPart += line->getDataPart() == QLatin1String("OTHER");
        // The reverse flag belongs to a part and not to a line, so the parts of each line are
        // counted one by one.
        for (BeamLinePart *part : line->getParts())
            reversed += part->isReverse();
    }
    EXPECT_EQ(circles, 1);
    EXPECT_GT(reversed, 0);
    EXPECT_EQ(otherDataPart, 1);
    Eqp *tank = pool.findEqpByName(QStringLiteral("JW1"));
    // A stop here keeps the next line from reading through a null pointer. That line then checks
    // that the device ended up on the part named TORVE2.
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->getBeamLinePart()->getName(), QLatin1String("TORVE2"));
    EXPECT_NE(pool.findEqpByName(QStringLiteral("JW3")), nullptr);

    // Both flags are held by the sector's parts. The closing part must occur exactly once in the
    // whole model, in step with the single circular line counted above.
    int orphans = 0, circleClose = 0;
    for (Sector *s : Sector::getDict()) {
        for (SectorPart *p : s->getParts()) {
            orphans += p->isOnOrphanLine();
            circleClose += p->isCircleClose();
        }
    }
    EXPECT_GT(orphans, 0);
    EXPECT_EQ(circleClose, 1);
}

// A long part takes the devices of the active file through blocks: the
// result must be exactly that of inserting them one by one into the list.
TEST(BulkInsertion, GivesTheSameItemsOrderAndCoordinatesAsSingleInsertion)
{
    // Builds a line through parsePart, with attributes as an XML reader would hand them over. A
    // start greater than the end, 5000 to 0, makes the part a reversed one. The returned part
    // belongs to the line passed in, so the caller's line has to outlive it. Failures use EXPECT
    // because the lambda returns a value.
    auto makeLine = [](BeamLine &line, bool reverse) {
        QXmlAttributes atts;
        atts.append(QStringLiteral("surveyPart"), QString(), QStringLiteral("surveyPart"),
                    QStringLiteral("P"));
        atts.append(QStringLiteral("start"), QString(), QStringLiteral("start"), reverse ? "5000" : "0");
        atts.append(QStringLiteral("end"), QString(), QStringLiteral("end"), reverse ? "0" : "5000");
        QString error;
        EXPECT_TRUE(line.parsePart(atts, error)) << error.toStdString();
        BeamLinePart *part = line.getParts().first();
        // Element i starts at 1.6 * i + 0.3, so the last one, 2999, starts near 4798.7 and still
        // lies inside the 5000 long part. When i is a multiple of 3 the length is 0, which gives
        // point-like items among the extended ones.
        for (int i = 0; i < 3000; ++i) {
            float at = 1.6f * float(i) + 0.3f;
            part->addSurveyEqp(
                new Eqp(QString(), at, i % 3 ? 1.0f : 0.0f, at * 0.5f, float(i % 7), at * 0.5f + 1, 0));
        }
        // Both parts are sorted before a device is added, so single and bulk insertion start from
        // the same ordered list.
        part->sortEqpList();
        return part;
    };
    for (bool reverse : {false, true}) {
        BeamLine plain, bulk;
        BeamLinePart *a = makeLine(plain, reverse);
        BeamLinePart *b = makeLine(bulk, reverse);
        // Just one of the two parts is put into bulk mode; the other is the reference. The mode
        // has to be closed by endBulkInsert before the complete lists are compared.
        b->beginBulkInsert();
        quint32 state = 12345;
        for (int i = 0; i < 2500; ++i) {
            // A fixed start value and arithmetic that wraps at 32 bits give the same sequence in
            // each run. The upper 24 bits are used: they fit a float exactly, and the low bits of
            // such a generator repeat quickly. Divided by 2^24 they give 0 up to just under 1,
            // hence positions from -100 to just under 5100. Half way, for example, is 0.5 * 5200 -
            // 100 = 2500.
            state = state * 1664525u + 1013904223u;
            // Devices in random order, some at equal positions and outside the part.
            float at = float(state >> 8) / float(1 << 24) * 5200.0f - 100.0f;
            // Every tenth device gets the start of survey element i through the same float
            // expression as in makeLine, so the two are equal to the bit. The largest such i is
            // 2490, below the 3000 elements, so the matching element exists.
            if (i % 10 == 0)
                at = 1.6f * float(i) + 0.3f;
            // Names repeat after 1500, so devices 1500 to 2499 carry the names of devices 0 to 999
            // at other random positions. Device 1500 is E0 again, for instance.
            Eqp device(ZoltDef::EqpActive, QStringLiteral("E%1").arg(i % 1500), at, ZoltDef::VacBeam);
            device.setName(QStringLiteral("D%1").arg(i % 1500));
            // The return value is compared as well, so the two ways must also agree on what they
            // report for positions outside the part.
            EXPECT_EQ(a->addActiveEqp(device), b->addActiveEqp(device));
            // Happens at i = 0, 500, 1000, 1500 and 2000. The counts are asserted first because
            // the middle index below is computed from them.
            if (i % 500 == 0) {
                // The accessors work in the middle of a bulk insertion.
                ASSERT_EQ(a->getEqpCount(), b->getEqpCount());
                EXPECT_EQ(a->getLastEqp()->getName(), b->getLastEqp()->getName());
                EXPECT_EQ(a->getEqpAt(a->getEqpCount() / 2)->getStart(),
                          b->getEqpAt(b->getEqpCount() / 2)->getStart());
            }
        }
        b->endBulkInsert();
        // The loop below indexes both lists with the size of the first, so unequal sizes must stop
        // the test here.
        ASSERT_EQ(a->getEqpList().size(), b->getEqpList().size());
        // With 3000 survey items and 2500 devices there can be at most 5500. More than 5000 proves
        // that over 2000 devices went in; otherwise two parts that both turned devices away would
        // agree as well.
        EXPECT_GT(a->getEqpList().size(), 5000);
        // Differences are counted and reported once, since one shifted item would otherwise
        // produce thousands of failures. The last two conditions check that each item points to
        // its own part and not to the other one.
        int differences = 0;
        for (int i = 0; i < a->getEqpList().size(); ++i) {
            const Eqp *x = a->getEqpList().at(i), *y = b->getEqpList().at(i);
            differences += x->getName() != y->getName() || x->getStart() != y->getStart() ||
                           x->getStartX() != y->getStartX() || x->getStartY() != y->getStartY() ||
                           x->getBeamLinePart() != a || y->getBeamLinePart() != b;
        }
        EXPECT_EQ(differences, 0) << (reverse ? "reversed part" : "forward part");
    }
}

// Survey items are sorted through compact keys: the order must be that of a
// stable sort with the items' own comparison, equal items included.
TEST(LoadFastPaths, SurveySortGivesTheOrderOfTheItemComparison)
{
    for (bool reverse : {false, true}) {
        BeamLine line;
        QXmlAttributes atts;
        atts.append(QStringLiteral("surveyPart"), QString(), QStringLiteral("surveyPart"),
                    QStringLiteral("P"));
        atts.append(QStringLiteral("start"), QString(), QStringLiteral("start"), reverse ? "900" : "0");
        atts.append(QStringLiteral("end"), QString(), QStringLiteral("end"), reverse ? "0" : "900");
        QString error;
        ASSERT_TRUE(line.parsePart(atts, error)) << error.toStdString();
        BeamLinePart *part = line.getParts().first();
        quint32 state = 7;
        // 800 positions and 3 lengths make 2400 combinations for 20000 items, so on average more
        // than eight items share one. Position and length come from different bits of the state,
        // and the name i tells equal items apart.
        for (int i = 0; i < 20000; ++i) {
            state = state * 1664525u + 1013904223u;
            // Few distinct positions and lengths: many equal items, told apart by ename.
            float at = float((state >> 10) % 800) * 0.5f;
            float length = float((state >> 20) % 3);
            part->addSurveyEqp(new Eqp(QString::number(i), at, length, 0, 0, 0, 0));
        }
        // A copy of the list in insertion order, taken before the part sorts its own. Sorting the
        // copy detaches it from Qt's shared data and leaves the part's list alone.
        QList<Eqp *> expected = part->getEqpList();
        std::stable_sort(expected.begin(), expected.end(),
                         [reverse](const Eqp *a, const Eqp *b) { return a->compare(b, reverse) < 0; });
        // The lists hold pointers, so the comparison below is one of identity: two items that
        // compare as equal but changed places still make it fail.
        part->sortEqpList();
        EXPECT_TRUE(part->getEqpList() == expected) << (reverse ? "reversed part" : "forward part");
    }
}

// Numbers of the configuration files are read through a short path for plain
// decimals: it must give exactly what Qt's conversion gives, and leave every
// other form to it.
TEST(LoadFastPaths, PlainDecimalsReadExactlyAsQtReadsThem)
{
    // Hand-picked forms around the edges of a plain decimal: signs, spaces, a missing digit on
    // either side of the point, 15 and 16 digits, exponents and plain garbage. 3.5e38 is above the
    // largest float, about 3.4e38, and has to be refused.
    QStringList texts = {"0",
                         "-0",
                         "0.5",
                         "-12.000",
                         "123456789012345",
                         "99999999999999.9",
                         "26659.123",
                         "0.1",
                         "0.7",
                         "1e3",
                         "+5",
                         " 5",
                         "5 ",
                         "00.5",
                         "1.",
                         ".5",
                         "-.5",
                         "1,5",
                         "0x10",
                         "1234567890123456",
                         "0.0000000000000001",
                         "3.5e38",
                         "-",
                         "",
                         "inf",
                         "nan",
                         "1..2"};
    quint32 state = 99;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        QString t = (state & 1) ? QStringLiteral("-") : QString();
        // Up to eight digits, so many of the numbers are above 2^24 = 16777216, where a float can
        // no longer hold every integer and correct rounding matters.
        t += QString::number(state % 100000000u);
        if (state & 2) {
            t += QLatin1Char('.');
            // Adding 1000 keeps leading zeros, and mid then drops the leading 1 and up to three
            // digits more. 1042 gives 042, 42, 2 or nothing, depending on the top two bits; the
            // last case leaves a text that ends in the point.
            t += QString::number(state % 1000u + 1000u).mid(1 + int(state >> 30));
        }
        texts << t;
    }
    int mismatches = 0;
    for (const QString &t : texts) {
        bool ok = false;
        const float expected = t.toFloat(&ok);
        // Qt reads inf and nan as numbers, but the configuration must not accept them, so the
        // expected answer for anything not finite is a refusal.
        const bool valid = ok && std::isfinite(expected);
        float got = -1;
        QString error;
        const bool parsed = ZoltUtils::parseFloatValue(QStringLiteral("a"), t, got, error);
        // The bytes are compared and not the values, because -0 and 0 are equal as floats and the
        // list contains -0.
        if (parsed != valid || (valid && std::memcmp(&got, &expected, sizeof got) != 0)) {
            ADD_FAILURE() << t.toStdString();
            // Stops at the sixth mismatch, so a broken conversion does not flood the log with
            // 200000 failures.
            if (++mismatches > 5)
                break;
        }
        // A refused text must still overwrite the -1 put into got above: it becomes 0, and the
        // message carries the attribute name that was passed in.
        if (!parsed) {
            EXPECT_EQ(got, 0.0f);
            EXPECT_EQ(error, QLatin1String("Error parsing value for <a>"));
        }
    }
}

// Functional types are found through the literal head of each wildcard; the
// answer must stay that of the wildcard's regular expression.
TEST(LoadFastPaths, WildcardShortcutsAgreeWithTheRegularExpression)
{
    // The type list is static and shared by the process. It is emptied first so that the loop sees
    // just these masks, and again at the end so that they do not stay for later tests.
    FunctionalType::clear();
    const QStringList masks = {"MB*", "MQ[0-9]*", "M?W*", "*X", "MBW*", "", "*", "A[b"};
    for (const QString &mask : masks)
        FunctionalType::addType(FunctionalType::ColdDipole, mask);
    // Names that meet, miss or just touch the masks, also in the other letter case. Line breaks
    // and a lone surrogate are there because a plain comparison of the head and a regular
    // expression can treat them differently.
    const QStringList names = {"MB",
                               "MB1",
                               "MBW.12",
                               "MQ7",
                               "MQW",
                               "MAWx",
                               "X",
                               "ZX",
                               "",
                               "A[b",
                               "Ab",
                               "mb1",
                               "MB\nA",
                               "MB\rA",
                               "MB\u2028A",
                               "MBa\tb",
                               QString("MB") + QChar(0xD800),
                               "MB\xe9t\xe9",
                               "BM"};
    // The regular expression of each mask is itself the reference, so the test needs no table of
    // answers and a new mask or name can simply be added to the lists.
    for (const PassiveEqpTypeWc *wc : FunctionalType::getWcList()) {
        for (const QString &name : names)
            EXPECT_EQ(wc->matches(name), wc->getWildcard().match(name).hasMatch())
                << wc->getWildcard().pattern().toStdString() << " on " << name.toStdString();
    }
    FunctionalType::clear();
}

TEST(GenConfigOutput, SameArgumentsGiveTheSameFilesAndAnotherSeedOthers)
{
    QTemporaryDir a, b, c;
    GenConfigSummary sa, sb, sc;
    ASSERT_TRUE(generate(GenConfigOptions::Lines, 0.02, 11, a.path(), &sa));
    ASSERT_TRUE(generate(GenConfigOptions::Lines, 0.02, 11, b.path(), &sb));
    ASSERT_TRUE(generate(GenConfigOptions::Lines, 0.02, 12, c.path(), &sc));
    // The file lists are walked in parallel below, so they must be of equal length.
    ASSERT_EQ(sa.files.size(), sb.files.size());
    for (int i = 0; i < sa.files.size(); ++i) {
        QString name = QFileInfo(sa.files.at(i)).fileName();
        EXPECT_TRUE(readAll(sa.files.at(i)) == readAll(sb.files.at(i))) << name.toStdString();
    }
    EXPECT_FALSE(readAll(a.filePath(QStringLiteral("zoltGeoSurvey.xml"))) ==
                 readAll(c.filePath(QStringLiteral("zoltGeoSurvey.xml"))));
}

// Pinned files of two small machines in which a device is pushed across the
// ring's origin (each format keeps its own rule for that): a change of the
// generator that alters what existing arguments give shows here. Update the
// digests only when the machines are meant to change.
TEST(GenConfigOutput, KnownArgumentsKeepGivingTheSameFiles)
{
    const struct {
        GenConfigOptions::Format format;
        quint64 seed;
        const char *sha256;
    } cases[] = {
        {GenConfigOptions::Ring, 2, "cc1cfe544680dde72a0383316ba8274f8ca082d8b3e7e57b46251847d8c49c31"},
        {GenConfigOptions::Lines, 9, "ff4d59c714e454e389a79288e7112bfb8eab14db7a1fe97e449f78db2bf8923e"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        GenConfigSummary summary;
        ASSERT_TRUE(generate(c.format, 0.01, c.seed, dir.path(), &summary));
        // The contents run into one digest in the order of summary.files, without names or
        // separators. A different order of that list therefore changes the digest just as
        // different content does.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &file : summary.files)
            hash.addData(readAll(file));
        EXPECT_EQ(hash.result().toHex().toStdString(), c.sha256) << "seed " << c.seed;
    }
}

TEST(GenConfigOutput, AFileThatCannotBeWrittenFailsWithItsName)
{
    QTemporaryDir tmp;
    // A directory under the file's name makes opening it for writing fail for any user, which
    // removed write permission would not do for an administrator.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("zoltGeoSurvey.xml")));
    GenConfigOptions o;
    o.scale = 0.01;
    o.outDir = tmp.path();
    QString error;
    EXPECT_FALSE(GenConfig::generate(o, nullptr, &error));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("cannot write %1").arg(tmp.filePath(QStringLiteral("zoltGeoSurvey.xml")))))
        << error.toStdString();
}

// A history: exactly the changes asked for, of the machine's valves and
// gauges, times never going back, the same for the same seed.
TEST(GenConfigOutput, HistoryHasTheChangesAskedForOfValvesAndGauges)
{
    QTemporaryDir a, b;
    GenConfigOptions o;
    o.format = GenConfigOptions::Lines;
    o.scale = 0.05;
    o.seed = 3;
    o.history = 5000;
    o.outDir = a.path();
    GenConfigSummary summary;
    // Called directly, since the helper above has no argument for the history length.
    ASSERT_TRUE(GenConfig::generate(o, &summary, nullptr));
    EXPECT_EQ(summary.historyChanges, 5000);
    o.outDir = b.path();
    ASSERT_TRUE(GenConfig::generate(o, nullptr, nullptr));
    const QByteArray history = readAll(a.filePath(QStringLiteral("history.csv")));
    EXPECT_TRUE(history == readAll(b.filePath(QStringLiteral("history.csv"))));
    const QByteArray eqp = readAll(a.filePath(QStringLiteral("zoltGeoEqp.xml")));
    int changes = 0, spikes = 0, shared = 0;
    QString last;
    for (const QByteArray &line : history.split('\n')) {
        // Skips the empty piece after the final line end, comment lines and the column header, so
        // what is left is one change per line.
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("dp,"))
            continue;
        const QList<QByteArray> f = line.split(',');
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        ++changes;
        // The name is searched together with its quotes, so that a name which is merely the
        // beginning of a longer one does not pass.
        EXPECT_TRUE(eqp.contains("\"" + f[0] + "\"")) << line.toStdString();
        EXPECT_TRUE((f[0].startsWith("VVS") && f[1] == ".RR1") || (f[0].startsWith("VG") && f[1] == ".PR"))
            << line.toStdString();
        const QString time = QString::fromLatin1(f[2]);
        // Times are compared as text, which follows real time only while the generator writes them
        // with a fixed width and the largest unit first. The empty start value of last is not
        // greater than any text, so the first line passes.
        EXPECT_GE(time, last) << line.toStdString();
        shared += time == last;
        last = time;
        // A pressure above 1e-7 counts as a spike; the history must contain at least one, and at
        // least one change at the same time as the one before it.
        spikes += f[1] == ".PR" && f[3].toDouble() > 1e-7;
    }
    EXPECT_EQ(changes, 5000);
    EXPECT_GT(shared, 0);
    EXPECT_GT(spikes, 0);
}

TEST(GenConfigOutput, CountsGrowWithTheScale)
{
    QTemporaryDir a, b;
    GenConfigSummary small, large;
    ASSERT_TRUE(generate(GenConfigOptions::Ring, 0.1, 1, a.path(), &small));
    ASSERT_TRUE(generate(GenConfigOptions::Ring, 0.3, 1, b.path(), &large));
    // Scale 0.1 should give about 4000 survey elements and 0.3 three times as many, 12000. The
    // margins are a tenth for survey elements and a fifth for devices, since the generator draws
    // them at random.
    EXPECT_NEAR(small.surveyElements, 4000, 400);
    EXPECT_NEAR(small.devices, 600, 120);
    EXPECT_NEAR(large.surveyElements, 12000, 1200);
    EXPECT_NEAR(large.devices, 1800, 360);
    EXPECT_NEAR(large.sectors, 120, 30);
    EXPECT_EQ(large.mainParts, 9);
}

TEST(GenConfigArgs, BadArgumentsAreRefusedWithAClearMessage)
{
    // Each row is refused for one reason, and the message quotes the offending value. The rows
    // with missing options also fix the order in which those are listed. nan needs its own row
    // because comparisons with it are false, so a plain range check can let it through.
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{}, "missing --format, --scale, --seed, --out"},
        {{"--format", "ring", "--scale", "1", "--seed", "1"}, "missing --out"},
        {{"--format", "circle", "--scale", "1", "--seed", "1", "--out", "d"},
         "unknown format 'circle' (ring or lines)"},
        {{"--format", "ring", "--scale", "0", "--seed", "1", "--out", "d"}, "invalid scale '0'"},
        {{"--format", "ring", "--scale", "-1", "--seed", "1", "--out", "d"}, "invalid scale '-1'"},
        {{"--format", "ring", "--scale", "big", "--seed", "1", "--out", "d"}, "invalid scale 'big'"},
        {{"--format", "ring", "--scale", "nan", "--seed", "1", "--out", "d"}, "invalid scale 'nan'"},
        {{"--format", "ring", "--scale", "51", "--seed", "1", "--out", "d"}, "invalid scale '51'"},
        {{"--format", "ring", "--scale", "1", "--seed", "-3", "--out", "d"}, "invalid seed '-3'"},
        {{"--format", "ring", "--scale", "1", "--seed", "x", "--out", "d"}, "invalid seed 'x'"},
        {{"--format", "ring", "--scale", "1", "--seed", "1", "--out"}, "--out needs a value"},
        {{"--format", "ring", "--scale", "1", "--seed", "1", "--out", ""}, "--out needs a directory"},
        {{"--format", "ring", "--size", "1"}, "unknown argument '--size'"},
        {{"--format", "ring", "--scale", "1", "--seed", "1", "--out", "d", "--history", "-1"},
         "invalid history '-1'"},
        {{"--format", "ring", "--scale", "1", "--seed", "1", "--out", "d", "--history", "50000001"},
         "invalid history '50000001'"},
    };
    for (const auto &c : cases) {
        GenConfigOptions o;
        bool help = true;
        QString error;
        EXPECT_FALSE(GenConfig::parseArgs(c.args, &o, &help, &error)) << joined(c.args);
        // Just the beginning is compared, so the parser may add further text after the message.
        EXPECT_TRUE(error.startsWith(QLatin1String(c.message))) << error.toStdString();
    }

    GenConfigOptions o;
    bool help = false;
    QString error;
    // Covers both spellings, with an equals sign and with the value as the next argument.
    ASSERT_TRUE(GenConfig::parseArgs({"--format=lines", "--scale", "2.5", "--seed", "42", "--out", "x/y"}, &o,
                                     &help, &error));
    EXPECT_FALSE(help);
    EXPECT_EQ(o.format, GenConfigOptions::Lines);
    EXPECT_EQ(o.scale, 2.5);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.outDir, QLatin1String("x/y"));
}

TEST(GenConfigArgs, AnOutputPathThatIsAFileFails)
{
    QTemporaryDir tmp;
    // Opened and closed at once so that an empty file exists on disk. A path that uses it as a
    // parent directory can then not be created.
    QFile blocker(tmp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    GenConfigOptions o;
    o.scale = 0.01;
    o.outDir = tmp.filePath(QStringLiteral("file/sub"));
    QString error;
    EXPECT_FALSE(GenConfig::generate(o, nullptr, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("cannot create directory"))) << error.toStdString();
}

// The tools as a user runs them: generate, then load with zolt.
TEST(ScaleTools, GeneratedMachineLoadsWithTheZoltTool)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("machine"));
    QProcess gen;
    gen.start(QStringLiteral(ZOLT_BIN_DIR "/zolt-genconfig"),
              {"--format", "ring", "--scale", "0.05", "--seed", "5", "--out", dir});
    // The wait also returns false when the program cannot be started, so a missing tool stops the
    // test here and not at a confusing exit code.
    ASSERT_TRUE(gen.waitForFinished(60000));
    EXPECT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/zoltGeoEqp.xml")));

    QProcess zolt;
    // Qt warns on standard error when it has no runtime directory.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
    zolt.setProcessEnvironment(env);
    zolt.start(QStringLiteral(ZOLT_BIN_DIR "/zolt"), {"load", dir});
    ASSERT_TRUE(zolt.waitForFinished(120000));
    QString out = QString::fromUtf8(zolt.readAllStandardOutput());
    QString err = QString::fromUtf8(zolt.readAllStandardError());
    EXPECT_EQ(zolt.exitCode(), 0) << out.toStdString() << err.toStdString();
    // The line ends on both sides make sure that a whole line of the output is matched and not a
    // part of a longer one.
    EXPECT_TRUE(out.contains(QLatin1String("\nactive: loaded\n"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QLatin1String("message:"))) << out.toStdString();
    // Standard error carries only what the platform's error handler would get.
    EXPECT_FALSE(err.contains(QLatin1String("\"prio\""))) << err.toStdString();

    // With one of four required options given, the tool must end with status 2 and name the other
    // three.
    QProcess bad;
    bad.start(QStringLiteral(ZOLT_BIN_DIR "/zolt-genconfig"), {"--format", "ring"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().startsWith("zolt-genconfig: missing --scale, --seed, --out"));

    QProcess version;
    version.start(QStringLiteral(ZOLT_BIN_DIR "/zolt-genconfig"), {"--version"});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(version.readAllStandardOutput()), QStringLiteral("zolt-genconfig 1.0.0\n"));
}

} // namespace
