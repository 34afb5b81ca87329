// Layout of the lines and their items, checked against
// the rules on small fixtures whose geometry has no text in it.
#include "SynopticTestUtil.h"

#include <DataPool.h>
#include <Eqp.h>
#include <EqpWidget.h>
#include <MainPart.h>
#include <Sector.h>
#include <SynEqpItem_p.h>
#include <SynLine_p.h>
#include <SynXmlPainter_p.h>
#include <Synoptic.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>

namespace
{

class LayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    void TearDown() override
    {
        if (syn)
            Synoptic::release(syn->getId());
        SynLine::setReferenceScan(false);
        DataPool::getInstance().reset(true);
    }
    // Loads the directory and builds the main part; the build must succeed.
    void buildMainPart(const QString &dir, const char *mainPart, const QSet<QString> &types,
                       bool alternative = false)
    {
        ASSERT_EQ(loadConfig(dir), QStringList());
        syn = Synoptic::find(Synoptic::create(tmp.filePath("panels"), 1, "DejaVu Sans", 10, 50));
        syn->setAreaMainPart(MainPart::find(mainPart));
        syn->setAlternativeWidget(alternative);
        rebuild(types);
    }
    // Loads the directory and builds the sector range; the build must succeed.
    void buildSectors(const QString &dir, const char *first, const char *last, const QSet<QString> &types)
    {
        ASSERT_EQ(loadConfig(dir), QStringList());
        if (!syn)
            syn = Synoptic::find(Synoptic::create(tmp.filePath("panels"), 1, "DejaVu Sans", 10, 50));
        syn->setAreaSectors(Sector::find(first), Sector::find(last));
        rebuild(types);
    }
    void rebuild(const QSet<QString> &types)
    {
        natures.clear();
        QStringList errors;
        file = syn->build(types, natures, errors);
        ASSERT_FALSE(file.isEmpty()) << errors.join("; ").toStdString();
    }
    SynLine *line(const char *name)
    {
        SynLine *l = synLine(syn, name);
        EXPECT_TRUE(l) << name;
        return l;
    }
    // Left edge of the marker that `parent` holds for the child line.
    int markerX(SynLine *parent, const char *child, ZoltDef::EqpType type)
    {
        const int index = parent->findChildMarker(child, type);
        EXPECT_GE(index, 0) << child;
        return parent->markerX(index);
    }

    QTemporaryDir tmp;
    Synoptic *syn = nullptr;
    QString file;
    QSet<QString> natures;
};

const QSet<QString> allTypes{"VG", "VV"};

TEST_F(LayoutTest, ChildLeavingUpwardsStartsTenPixelsRightOfTheJunction)
{
    buildMainPart(synFixture("layout"), "MP", allTypes);
    SynLine *m = line("M");
    SynLine *u = line("U");
    ASSERT_TRUE(m && u);
    EXPECT_FALSE(u->isReverse());
    ASSERT_TRUE(u->getStartConnEqp());
    EXPECT_EQ(u->getEndConnEqp(), nullptr);
    const int x = markerX(m, "U", ZoltDef::EqpOtherLineStart);
    EXPECT_EQ(u->getStartConnX(), x);
    EXPECT_EQ(u->getStartConnY(), m->getY());
    EXPECT_EQ(u->getStartX(), x + 10);
    // Above the parent, interLineSpace between the parent's top and its bottom.
    EXPECT_EQ(u->getY() + u->getDescent() + syn->getInterLineSpace(), m->getY() - m->getAscent());
    EXPECT_TRUE(u->getStartTag().isEmpty());
}

TEST_F(LayoutTest, ChildEnteringFromItsStartIsReversedAndEndsTenPixelsLeftOfTheJunction)
{
    buildMainPart(synFixture("layout"), "MP", allTypes);
    SynLine *m = line("M");
    SynLine *r = line("R");
    ASSERT_TRUE(m && r);
    EXPECT_TRUE(r->isReverse());
    EXPECT_EQ(r->getStartConnEqp(), nullptr);
    ASSERT_TRUE(r->getEndConnEqp());
    EXPECT_EQ(r->getEndConnEqp()->getType(), ZoltDef::EqpLineStart);
    const int x = markerX(m, "R", ZoltDef::EqpOtherLineStart);
    EXPECT_EQ(r->getEndConnX(), x);
    EXPECT_EQ(r->getEndX(), x - 10);
    EXPECT_EQ(r->getY() + r->getDescent() + syn->getInterLineSpace(), m->getY() - m->getAscent());
}

TEST_F(LayoutTest, ChildEndingOnTheRightSideLiesBelow)
{
    buildMainPart(synFixture("layout"), "MP", allTypes);
    SynLine *m = line("M");
    SynLine *d = line("D");
    ASSERT_TRUE(m && d);
    EXPECT_FALSE(d->isReverse());
    ASSERT_TRUE(d->getEndConnEqp());
    const int x = markerX(m, "D", ZoltDef::EqpOtherLineEnd);
    EXPECT_EQ(d->getEndConnX(), x);
    EXPECT_EQ(d->getEndX(), x - 10);
    EXPECT_EQ(d->getY() - d->getAscent() - syn->getInterLineSpace(), m->getY() + m->getDescent());
}

// B leaves M at 60 and joins it again at 80; drawn, it is longer than the gap:
// the items of M after the end junction move right by the excess, and the
// passive element before the junction, holding a device between them, widens.
TEST_F(LayoutTest, LineTooLongForItsGapPushesTheParentsItems)
{
    buildMainPart(synFixture("layout"), "MP", allTypes);
    SynLine *m = line("M");
    SynLine *b = line("B");
    ASSERT_TRUE(m && b);
    const int start = markerX(m, "B", ZoltDef::EqpOtherLineStart);
    EXPECT_EQ(b->getStartX(), start + 10);
    EXPECT_EQ(b->getEndConnX(), b->getEndX() + 10);
    const int endIndex = m->findChildMarker("B", ZoltDef::EqpOtherLineEnd);
    // The marker stays; the junction point moved with the items after it.
    EXPECT_GT(b->getEndConnX(), m->markerX(endIndex));
    const SynEqpItem *tank = synItem(m, "M.TANK");
    const SynEqpItem *vg76 = synItem(m, "M.VG76");
    const SynEqpItem *vg84 = synItem(m, "M.VG84");
    ASSERT_TRUE(tank && vg76 && vg84);
    // The device after the junction was pushed right by the excess.
    EXPECT_GT(vg84->getRect().left() - vg76->getRect().right(), b->getEndConnX() - m->markerX(endIndex));
    // The widened element still reaches the device behind the junction.
    EXPECT_EQ(tank->getRect().right(), vg84->anchor() + 1);
    EXPECT_LT(tank->getRect().left(), m->markerX(endIndex));
    EXPECT_TRUE(tank->isLinkedToActive());
    EXPECT_EQ(b->getY() - b->getAscent() - syn->getInterLineSpace(), m->getY() + m->getDescent());
}

// The same line short enough for its gap is stretched to the junction.
TEST_F(LayoutTest, ShortLineIsStretchedBetweenItsJunctions)
{
    const QString dir = tmp.filePath("short");
    ASSERT_TRUE(copyDir(synFixture("layout"), dir));
    QByteArray survey = readFile(dir + "/zoltGeoSurvey.xml");
    survey.replace("start=\"20\" end=\"50\"", "start=\"20\" end=\"21\"");
    survey.replace("start=\"5\" end=\"15\"", "start=\"5\" end=\"6\"");
    ASSERT_TRUE(writeFile(dir + "/zoltGeoSurvey.xml", survey));
    // And it joins M again after the valve: a wide gap.
    QByteArray config = readFile(dir + "/zoltGeoConfig.xml");
    config.replace("position=\"80\" type=\"RightInput\"", "position=\"92\" type=\"RightInput\"");
    ASSERT_TRUE(writeFile(dir + "/zoltGeoConfig.xml", config));
    buildMainPart(dir, "MP", allTypes);
    SynLine *m = line("M");
    SynLine *b = line("B");
    ASSERT_TRUE(m && b);
    const int end = markerX(m, "B", ZoltDef::EqpOtherLineEnd);
    EXPECT_EQ(b->getEndConnX(), end);
    EXPECT_EQ(b->getEndX(), end - 10);
    EXPECT_EQ(b->getEndXBeamLine(), end - 10);
    // The last item of B ends well before the stretched pipe end.
    EXPECT_LT(b->getItems().last()->getRect().right(), b->getEndXBeamLine() - 10);
    // M kept its items: the element around the junction only reaches its devices.
    const SynEqpItem *tank = synItem(m, "M.TANK");
    EXPECT_EQ(tank->getRect().right(), synItem(m, "M.VG84")->anchor() + 1);
}

TEST_F(LayoutTest, DevicesAtOnePositionAboveTheLineFormAGroup)
{
    buildMainPart(synFixture("layout"), "MP", allTypes);
    SynLine *m = line("M");
    const SynEqpItem *a = synItem(m, "M.VG45");
    const SynEqpItem *b = synItem(m, "M.VG45B");
    ASSERT_TRUE(a && b);
    EXPECT_GT(a->getGroup(), 0);
    EXPECT_EQ(b->getGroup(), a->getGroup());
    EXPECT_EQ(synItem(m, "M.VG5")->getGroup(), 0);
    // commonActiveOffset away from the pipe (connLineY 12 of the widget).
    EXPECT_EQ(a->getRect().top(), m->getY() - syn->getCommonActiveOffset() - 12);
    EXPECT_EQ(b->getRect().top(), a->getRect().top());
    EXPECT_GE(b->getRect().left(), a->getRect().right() + syn->getMinSpacing());
    // A device alone sits on its connection point.
    EXPECT_EQ(synItem(m, "M.VG5")->getRect().top(), m->getY() - 12);
}

TEST_F(LayoutTest, AlternativeWidgetsBelowTheLineFormANegativeGroup)
{
    buildMainPart(synFixture("layout"), "MP", allTypes, true);
    SynLine *m = line("M");
    const SynEqpItem *a = synItem(m, "M.VG45");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getWidget()->getFileName(), "objects/GB.pnl");
    EXPECT_LT(a->getGroup(), 0);
    EXPECT_EQ(synItem(m, "M.VG45B")->getGroup(), a->getGroup());
    EXPECT_EQ(a->getRect().top(), m->getY() + syn->getCommonActiveOffset() + 3);
}

TEST_F(LayoutTest, PassiveWidthsFollowTheVisibleWidth)
{
    buildMainPart(synFixture("layout"), "MP", allTypes);
    SynLine *m = line("M");
    // 0.5 m with a visible width of 1 m: no item.
    EXPECT_EQ(synItem(m, "M.B"), nullptr);
    // 4 m: four pixels, raised to minPassiveWidth.
    ASSERT_TRUE(synItem(m, "M.Z"));
    EXPECT_EQ(synItem(m, "M.Z")->getRect().width(), 5);
    EXPECT_EQ(synItem(m, "M.Z")->getRect().height(), 9);
    EXPECT_EQ(synItem(m, "M.Z")->getRect().top(), m->getY() - 4);
    // A point-like element has no item either.
    EXPECT_EQ(synItem(m, "M.C"), nullptr);
}

TEST_F(LayoutTest, DevicesOfOtherNaturesAreLeftOutButReported)
{
    buildMainPart(synFixture("layout"), "MP", {"VV"});
    EXPECT_EQ(natures, allTypes);
    SynLine *m = line("M");
    EXPECT_EQ(synItem(m, "M.VG5"), nullptr);
    EXPECT_TRUE(synItem(m, "M.VV90"));
}

TEST_F(LayoutTest, OneLineFillsThePanelBetweenTheMargins)
{
    ASSERT_EQ(loadConfig(exampleDir("lines")), QStringList());
    syn = Synoptic::find(Synoptic::create(tmp.filePath("panels"), 1, "DejaVu Sans", 10, 50));
    syn->setCommonGeomParams(7, 11, 5, 10, 3);
    syn->setAreaMainPart(MainPart::find("TORVE"));
    rebuild({"VGP"});
    ASSERT_EQ(syn->getLines().size(), 1);
    const SynLine *l = syn->getLines().first();
    EXPECT_EQ(l->getStartX(), 7);
    EXPECT_EQ(l->getY() - l->getAscent(), 11);
    EXPECT_EQ(syn->getTotalWidth(), 2 * 7 + l->getEndX() - l->getStartX());
    EXPECT_EQ(syn->getTotalHeight(), 2 * 11 + l->getAscent() + l->getDescent());
}

TEST_F(LayoutTest, ParentOutsideTheAreaGivesATag)
{
    buildMainPart(exampleDir("lines"), "XTY", {"VGP", "VVS"});
    SynLine *xty = line("XTY");
    ASSERT_TRUE(xty);
    // XTY ends on XT, which is not drawn.
    EXPECT_EQ(xty->getEndConnEqp(), nullptr);
    EXPECT_EQ(xty->getEndTag(), "XT");
    EXPECT_EQ(xty->getStartTag(), "TARGET");
    EXPECT_EQ(xty->getEndTagSize(), syn->textSize("XT"));
    EXPECT_EQ(xty->getEndX(),
              xty->getEndXBeamLine() + xty->getEndTagSize().width() + syn->getMarginLineText());
}

// A and B name each other as parent: each line moves once per move, so the
// build ends.
TEST_F(LayoutTest, LinesNamingEachOtherMoveOncePerMove)
{
    buildMainPart(synFixture("cycle"), "MP", {"VV"});
    SynLine *m = line("M");
    SynLine *a = line("A");
    SynLine *b = line("B");
    ASSERT_TRUE(m && a && b);
    // A moved once to its junction on M, and B once with it.
    EXPECT_EQ(a->getStartConnX(), markerX(m, "A", ZoltDef::EqpOtherLineStart));
    EXPECT_EQ(a->getStartX(), a->getStartConnX() + 10);
    EXPECT_EQ(b->getStartX(), a->getStartX());
    // Neither finds its other parent ready: they stay where they are.
    EXPECT_FALSE(a->isHorReady());
    EXPECT_FALSE(b->isHorReady());
    EXPECT_TRUE(QFile::exists(syn->getOutPanelPath() + "/" + file));
}

TEST_F(LayoutTest, InterlockDevicesStackAtTheirActiveSource)
{
    ASSERT_EQ(loadConfig(exampleDir("lines")), QStringList());
    QString message;
    // Two valves are interlocked by VGP.XTY.3; only their active source draws them there.
    eqpByName("VVS.XTYL.3")->setActiveSource("VGP.XTY.3", message);
    syn = Synoptic::find(Synoptic::create(tmp.filePath("panels"), 1, "DejaVu Sans", 10, 50));
    syn->setAreaMainPart(MainPart::find("XTY"));
    rebuild({"VGP", "VVS", "VGR"});
    SynLine *xty = line("XTY");
    const int master = synItemIndex(xty, "XTY.VGP3");
    ASSERT_GE(master, 1);
    const SynEqpItem *gauge = xty->getItems().at(master);
    const SynEqpItem *valve = xty->getItems().at(master - 1);
    EXPECT_EQ(valve->displayName(), "XTYL.VVS3");
    EXPECT_EQ(synItem(xty, "XTYU.VVS5"), nullptr);
    // Above the gauge (its widget is above the line), one pixel apart, centred on it.
    EXPECT_EQ(valve->getRect().bottom(), gauge->getRect().top() - 2);
    EXPECT_EQ(valve->getRect().center().x(), gauge->getRect().center().x());
    EXPECT_EQ(valve->getDirection(), SynEqpItem::DirectionUp);

    // Both active: the later one above the earlier, before it in the list.
    eqpByName("VVS.XTYU.5")->setActiveSource("VGP.XTY.3", message);
    rebuild({"VGP", "VVS", "VGR"});
    xty = line("XTY");
    const int m2 = synItemIndex(xty, "XTY.VGP3");
    ASSERT_GE(m2, 2);
    const SynEqpItem *first = xty->getItems().at(m2 - 1);
    const SynEqpItem *second = xty->getItems().at(m2 - 2);
    EXPECT_EQ(first->displayName(), "XTYL.VVS3");
    EXPECT_EQ(second->displayName(), "XTYU.VVS5");
    EXPECT_EQ(second->getRect().top(), first->getRect().top() - second->getRect().height() - 1);
    // Its target lies after the master: it points right.
    EXPECT_EQ(second->getDirection(), SynEqpItem::DirectionRight);
    EXPECT_LE(-xty->getAscent(), second->getRect().top() - xty->getY());
}

TEST_F(LayoutTest, BorderWithItsSectorDevices)
{
    buildMainPart(exampleDir("lines"), "XTY", {"VGP", "VVS", "VGR"});
    SynLine *xtyu = line("XTYU");
    const SynEqpItem *valve = synItem(xtyu, "XTYU.VVS5");
    ASSERT_TRUE(valve && valve->isBorder());
    const SynEqpItem *before = valve->getPcoBefore();
    const SynEqpItem *after = valve->getPcoAfter();
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->getType(), ZoltDef::EqpSectorPco);
    EXPECT_EQ(before->displayName(), "S.XTYU.1");
    EXPECT_EQ(after->displayName(), "S.XTYU.2");
    // Either side of the valve's anchor, at the top of the line.
    EXPECT_EQ(before->getRect().right() + 1, valve->anchor());
    EXPECT_EQ(after->getRect().left(), valve->anchor());
    EXPECT_EQ(before->getRect().top(), xtyu->getY() + 2 - xtyu->getAscent());
    EXPECT_EQ(xtyu->getItems().first(), before);
    // The label room covers the widgets.
    EXPECT_GE(valve->getLabelLeft(), 0);
    EXPECT_LE(valve->getLabelLeft(), valve->anchor() - before->getRect().width());
    EXPECT_GE(valve->getLabelRight(), valve->anchor() + after->getRect().width());
    EXPECT_EQ(valve->getLabelHeight(), qMax(syn->textSize("XTYU.VVS5").height(), 13));

    // A border without sector devices has text labels on both sides.
    SynLine *xty = line("XTY");
    const SynEqpItem *red = synItem(xty, "XTY.VVS6");
    ASSERT_TRUE(red && red->isBorder());
    EXPECT_EQ(red->getPcoBefore(), nullptr);
    EXPECT_EQ(red->getPcoAfter(), nullptr);
    const int h = syn->textSize("XTY.VVS6").width() / 2 + 3;
    EXPECT_EQ(red->getLabelRight() - red->anchor(), qMax(syn->textSize("S.XTY.2").width() + 3, h));
    EXPECT_EQ(red->anchor() - red->getLabelLeft(), qMax(syn->textSize("S.XTY.1").width() + 3, h));
}

// A device of a sector border is drawn even without a widget: a zero-size
// item that still has its labels.
TEST_F(LayoutTest, BorderDeviceWithoutWidgetKeepsItsLabels)
{
    const QString dir = tmp.filePath("nowidget");
    ASSERT_TRUE(copyDir(exampleDir("lines"), dir));
    QByteArray eqp = readFile(dir + "/zoltGeoEqp.xml");
    eqp.replace("sector2=\"S.XTY.2\" mainPart=\"XTY\" widgetSet=\"VVS_SET\"",
                "sector2=\"S.XTY.2\" mainPart=\"XTY\" widgetSet=\"NO_SET\"");
    ASSERT_TRUE(writeFile(dir + "/zoltGeoEqp.xml", eqp));
    buildMainPart(dir, "XTY", {"VGP", "VVS"});
    const SynEqpItem *red = synItem(line("XTY"), "XTY.VVS6");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->getWidget(), nullptr);
    EXPECT_EQ(red->getRect().size(), QSize(0, 0));
    EXPECT_GT(red->getLabelHeight(), 0);
    const QByteArray panel = readFile(syn->getOutPanelPath() + "/" + file);
    EXPECT_TRUE(panel.contains("<prop name=\"en_US.iso88591\">S.XTY.1</prop>"));
    EXPECT_TRUE(panel.contains("<prop name=\"en_US.iso88591\">XTY.VVS6</prop>"));
}

// Lines that neither join a line of the synoptic nor are joined by one: in
// list order, each lies below everything placed before it, interLineSpace
// apart; only when no line has a junction does the first of them keep the top.
// Without this they all kept the row of the first line (TORVE lay on the ring
// line RB, TL2 and TX6 on one another).
TEST_F(LayoutTest, LinesWithoutJunctionGetRowsOfTheirOwn)
{
    const struct {
        const char *example;
        const char *first;
        const char *last;
        QStringList free;
    } cases[] = {{"lines", "S.RB2.1", "S.XT.2", {"TORVE", "AUXR"}},
                 {"lines", "S.XTYL", "S.XTY.2", {"TORVE", "AUXR"}},
                 {"ring", "S.TL2A", "S.TX6B", {"TL2", "TX6"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.example, c.first, c.last).toStdString());
        buildSectors(exampleDir(c.example), c.first, c.last, {"VGP", "VVS", "VGR"});
        // A line takes part in a junction through a connection of its own or
        // of a line that joins it.
        QSet<const SynLine *> joined;
        for (SynLine *line : syn->getLines()) {
            for (const Eqp *conn : {line->getStartConnEqp(), line->getEndConnEqp()}) {
                if (!conn)
                    continue;
                joined.insert(line);
                for (SynLine *other : syn->getLines()) {
                    if (other != line &&
                        other->findChildMarker(line->getName(), SynLine::markerTypeOf(conn)) >= 0)
                        joined.insert(other);
                }
            }
        }
        QStringList free;
        int bottom = INT_MIN;
        for (const SynLine *line : syn->getLines()) {
            if (joined.contains(line))
                bottom = std::max(bottom, line->getY() + line->getDescent());
            else
                free.append(line->getName());
        }
        EXPECT_EQ(free, c.free);
        for (const SynLine *line : syn->getLines()) {
            if (joined.contains(line))
                continue;
            const int top = line->getY() - line->getAscent();
            if (bottom == INT_MIN)
                EXPECT_EQ(top, syn->getMarginTop()) << line->getName().toStdString();
            else
                EXPECT_EQ(top, bottom + syn->getInterLineSpace()) << line->getName().toStdString();
            bottom = line->getY() + line->getDescent();
        }
        EXPECT_EQ(syn->getTotalHeight(), bottom + syn->getMarginTop());
        // None of them shares a row with another line.
        for (const SynLine *a : syn->getLines()) {
            for (const SynLine *b : syn->getLines()) {
                if (a == b || (joined.contains(a) && joined.contains(b)))
                    continue;
                EXPECT_TRUE(a->getY() + a->getDescent() < b->getY() - b->getAscent() ||
                            b->getY() + b->getDescent() < a->getY() - a->getAscent())
                    << a->getName().toStdString() << " and " << b->getName().toStdString();
            }
        }
    }
}

} // namespace
