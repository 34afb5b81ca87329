// Golden files (tests/synoptic/golden, see README.md there): panel files of
// the examples and the layout dumps, compared byte for byte; never written by
// the tests. Text widths come from DejaVu Sans (fonts-dejavu-core).
#include "SynopticTestUtil.h"

#include <DataPool.h>
#include <DebugCtl.h>
#include <Eqp.h>
#include <MainPart.h>
#include <Sector.h>
#include <Synoptic.h>

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace
{

struct GoldenCase {
    const char *name;    // golden file prefix
    const char *example; // examples/<example>
    const char *mainPart;
    const char *firstSector;
    const char *lastSector;
    QStringList types;
    QStringList activeSources; // "device=source": interlocks drawn at their source
    QStringList dumps;         // debug files compared too
};

QString golden(const QString &file)
{
    return QString(ZOLT_SYNOPTIC_DIR "/golden/%1").arg(file);
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase>
{
protected:
    void TearDown() override
    {
        DebugCtl::setSynoptic(false);
        DataPool::getInstance().reset(true);
    }
};

TEST_P(GoldenTest, PanelAndDumps)
{
    // The pinned font must be the one found, or every width differs.
    ASSERT_EQ(QFontInfo(QFont("DejaVu Sans", 10, QFont::Normal)).family(), "DejaVu Sans")
        << "install fonts-dejavu-core (scripts/setup)";
    const GoldenCase &c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString config = tmp.filePath("config");
    ASSERT_TRUE(copyDir(exampleDir(c.example), config));
    ASSERT_EQ(loadConfig(config), QStringList());
    for (const QString &pair : c.activeSources) {
        QString message;
        Eqp *eqp = eqpByName(pair.section('=', 0, 0));
        ASSERT_TRUE(eqp) << pair.toStdString();
        ASSERT_TRUE(eqp->setActiveSource(pair.section('=', 1), message)) << message.toStdString();
    }
    const int id = Synoptic::create(tmp.filePath("panels"), 1, "DejaVu Sans", 10, 50);
    Synoptic *syn = Synoptic::find(id);
    if (c.mainPart)
        syn->setAreaMainPart(MainPart::find(c.mainPart));
    else
        syn->setAreaSectors(Sector::find(c.firstSector), Sector::find(c.lastSector));
    const QSet<QString> types(c.types.begin(), c.types.end());
    QSet<QString> all;
    QStringList errors;
    const QString file = syn->build(types, all, errors);
    ASSERT_FALSE(file.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(
        matchesGolden(readFile(tmp.filePath("panels/" + file)), golden(QString("%1.xml").arg(c.name))));

    if (!c.dumps.isEmpty()) {
        DebugCtl::setSynoptic(true);
        ASSERT_FALSE(syn->build(types, all, errors).isEmpty());
        DebugCtl::setSynoptic(false);
        for (const QString &dump : c.dumps) {
            EXPECT_TRUE(matchesGolden(readFile(config + "/debug_info/" + dump),
                                      golden(QString("%1_%2").arg(c.name, dump))));
        }
    }
    Synoptic::release(id);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, GoldenTest,
    ::testing::Values(
        // Junctions above (XTYU, reversed) and below (XTYL, stretched between
        // its two junctions), a pair of gauges, two valves stacked at the gauge
        // that interlocks them, a border between two sector devices.
        GoldenCase{"lines_XTY",
                   "lines",
                   "XTY",
                   nullptr,
                   nullptr,
                   {"VGP", "VGR", "VVS"},
                   {"VVS.XTYL.3=VGP.XTY.3", "VVS.XTYU.5=VGP.XTY.3"},
                   {"SynInit.txt", "SynConnect.txt", "Syn_XTYL_AfterExtent.txt"}},
        // A sector range across the junctions of the isotope line: the loop
        // line joins it from below (its start lies outside the range), the
        // return line from above. The lines of later sectors without any
        // junction (TORVE, AUXR) get rows of their own below.
        GoldenCase{
            "lines_S.XTYL-S.XTY.2", "lines", nullptr, "S.XTYL", "S.XTY.2", {"VGP", "VGR", "VVS"}, {}, {}},
        // The transfer line of the circular machine, ending on the ring (not drawn).
        GoldenCase{"ring_TL2", "ring", "TL2", nullptr, nullptr, {"VGP", "VVS"}, {}, {"SynConnect.txt"}}),
    [](const ::testing::TestParamInfo<GoldenCase> &info) {
        QString name = info.param.name;
        name.replace('.', '_').replace('-', '_');
        return name.toStdString();
    });

// The tool run of the README's synoptic example: ids, file names and messages,
// and no panel file left after the release.
TEST(GoldenRun, LinesSynopticScript)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QFile::link(ZOLT_EXAMPLES_DIR, tmp.filePath("examples")));
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.start(QString(ZOLT_BIN_DIR) + "/zolt", {"run", ZOLT_SYNOPTIC_DIR "/scripts/lines-synoptic.ctl"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    QByteArray errors;
    for (const QByteArray &line : p.readAllStandardError().split('\n')) {
        if (line.startsWith('{'))
            errors += line + '\n';
    }
    EXPECT_TRUE(matchesGolden(out, golden("lines-synoptic.out")));
    EXPECT_TRUE(matchesGolden(errors, golden("lines-synoptic.err")));
    EXPECT_TRUE(QDir(tmp.filePath("panels")).exists());
    EXPECT_TRUE(QDir(tmp.filePath("panels")).entryList(QDir::Files).isEmpty());
}

} // namespace
