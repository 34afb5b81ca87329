// Synoptic instances: ids, file names, resets, and the reset of
// every instance when the data pool is reset.
#include "SynopticTestUtil.h"

#include <DataPool.h>
#include <MainPart.h>
#include <Sector.h>
#include <SynEqpItem_p.h>
#include <SynLine_p.h>
#include <Synoptic.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{

// Exercises the life cycle of synoptic instances: creation, choice of an area, build, reset and
// release, checked through the getters and through the panel files left on disk. Each test starts
// with the "layout" configuration loaded into the process-wide data pool and obtains instances
// through a helper that remembers their ids for the teardown. Sectors and main parts are looked up
// only after a load, because loading resets the pool and clears the area of existing instances.
// Builds write below a temporary directory, so the list of files there shows which panels were
// kept or deleted.
class InstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_EQ(loadConfig(synFixture("layout")), QStringList());
        // Only the path is set here. The directory must not exist yet, since one test checks that
        // creating an instance leaves it absent.
        panels = tmp.filePath("panels");
    }
    void TearDown() override
    {
        // Instances outlive the fixture object, so they are released here, before the pool they
        // draw from is reset. An id that a test has already released is harmless: release just
        // returns false for it.
        for (int id : created)
            Synoptic::release(id);
        DataPool::getInstance().reset(true);
    }
    // The default 7 reappears as the first number in the panel file names, such as
    // AutoSyn_7_<id>_1.xml. The returned pointer is valid until the id is released.
    Synoptic *create(int ui = 7)
    {
        const int id = Synoptic::create(panels, ui, "DejaVu Sans", 10, 50);
        created.append(id);
        return Synoptic::find(id);
    }
    // Returns the name of the written panel file, or an empty string when the build fails. Without
    // an errors list the messages are dropped, so tests that expect a failure pass their own.
    QString build(Synoptic *syn, QStringList *errors = nullptr)
    {
        QSet<QString> all;
        QStringList local;
        return syn->build({"VG", "VV"}, all, errors ? *errors : local);
    }
    QStringList panelFiles() const
    {
        // Hidden files are listed too, so a leftover of that kind would also break the exact
        // comparisons. A directory that does not exist gives an empty list.
        return QDir(panels).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir tmp;
    QString panels;
    // Holds ids and not pointers, so the teardown never touches an instance that a test has
    // already released.
    QList<int> created;
};

TEST_F(InstanceTest, IdsCountUpAndAreNeverReused)
{
    Synoptic *a = create();
    Synoptic *b = create();
    ASSERT_TRUE(a && b);
    const int idA = a->getId();
    const int idB = b->getId();
    // Only differences are compared, because earlier tests in the same process may have used up
    // ids. If a gets 4, b gets 5, and after 4 is released c must get 6.
    EXPECT_EQ(idB, idA + 1);
    EXPECT_TRUE(Synoptic::release(idA));
    EXPECT_EQ(Synoptic::find(idA), nullptr);
    EXPECT_FALSE(Synoptic::release(idA));
    Synoptic *c = create();
    EXPECT_EQ(c->getId(), idB + 1);
    EXPECT_EQ(Synoptic::find(idB), b);
}

TEST_F(InstanceTest, InitialValues)
{
    Synoptic *syn = create(3);
    EXPECT_EQ(syn->getPanelUiNumber(), 3);
    EXPECT_EQ(syn->getOutPanelPath(), panels);
    EXPECT_EQ(syn->getFont().family(), "DejaVu Sans");
    EXPECT_EQ(syn->getFont().pointSize(), 10);
    EXPECT_EQ(syn->getFont().weight(), QFont::Normal);
    EXPECT_FALSE(syn->getFont().italic());
    EXPECT_EQ(syn->getBuildCounter(), 0);
    EXPECT_TRUE(syn->getPanelFileName().isEmpty());
    EXPECT_FALSE(syn->isAreaSet());
    EXPECT_EQ(syn->getMarginLeft(), 5);
    EXPECT_EQ(syn->getMarginTop(), 5);
    EXPECT_EQ(syn->getMarginLineText(), 5);
    EXPECT_EQ(syn->getInterLineSpace(), 10);
    EXPECT_EQ(syn->getPipeLineWidth(), 3);
    EXPECT_EQ(syn->getMinPassiveWidth(), 5);
    EXPECT_EQ(syn->getPassiveElementHeight(), 9);
    EXPECT_EQ(syn->getMinSpacing(), 3);
    EXPECT_EQ(syn->getCommonActiveOffset(), 9);
    EXPECT_FALSE(syn->isAlternativeWidget());
    // The directory is not looked at before a build.
    EXPECT_FALSE(QDir(panels).exists());
}

TEST_F(InstanceTest, AreaNeedsAMainPartOrBothSectors)
{
    Synoptic *syn = create();
    Sector *s = Sector::find("S");
    syn->setAreaSectors(s, nullptr);
    EXPECT_FALSE(syn->isAreaSet());
    // The same sector may serve as first and last, giving a range of one sector.
    syn->setAreaSectors(s, s);
    EXPECT_TRUE(syn->isAreaSet());
    // The two kinds of area exclude each other: choosing a main part clears both sectors.
    syn->setAreaMainPart(MainPart::find("MP"));
    EXPECT_TRUE(syn->isAreaSet());
    EXPECT_EQ(syn->getFirstSector(), nullptr);
    EXPECT_EQ(syn->getLastSector(), nullptr);
}

TEST_F(InstanceTest, TwoBuildsWriteCounterOneThenTwoAndKeepOneFile)
{
    Synoptic *syn = create(7);
    syn->setAreaMainPart(MainPart::find("MP"));
    const QString first = build(syn);
    EXPECT_EQ(first, QString("AutoSyn_7_%1_1.xml").arg(syn->getId()));
    EXPECT_EQ(panelFiles(), QStringList{first});
    const QString second = build(syn);
    EXPECT_EQ(second, QString("AutoSyn_7_%1_2.xml").arg(syn->getId()));
    EXPECT_EQ(panelFiles(), QStringList{second});
    EXPECT_EQ(syn->getPanelFileName(), second);
    // Release deletes the instance's panel file as well. syn dangles from here on, so only the
    // directory is checked afterwards.
    EXPECT_TRUE(Synoptic::release(syn->getId()));
    EXPECT_TRUE(panelFiles().isEmpty());
}

TEST_F(InstanceTest, AreaChangeDeletesFileAndLinesKeepsGeometry)
{
    Synoptic *syn = create();
    // All nine values differ from the initial ones, so a reset that fell back to the defaults
    // would show up below.
    syn->setCommonGeomParams(11, 12, 13, 14, 2);
    syn->setElementGeomParams(6, 7, 4, 8);
    syn->setAreaMainPart(MainPart::find("MP"));
    ASSERT_FALSE(build(syn).isEmpty());
    EXPECT_FALSE(syn->getLines().isEmpty());
    syn->setAreaSectors(Sector::find("S"), Sector::find("S"));
    EXPECT_TRUE(panelFiles().isEmpty());
    EXPECT_TRUE(syn->getLines().isEmpty());
    EXPECT_TRUE(syn->getPanelFileName().isEmpty());
    EXPECT_EQ(syn->getMainPart(), nullptr);
    // The counter survives the area change, so the next file gets a name different from the
    // deleted one.
    EXPECT_EQ(syn->getBuildCounter(), 1);
    EXPECT_EQ(syn->getMarginLeft(), 11);
    EXPECT_EQ(syn->getMarginTop(), 12);
    EXPECT_EQ(syn->getMarginLineText(), 13);
    EXPECT_EQ(syn->getInterLineSpace(), 14);
    EXPECT_EQ(syn->getPipeLineWidth(), 2);
    EXPECT_EQ(syn->getMinPassiveWidth(), 6);
    EXPECT_EQ(syn->getPassiveElementHeight(), 7);
    EXPECT_EQ(syn->getMinSpacing(), 4);
    EXPECT_EQ(syn->getCommonActiveOffset(), 8);
    // The next file continues the count.
    EXPECT_EQ(build(syn), QString("AutoSyn_7_%1_2.xml").arg(syn->getId()));
}

TEST_F(InstanceTest, ResetOfAnInstanceWithoutFileTouchesNoFile)
{
    Synoptic *syn = create();
    ASSERT_TRUE(QDir().mkpath(panels));
    // What its first file would be called, written by someone else.
    const QString other = panels + QString("/AutoSyn_7_%1_1.xml").arg(syn->getId());
    ASSERT_TRUE(writeFile(other, "not ours"));
    syn->setAreaMainPart(MainPart::find("MP"));
    // No build has run, so the instance owns no file. A reset that derived a name from the counter
    // instead of using the empty stored name could delete this one.
    syn->reset();
    EXPECT_EQ(readFile(other), QByteArray("not ours"));
}

TEST_F(InstanceTest, NoEquipmentKeepsThePreviousLines)
{
    // The ring of the circular-machine format has no sector parts: its main
    // parts have nothing to draw, its transfer lines do.
    ASSERT_EQ(loadConfig(exampleDir("ring")), QStringList());
    Synoptic *syn = create();
    syn->setAreaMainPart(MainPart::find("TL2"));
    ASSERT_FALSE(build(syn).isEmpty());
    const QList<SynLine *> lines = syn->getLines();
    ASSERT_EQ(lines.size(), 1);
    // buildLines alone, as a rebuild over an area without equipment would.
    Synoptic *other = create();
    other->setAreaMainPart(MainPart::find("IR1"));
    QStringList errors;
    EXPECT_TRUE(build(other, &errors).isEmpty());
    EXPECT_EQ(errors, QStringList{"Failed to build synoptic for main part <IR1>: no equipment?"});
    EXPECT_TRUE(other->getLines().isEmpty());
    // A failed build does not advance the counter.
    EXPECT_EQ(other->getBuildCounter(), 0);
    // The lists hold pointers, so equality means that the very same line objects are still there,
    // untouched by the other instance's failure.
    EXPECT_EQ(syn->getLines(), lines);
    // Without its transfer lines no sector range of the ring has equipment.
    ASSERT_EQ(loadConfig(ringWithoutLines(tmp.filePath("ring"))), QStringList());
    errors.clear();
    other->setAreaSectors(Sector::find("S.A12.R"), Sector::find("S.A23.B"));
    EXPECT_TRUE(build(other, &errors).isEmpty());
    EXPECT_EQ(errors,
              QStringList{"Failed to build synoptic for sector range <S.A12.R> - <S.A23.B>: no equipment?"});
}

// The pool's reset (the CTRL function or the library's own API)
// resets every instance first, as an area change does.
TEST_F(InstanceTest, PoolResetResetsEveryInstanceFirst)
{
    Synoptic *a = create(1);
    Synoptic *b = create(2);
    a->setAreaMainPart(MainPart::find("MP"));
    b->setAreaSectors(Sector::find("S"), Sector::find("S"));
    a->setCommonGeomParams(8, 9, 5, 10, 3);
    ASSERT_FALSE(build(a).isEmpty());
    ASSERT_FALSE(build(b).isEmpty());
    ASSERT_EQ(panelFiles().size(), 2);
    // The rectangle is meant to cover the whole panel, so items are on view before the reset;
    // otherwise the empty change list expected afterwards would prove little.
    const QList<SynViewChange> shown = a->setViewArea(QRect(0, 0, 10000, 10000));
    ASSERT_FALSE(shown.isEmpty());

    DataPool::getInstance().reset(true);
    // The pool reset empties the instances but does not release them, so both pointers stay
    // usable.
    for (Synoptic *syn : {a, b}) {
        EXPECT_TRUE(syn->getLines().isEmpty());
        EXPECT_FALSE(syn->isAreaSet());
        EXPECT_TRUE(syn->getPanelFileName().isEmpty());
        EXPECT_EQ(syn->getBuildCounter(), 1);
        // Nothing left to show or to hide: no item points into the old model.
        EXPECT_TRUE(syn->setViewArea(QRect(0, 0, 10, 10)).isEmpty());
    }
    EXPECT_TRUE(panelFiles().isEmpty());
    EXPECT_EQ(a->getMarginLeft(), 8);
    EXPECT_EQ(a->getFont().family(), "DejaVu Sans");
    QStringList errors;
    QSet<QString> all;
    EXPECT_TRUE(a->build({"VG"}, all, errors).isEmpty());
    EXPECT_EQ(errors, QStringList{"Area is not set (main part OR two sectors)"});

    // After a reload an instance takes a new area and builds again.
    ASSERT_EQ(loadConfig(synFixture("layout")), QStringList());
    a->setAreaMainPart(MainPart::find("MP"));
    // The number is 2 although build was called twice before: the call without an area failed and
    // was not counted.
    EXPECT_EQ(build(a), QString("AutoSyn_1_%1_2.xml").arg(a->getId()));
    EXPECT_EQ(panelFiles(), QStringList{a->getPanelFileName()});

    // A load resets the pool too.
    ASSERT_EQ(loadConfig(synFixture("layout")), QStringList());
    EXPECT_TRUE(a->getLines().isEmpty());
    EXPECT_TRUE(panelFiles().isEmpty());
}

TEST_F(InstanceTest, GeometryParametersTakeEffectAtTheNextBuild)
{
    Synoptic *syn = create();
    syn->setAreaMainPart(MainPart::find("MP"));
    ASSERT_FALSE(build(syn).isEmpty());
    const int width = syn->getTotalWidth();
    const int height = syn->getTotalHeight();
    // Only the first two values differ from the initial 5, 5, 5, 10, 3, so the change in size
    // comes from the margins alone. Each counts on both sides: 2 * (20 - 5) = 30 wider and 2 * (30
    // - 5) = 50 higher.
    syn->setCommonGeomParams(20, 30, 5, 10, 3);
    EXPECT_EQ(syn->getTotalWidth(), width);
    ASSERT_FALSE(build(syn).isEmpty());
    EXPECT_EQ(syn->getTotalWidth(), width + 2 * (20 - 5));
    EXPECT_EQ(syn->getTotalHeight(), height + 2 * (30 - 5));
}

} // namespace
