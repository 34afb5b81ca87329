// The indexed placement scans give the same panel as the plain backward scans
// of the placement rules, on the examples and on a generated machine.
#include "SynopticTestUtil.h"

#include "GenConfig.h"

#include <BeamLine.h>
#include <DataPool.h>
#include <MainPart.h>
#include <Sector.h>
#include <SynLine_p.h>
#include <Synoptic.h>

#include <QTemporaryDir>

namespace
{

QByteArray buildPanel(Synoptic *syn, bool reference)
{
    SynLine::setReferenceScan(reference);
    QSet<QString> types{"VGP", "VGR", "VVS", "VG", "VV", "VPI", "VGM", "VVF"};
    QSet<QString> all;
    QStringList errors;
    // Every nature met is drawn.
    syn->build(types, all, errors);
    types.unite(all);
    errors.clear();
    const QString file = syn->build(types, all, errors);
    SynLine::setReferenceScan(false);
    EXPECT_FALSE(file.isEmpty()) << errors.join("; ").toStdString();
    return readFile(syn->getOutPanelPath() + "/" + file);
}

// Compares the panels of every main part and of the whole sector range that
// have something to draw; the number of panels compared.
int compareAreas(const QString &panels)
{
    const int id = Synoptic::create(panels, 1, "DejaVu Sans", 10, 50);
    Synoptic *syn = Synoptic::find(id);
    int compared = 0;
    for (MainPart *mp : MainPart::getOrderedList()) {
        syn->setAreaMainPart(mp);
        QStringList errors;
        if (!syn->buildLines(errors))
            continue; // nothing to draw
        const QByteArray plain = buildPanel(syn, true);
        EXPECT_EQ(buildPanel(syn, false), plain) << mp->getName().toStdString();
        ++compared;
    }
    const QList<Sector *> &sectors = Sector::getOrderedList();
    if (!sectors.isEmpty()) {
        syn->setAreaSectors(sectors.first(), sectors.last());
        QStringList errors;
        if (syn->buildLines(errors)) {
            const QByteArray plain = buildPanel(syn, true);
            EXPECT_EQ(buildPanel(syn, false), plain) << "all sectors";
            ++compared;
        }
    }
    Synoptic::release(id);
    return compared;
}

// The pool is reset after each test, also when an assertion ended it early.
class ScanTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SynLine::setReferenceScan(false);
        DataPool::getInstance().reset(true);
    }
};

TEST_F(ScanTest, ExamplesAndFixtures)
{
    QTemporaryDir tmp;
    for (const QString &dir : {exampleDir("lines"), exampleDir("ring"), synFixture("layout")}) {
        ASSERT_EQ(loadConfig(dir), QStringList());
        // A configuration where nothing builds would compare nothing.
        EXPECT_GT(compareAreas(tmp.filePath("panels")), 0) << dir.toStdString();
    }
}

TEST_F(ScanTest, GeneratedLinesMachine)
{
    QTemporaryDir tmp;
    GenConfigOptions o;
    o.format = GenConfigOptions::Lines;
    o.scale = 0.15;
    o.seed = 3;
    o.outDir = tmp.filePath("machine");
    GenConfigSummary summary;
    QString error;
    ASSERT_TRUE(GenConfig::generate(o, &summary, &error)) << error.toStdString();
    int passive = 0, active = 0;
    loadConfig(o.outDir, &passive, &active);
    ASSERT_GT(passive, 0);
    ASSERT_EQ(active, 1);
    EXPECT_GT(compareAreas(tmp.filePath("panels")), 0);
}

} // namespace
