// The nine synoptic functions through the host: results, outputs
// and every failure with its message.
#include "ExtensionTestUtil.h"
#include "SynopticTestUtil.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <DynVar.h>
#include <Eqp.h>
#include <EqpWidget.h>
#include <ErrHdl.h>
#include <IntegerVar.h>
#include <SynLine_p.h>
#include <SynWidgetPlacement.h>
#include <Synoptic.h>
#include <TextVar.h>

#include <QDir>
#include <QTemporaryDir>

#include <climits>
#include <vector>

namespace
{

// The three texts a failing function leaves in exceptionInfo: the severity, the function's name
// with the message, and an empty third entry. Comparing the whole list also shows that nothing
// else was added.
Strings triple(const char *function, const std::string &message)
{
    return {"ERROR", std::string(function) + "(): " + message, ""};
}

// One row of ZoltSynSetViewArea.
struct Row {
    std::string widget;
    bool visible;
    int x, y;
    std::string panel, eqp, direction, color;
};

// Turns the nested list of the view function into plain rows. Failures use EXPECT because the
// function returns a value, so a wrong type is reported but does not stop the conversion.
std::vector<Row> rowsOf(const DynVar &list)
{
    std::vector<Row> rows;
    // DynVar counts its items from 1, so the loop runs up to and including the number of items.
    for (unsigned int i = 1; i <= list.getNumberOfItems(); ++i) {
        const DynVar *row = static_cast<const DynVar *>(list.getAt(i));
        EXPECT_EQ(row->getNumberOfItems(), 8u);
        // Each cell is an AnyTypeVar wrapped around the real value, and this takes the inner value
        // out. The first four cells have their type checked before the casts below depend on it;
        // the others are read as text.
        auto held = [&](unsigned int k) { return static_cast<const AnyTypeVar *>(row->getAt(k))->getVar(); };
        EXPECT_EQ(held(1)->isA(), TEXT_VAR);
        EXPECT_EQ(held(2)->isA(), BIT_VAR);
        EXPECT_EQ(held(3)->isA(), INTEGER_VAR);
        EXPECT_EQ(held(4)->isA(), INTEGER_VAR);
        // Row is filled by position, so the order here has to follow the order of its fields as
        // well as that of the eight columns.
        rows.push_back({held(1)->formatValue().toStdString(),
                        static_cast<const BitVar *>(held(2))->getValue(),
                        static_cast<const IntegerVar *>(held(3))->getValue(),
                        static_cast<const IntegerVar *>(held(4))->getValue(),
                        held(5)->formatValue().toStdString(), held(6)->formatValue().toStdString(),
                        held(7)->formatValue().toStdString(), held(8)->formatValue().toStdString()});
    }
    return rows;
}

// The functions are called through the host as a script would call them, with the library loaded
// from its file. Each test starts with the lines example loaded and an empty directory of its own;
// ids collects the instances it creates.
class FunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Just a path at this point: the fixture itself does not create the directory, and listing
        // a missing directory gives an empty list.
        panels = tmp.filePath("panels");
        ASSERT_TRUE(loadTestLibrary(host, "ZoltData"));
        load(ZOLT_EXAMPLES_DIR "/lines");
    }
    void TearDown() override
    {
        // Some tests have already released an instance by then. The resulting -1 and its message
        // go into a throwaway list and are ignored. The instances go first, then the model, then
        // the error log, because all of them are shared by the process.
        for (int id : ids) {
            DynVar exc(DYNTEXT_VAR);
            CtrlCall call;
            call.val(new IntegerVar(id)).ref(exc, "exceptionInfo");
            call.run(host, "ZoltSynRelease");
        }
        CtrlCall().run(host, "ZoltReset");
        ErrHdl::clearLog();
    }
    void load(const QString &dir) { load(dir.toUtf8().constData()); }
    // Replaces the loaded machine: reset, passive data, then active data, each step checked. An
    // ASSERT that fails here leaves this helper but not the calling test, which goes on with its
    // next statement.
    void load(const char *dir)
    {
        ASSERT_EQ(CtrlCall().run(host, "ZoltReset"), 0);
        DynVar exc(DYNTEXT_VAR);
        CtrlCall passive;
        passive.val(new TextVar(dir)).ref(exc, "exceptionInfo");
        ASSERT_GT(passive.run(host, "ZoltEqpInitPassive"), 0);
        CtrlCall active;
        active.val(new TextVar(dir)).ref(exc, "exceptionInfo");
        ASSERT_EQ(active.run(host, "ZoltEqpInitActive"), 1);
        ASSERT_EQ(exc.getNumberOfItems(), 0u) << testing::PrintToString(texts(exc));
    }
    // The id is noted at once for the clean-up. The ui number comes back in the panel's file name,
    // with the default 2 as AutoSyn_2_ and so on.
    int create(int ui = 2)
    {
        CtrlCall call;
        call.val(new TextVar(panels.toStdString())).val(new IntegerVar(ui)).val(new TextVar("DejaVu Sans"));
        call.val(new IntegerVar(10)).val(new IntegerVar(50));
        const int id = call.run(host, "ZoltSynCreate");
        ids.push_back(id);
        return id;
    }
    int setMainPart(int id, const char *name, DynVar &exc)
    {
        CtrlCall call;
        call.val(new IntegerVar(id)).val(new TextVar(name)).ref(exc, "exceptionInfo");
        return call.run(host, "ZoltSynSetAreaMainPart");
    }
    int setSectors(int id, const char *first, const char *last, DynVar &exc)
    {
        CtrlCall call;
        call.val(new IntegerVar(id)).val(new TextVar(first)).val(new TextVar(last)).ref(exc, "exceptionInfo");
        return call.run(host, "ZoltSynSetAreaSectors");
    }
    // The names of the device natures met go to all, and the name of the written panel to
    // fileName. Several tests pass the same variables to repeated builds to see which output is
    // appended to and which is replaced.
    int build(int id, DynVar &all, TextVar &fileName, DynVar &exc,
              const Strings &types = {"VGP", "VVS", "VGR"}, bool alternative = false)
    {
        CtrlCall call;
        call.val(new IntegerVar(id)).val(dynText(types)).val(new BitVar(alternative));
        call.ref(all, "allTypeNames").ref(fileName, "panelFileName").ref(exc, "exceptionInfo");
        return call.run(host, "ZoltSynBuild");
    }
    int view(int id, int x, int y, int w, int h, DynVar &list, DynVar &exc)
    {
        CtrlCall call;
        call.val(new IntegerVar(id)).val(new IntegerVar(x)).val(new IntegerVar(y)).val(new IntegerVar(w));
        call.val(new IntegerVar(h)).ref(list, "widgetList").ref(exc, "exceptionInfo");
        return call.run(host, "ZoltSynSetViewArea");
    }
    // ZoltSynSetCommonGeomParams or ZoltSynSetElementGeomParams with values.
    int setGeometry(const char *function, int id, const std::vector<int> &values, DynVar &exc)
    {
        // The number of values is up to the caller: five for the common parameters and four for
        // the element parameters, in the order of the names listed in the extreme-values test.
        CtrlCall call;
        call.val(new IntegerVar(id));
        for (int v : values)
            call.val(new IntegerVar(v));
        call.ref(exc, "exceptionInfo");
        return call.run(host, function);
    }
    int interlocks(int id, DynVar &names, DynVar &exc)
    {
        CtrlCall call;
        call.val(new IntegerVar(id)).ref(names, "interlockNames").ref(exc, "exceptionInfo");
        return call.run(host, "ZoltSynGetInterlockNames");
    }
    int release(int id, DynVar &exc)
    {
        CtrlCall call;
        call.val(new IntegerVar(id)).ref(exc, "exceptionInfo");
        return call.run(host, "ZoltSynRelease");
    }
    QStringList panelFiles() const { return QDir(panels).entryList(QDir::Files); }

    QTemporaryDir tmp;
    QString panels;
    CtrlHost host;
    std::vector<int> ids;
};

TEST_F(FunctionsTest, CreateGivesNewIds)
{
    const int a = create();
    const int b = create();
    EXPECT_GT(a, 0);
    // Ids are compared with each other and not with fixed numbers, because earlier tests in the
    // same process have used some up.
    EXPECT_EQ(b, a + 1);
    DynVar exc(DYNTEXT_VAR);
    EXPECT_EQ(release(a, exc), 0);
    // The id released a moment ago is not given out again. If a is 1 and b is 2, the next one is 3
    // although 1 is free.
    EXPECT_EQ(create(), b + 1);
    EXPECT_TRUE(ErrHdl::getLog().empty());
}

// Every function taking an id reports an unknown one the same way.
TEST_F(FunctionsTest, NonExistentInstance)
{
    // An id that did exist and was released is certain to be unknown, as ids are not reused. An
    // invented number could belong to an instance.
    const int id = create();
    DynVar exc(DYNTEXT_VAR);
    ASSERT_EQ(release(id, exc), 0);
    const std::string message = "Non-existent Synoptic instance with ID " + std::to_string(id);

    exc.clear();
    EXPECT_EQ(release(id, exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynRelease", message));
    exc.clear();
    EXPECT_EQ(setMainPart(id, "XTY", exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynSetAreaMainPart", message));
    exc.clear();
    EXPECT_EQ(setSectors(id, "S.XTY.1", "S.XTY.2", exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynSetAreaSectors", message));
    exc.clear();
    DynVar names(DYNTEXT_VAR);
    EXPECT_EQ(interlocks(id, names, exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynGetInterlockNames", message));
    exc.clear();
    DynVar all(DYNTEXT_VAR);
    // The old text shows that a failed build empties the file name and does not leave the earlier
    // one standing.
    TextVar fileName("old");
    EXPECT_EQ(build(id, all, fileName, exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynBuild", message));
    EXPECT_EQ(fileName.getValue().toStdString(), "");
    EXPECT_EQ(all.getNumberOfItems(), 0u);
    // A row in the list and a text in exc are put there beforehand, so that it can be seen whether
    // the view function removes them.
    DynVar list(DYNDYNANYTYPE_VAR);
    list.append(new DynVar(DYNANYTYPE_VAR));
    exc.clear();
    exc.append(TextVar("earlier"));
    EXPECT_EQ(view(id, 0, 0, 10, 10, list, exc), -1);
    // The view function empties both outputs first.
    EXPECT_EQ(texts(exc), triple("ZoltSynSetViewArea", message));
    EXPECT_EQ(list.getNumberOfItems(), 0u);
    for (const char *function : {"ZoltSynSetCommonGeomParams", "ZoltSynSetElementGeomParams"}) {
        exc.clear();
        // The two functions differ in how many values they take. The value 3 has no meaning here,
        // since the lookup of the id fails.
        const int count = std::string(function) == "ZoltSynSetCommonGeomParams" ? 5 : 4;
        EXPECT_EQ(setGeometry(function, id, std::vector<int>(count, 3), exc), -1);
        EXPECT_EQ(texts(exc), triple(function, message));
    }
    // A wrong id is reported through exceptionInfo alone, so the error handler's log must have
    // stayed empty.
    EXPECT_TRUE(ErrHdl::getLog().empty());
}

TEST_F(FunctionsTest, UnknownNamesLeaveTheInstanceAsItWas)
{
    const int id = create();
    DynVar exc(DYNTEXT_VAR);
    ASSERT_EQ(setMainPart(id, "XTY", exc), 0);
    DynVar all(DYNTEXT_VAR);
    TextVar fileName;
    ASSERT_EQ(build(id, all, fileName, exc), 0);
    const QString file = QString::fromStdString(fileName.getValue().toStdString());
    // The starting point for the checks below: an area, a finished build and exactly one panel
    // file.
    ASSERT_EQ(panelFiles(), QStringList{file});

    EXPECT_EQ(setMainPart(id, "NOPE", exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynSetAreaMainPart", "Unknown main part <NOPE> for synoptic"));
    exc.clear();
    // Both names are unknown here, and the message must be about the first one. The next call has
    // a valid first name and so reaches the check of the last.
    EXPECT_EQ(setSectors(id, "NOPE", "ALSO", exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynSetAreaSectors", "Unknown first sector <NOPE> for synoptic"));
    exc.clear();
    EXPECT_EQ(setSectors(id, "S.XTY.1", "NOPE", exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynSetAreaSectors", "Unknown last sector <NOPE> for synoptic"));
    // The previous area and file are still there.
    EXPECT_EQ(panelFiles(), QStringList{file});
    exc.clear();
    DynVar list(DYNDYNANYTYPE_VAR);
    // The widgets of the earlier build still show, so the refused calls dropped neither the file
    // nor the items in memory.
    EXPECT_EQ(view(id, 0, 0, 5000, 5000, list, exc), 0);
    EXPECT_GT(list.getNumberOfItems(), 0u);
    // A valid area change deletes the file.
    EXPECT_EQ(setSectors(id, "S.XTY.1", "S.XTY.2", exc), 0);
    EXPECT_TRUE(panelFiles().isEmpty());
    EXPECT_EQ(exc.getNumberOfItems(), 0u);
}

TEST_F(FunctionsTest, BuildOutputsAndFailures)
{
    // A ui number other than the default, so that its place in the file name can be told from the
    // other numbers.
    const int id = create(9);
    DynVar exc(DYNTEXT_VAR);
    DynVar all(DYNTEXT_VAR);
    // An entry from before the call. The list of type names is appended to, while the file name is
    // replaced, and the next checks rely on that difference.
    all.append(TextVar("kept"));
    TextVar fileName("old");
    // Before any area.
    EXPECT_EQ(build(id, all, fileName, exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynBuild", "Area is not set (main part OR two sectors)"));
    EXPECT_EQ(fileName.getValue().toStdString(), "");
    // A build that fails for want of an area adds no type names.
    EXPECT_EQ(texts(all), Strings{"kept"});

    exc.clear();
    ASSERT_EQ(setMainPart(id, "XTY", exc), 0);
    // Duplicated type names collapse; natures of every device met are appended.
    EXPECT_EQ(build(id, all, fileName, exc, {"VVS", "VVS"}), 0);
    EXPECT_EQ(exc.getNumberOfItems(), 0u);
    // The three numbers are the ui number, the instance id and a count of the builds of this
    // instance, which starts at 1.
    EXPECT_EQ(fileName.getValue().toStdString(), "AutoSyn_9_" + std::to_string(id) + "_1.xml");
    EXPECT_EQ(texts(all), (Strings{"kept", "VGP", "VGR", "VVS"}));
    EXPECT_EQ(panelFiles(), QStringList{QString::fromStdString(fileName.getValue().toStdString())});
    EXPECT_EQ(build(id, all, fileName, exc), 0);
    // The second build raises the last number to 2, and the directory then holds the new file
    // alone, so the panel of the first build is gone.
    EXPECT_EQ(fileName.getValue().toStdString(), "AutoSyn_9_" + std::to_string(id) + "_2.xml");
    EXPECT_EQ(panelFiles(), QStringList{QString::fromStdString(fileName.getValue().toStdString())});
    // Four entries after the first build, and the same three names appended again, make seven.
    // Names are not merged with those of an earlier call.
    EXPECT_EQ(all.getNumberOfItems(), 7u);

    // The ring of the circular-machine format has no sector parts.
    load(ZOLT_EXAMPLES_DIR "/ring");
    EXPECT_TRUE(panelFiles().isEmpty()); // the reset reset the instance
    // The reset inside load took the area away, so it has to be set again on the same instance.
    ASSERT_EQ(setMainPart(id, "IR1", exc), 0);
    DynVar none(DYNTEXT_VAR);
    EXPECT_EQ(build(id, none, fileName, exc), -1);
    EXPECT_EQ(texts(exc),
              triple("ZoltSynBuild", "Failed to build synoptic for main part <IR1>: no equipment?"));
    EXPECT_EQ(fileName.getValue().toStdString(), "");
    exc.clear();
    ASSERT_EQ(setMainPart(id, "TL2", exc), 0);
    EXPECT_EQ(build(id, none, fileName, exc), 0);
    // The list was also passed to the failed build for IR1. It holds just the two natures of TL2,
    // so that failure added nothing, and the instance can be used again with another area.
    EXPECT_EQ(texts(none), (Strings{"VGP", "VVS"}));
    // Without the transfer lines no sector range has equipment.
    load(ringWithoutLines(tmp.filePath("ring")));
    exc.clear();
    ASSERT_EQ(setSectors(id, "S.A12.R", "S.A23.B", exc), 0);
    EXPECT_EQ(build(id, none, fileName, exc), -1);
    EXPECT_EQ(texts(exc),
              triple("ZoltSynBuild",
                     "Failed to build synoptic for sector range <S.A12.R> - <S.A23.B>: no equipment?"));
    EXPECT_TRUE(ErrHdl::getLog().empty());
}

TEST_F(FunctionsTest, GeometryParameters)
{
    const int id = create();
    DynVar exc(DYNTEXT_VAR);
    ASSERT_EQ(setMainPart(id, "TORVE", exc), 0);
    DynVar all(DYNTEXT_VAR);
    TextVar fileName;
    ASSERT_EQ(build(id, all, fileName, exc), 0);
    // Read before the next build, because that build removes this file.
    const QByteArray before = readFile(panels + "/" + fileName.getValue().c_str());
    // The last common value, 2, is the pipe line width and the first two element values, 6 and 11,
    // are the width and height of passive elements. They are looked for in the panel that the next
    // build writes.
    EXPECT_EQ(setGeometry("ZoltSynSetCommonGeomParams", id, {15, 25, 5, 10, 2}, exc), 0);
    EXPECT_EQ(setGeometry("ZoltSynSetElementGeomParams", id, {6, 11, 3, 9}, exc), 0);
    ASSERT_EQ(build(id, all, fileName, exc), 0);
    const QByteArray after = readFile(panels + "/" + fileName.getValue().c_str());
    EXPECT_TRUE(after.contains("CapButt,2]"));
    // No pen of the earlier width may be left, so the new width has to reach every pipe line and
    // not just some.
    EXPECT_FALSE(after.contains("CapButt,3]"));
    EXPECT_TRUE(after.contains("<prop name=\"Size\">6 11</prop>"));
    EXPECT_NE(before, after);
    EXPECT_EQ(exc.getNumberOfItems(), 0u);
}

// Geometry parameters are stored as given, but a build refuses sizes whose
// sums would overflow the layout; a view rectangle of any int arguments
// meets exactly the items it covers (its overflow showed under the
// undefined-behaviour sanitizer).
TEST_F(FunctionsTest, ExtremeGeometryAndViewValues)
{
    const int id = create();
    DynVar exc(DYNTEXT_VAR);
    ASSERT_EQ(setMainPart(id, "XTY", exc), 0);
    DynVar all(DYNTEXT_VAR);
    TextVar fileName;
    ASSERT_EQ(build(id, all, fileName, exc), 0);
    // Kept to show later that none of the refused builds replaced this panel.
    const std::string built = fileName.getValue().toStdString();
    // Both groups are set in full each time, so that an extreme value from one round does not
    // linger into the next and get reported in place of the new one.
    const auto setBoth = [&](const std::vector<int> &common, const std::vector<int> &element) {
        EXPECT_EQ(setGeometry("ZoltSynSetCommonGeomParams", id, common, exc), 0);
        EXPECT_EQ(setGeometry("ZoltSynSetElementGeomParams", id, element, exc), 0);
    };
    const std::vector<int> common{5, 5, 5, 10, 3};
    const std::vector<int> element{5, 9, 3, 9};
    // Listed in the order of the arguments: the first five belong to the common group, the rest to
    // the element group. Index 7 is minSpacing, for example, and changes element value 7 - 5 = 2.
    const char *const names[] = {"marginLeft",           "marginTop",     "marginLineText",
                                 "interLineSpace",       "pipeLineWidth", "minPassiveWidth",
                                 "passiveElementHeight", "minSpacing",    "commonActiveOffset"};
    for (int i = 0; i < 9; ++i) {
        // The two ends of int and the first values outside the limits on both sides. With nine
        // parameters that makes 36 refused builds, and each must name the right parameter and
        // value.
        for (int value : {INT_MAX, INT_MIN, 1001, -1001}) {
            std::vector<int> c = common, e = element;
            (i < 5 ? c[i] : e[i - 5]) = value;
            setBoth(c, e);
            EXPECT_EQ(build(id, all, fileName, exc), -1) << names[i] << " " << value;
            EXPECT_EQ(texts(exc),
                      triple("ZoltSynBuild", "Failed to build synoptic: " + std::string(names[i]) + " " +
                                                 std::to_string(value) + " is outside -1000 to 1000"));
            EXPECT_EQ(fileName.getValue().toStdString(), "");
            exc.clear();
        }
    }
    // The refused builds left the earlier panel in place; the limits pass.
    EXPECT_EQ(panelFiles(), QStringList{QString::fromStdString(built)});
    // Exactly 1000 and -1000 are still allowed, also in nine parameters at once, so the limits are
    // inclusive.
    setBoth({1000, -1000, 1000, 1000, 1000}, {1000, -1000, 1000, -1000});
    EXPECT_EQ(build(id, all, fileName, exc), 0) << texts(exc).size();
    // Back to ordinary values and a fresh build, because the view checks below need items at
    // moderate positions.
    setBoth(common, element);
    ASSERT_EQ(build(id, all, fileName, exc), 0);

    DynVar list(DYNDYNANYTYPE_VAR);
    // Far right of every item: nothing shows, however wide the rectangle.
    EXPECT_EQ(view(id, INT_MAX - 10, 0, 100000, 5000, list, exc), 0);
    // INT_MAX - 10 plus a width of 100000 passes the end of int by 99990. Wrapped around, the
    // right edge would become a large negative number; the true rectangle lies to the right of the
    // whole panel.
    EXPECT_EQ(list.getNumberOfItems(), 0u);
    EXPECT_EQ(view(id, 0, INT_MAX, 5000, INT_MAX, list, exc), 0);
    EXPECT_EQ(list.getNumberOfItems(), 0u);
    // A negative width from the far left: its right edge lies before INT_MIN.
    EXPECT_EQ(view(id, INT_MIN, 0, -1, 5000, list, exc), 0);
    EXPECT_EQ(list.getNumberOfItems(), 0u);
    // From far left and top over everything: the widgets show, once.
    EXPECT_EQ(view(id, -2000000000, -2000000000, INT_MAX, INT_MAX, list, exc), 0);
    // From -2000000000, a size of INT_MAX = 2147483647 reaches to about 147 million, well past the
    // panel on both axes. The same call again reports nothing, because the view lists changes and
    // not the current state.
    EXPECT_GT(list.getNumberOfItems(), 0u);
    EXPECT_EQ(view(id, -2000000000, -2000000000, INT_MAX, INT_MAX, list, exc), 0);
    EXPECT_EQ(list.getNumberOfItems(), 0u);
    EXPECT_EQ(exc.getNumberOfItems(), 0u);
}

// Straight lines L1, L2, ... in one main part, each with the given number of
// passive elements 1 m long followed by one valve whose widget is valveWidth
// wide. The visible width is 2^-20 m, so each element is held at the limit of
// 1 000 000 pixels.
QString writeLongLines(const QString &dir, const std::vector<int> &passives, int valveWidth)
{
    // The element limit is reached because 1 m divided by 2^-20 m would be 1048576 pixels. Each
    // element then counts as exactly 1000000, and the line lengths can be worked out by hand.
    QString config = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <machine name=\"LONG\"/>\n"
                     "  <kyrFormat value=\"no\"/>\n  <minVisibleWidth value=\"0.00000095367431640625\"/>\n";
    QString survey = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surveyData>\n";
    QString eqp =
        QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<controllable>\n  <machine name=\"LONG\"/>\n"
                "  <version/>\n  <timeStamp value=\"2026-12-20 10:00:00\"/>\n"
                "  <mainPart name=\"MP\" pvssName=\"MP_DP\"/>\n  <widgetSet name=\"VV\" id=\"1\">\n"
                "    <widgetConfig type=\"Normal\" vertLoc=\"OnLine\" connLineX=\"0\" connLineY=\"5\" "
                "connWidgetX=\"0\" connWidgetY=\"5\" width=\"%1\" height=\"11\" file=\"objects/VV.pnl\"/>\n"
                "  </widgetSet>\n  <sector name=\"S\" pvssName=\"S_DP\" mainPart=\"MP\" domain=\"VAC\"/>\n")
            .arg(valveWidth);
    // Element i runs from 2i to 2i + 1, with a gap of 1 m after it, and the valve follows the last
    // gap. For 100 elements the last one covers 198 to 199, the valve stands at 200.5 and the part
    // ends at 201.
    for (size_t l = 0; l < passives.size(); ++l) {
        const QString line = QString("L%1").arg(l + 1);
        const int count = passives[l];
        config += QString("  <beamLine name=\"%1\">\n    <part surveyPart=\"P%1\" start=\"0\" end=\"%2\"/>\n"
                          "  </beamLine>\n")
                      .arg(line, QString::number(2 * count + 1));
        survey += QString("  <surveyPart name=\"P%1\">\n").arg(line);
        for (int i = 0; i < count; ++i)
            survey += QString("    <eqp name=\"%1.E%2\" start=\"%3\" end=\"%4\" startX=\"%3\" startY=\"0\" "
                              "endX=\"%4\" endY=\"0\"/>\n")
                          .arg(line, QString::number(i), QString::number(2 * i), QString::number(2 * i + 1));
        survey += "  </surveyPart>\n";
        // The partition repeats the name of the survey part, and the sector, main part and widget
        // set repeat the names declared above. The valve is found on its line through these names,
        // so they have to be changed together.
        eqp +=
            QString("  <eqp name=\"VV.%1\" ename=\"%1.VV\" nature=\"VV\" partition=\"P%1\" position=\"%2\" "
                    "sector1=\"S\" mainPart=\"MP\" widgetSet=\"VV\"/>\n")
                .arg(line, QString::number(2 * count + 0.5));
    }
    // The conditions run in order and stop at the first failure. The caller then gets an empty
    // path in place of the directory.
    if (!QDir().mkpath(dir) || !writeFile(dir + "/zoltGeoConfig.xml", (config + "</config>\n").toUtf8()) ||
        !writeFile(dir + "/zoltGeoSurvey.xml", (survey + "</surveyData>\n").toUtf8()) ||
        !writeFile(dir + "/zoltGeoEqp.xml", (eqp + "</controllable>\n").toUtf8()))
        return QString();
    return dir;
}

// Each passive element is held within 1 000 000 pixels, but their sum was
// not: a line of 2200 of them overflowed int while it was placed. A build
// refuses a line longer than 100 000 000 pixels (its items' widths and the
// minimum spacing after each), or lines longer than that together, before
// placing anything; a line exactly that long is built.
TEST_F(FunctionsTest, LinesLongerThanTheBoundAreRefused)
{
    // The rows sit around the bound. 100 elements of 1000000 give exactly 100000000 and pass, and
    // a valve one pixel wide is one too many. 2200 elements exceed even int, which ends at
    // 2147483647. Two lines of 60 million pass one by one but not together.
    const struct {
        std::vector<int> passives; // per line
        int valveWidth;
        std::string message; // empty: built
    } cases[] = {
        {{100}, 0, ""},
        {{100}, 1, "line L1 is 100000001 pixels long, beyond 100000000"},
        {{2200}, 0, "line L1 is 2200000000 pixels long, beyond 100000000"},
        {{60, 60}, 0, "the lines are 120000000 pixels long together, beyond 100000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.passives.size()) + " line(s) of " + std::to_string(c.passives[0]) +
                     " elements, valve " + std::to_string(c.valveWidth) + " wide");
        load(writeLongLines(tmp.filePath("long"), c.passives, c.valveWidth));
        const int id = create();
        DynVar exc(DYNTEXT_VAR);
        ASSERT_EQ(setMainPart(id, "MP", exc), 0);
        // No spacing: the length is the elements' and the valve's widths.
        ASSERT_EQ(setGeometry("ZoltSynSetElementGeomParams", id, {5, 9, 0, 9}, exc), 0);
        DynVar all(DYNTEXT_VAR);
        TextVar fileName;
        if (c.message.empty()) {
            ASSERT_EQ(build(id, all, fileName, exc, {"VV"}), 0) << testing::PrintToString(texts(exc));
            // Elements placed edge to edge share their border pixel.
            EXPECT_GT(Synoptic::find(id)->getTotalWidth(), 99000000);
            // The build at the bound really wrote its panel, so the empty directory checked
            // further down is the work of the refused build that follows.
            EXPECT_EQ(panelFiles().size(), 1);
            // One pixel of spacing after each of the 101 items is too much: the
            // refused build leaves neither lines nor panel behind.
            ASSERT_EQ(setGeometry("ZoltSynSetElementGeomParams", id, {5, 9, 1, 9}, exc), 0);
            // Emptied so that the check at the end sees the natures reported by the refused build
            // and not those of the one before it.
            all.clear();
            EXPECT_EQ(build(id, all, fileName, exc, {"VV"}), -1);
            EXPECT_EQ(texts(exc),
                      triple("ZoltSynBuild",
                             "Failed to build synoptic: line L1 is 100000101 pixels long, beyond 100000000"));
        } else {
            EXPECT_EQ(build(id, all, fileName, exc, {"VV"}), -1);
            EXPECT_EQ(texts(exc), triple("ZoltSynBuild", "Failed to build synoptic: " + c.message));
        }
        // Shared by both branches: in the first row it is the second build, with spacing, that was
        // refused. In each row the outcome is the same, with no file name, no panel and no lines
        // left in the instance.
        EXPECT_EQ(fileName.getValue().toStdString(), "");
        EXPECT_TRUE(panelFiles().isEmpty());
        EXPECT_TRUE(Synoptic::find(id)->getLines().isEmpty());
        // The natures met are reported all the same.
        EXPECT_EQ(texts(all), Strings{"VV"});
    }
}

TEST_F(FunctionsTest, InterlockNames)
{
    const int id = create();
    DynVar exc(DYNTEXT_VAR);
    DynVar names(DYNTEXT_VAR);
    // The names are collected for an area, so without one the call fails with the same message as
    // a build.
    EXPECT_EQ(interlocks(id, names, exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynGetInterlockNames", "Area is not set (main part OR two sectors)"));
    exc.clear();
    // Before any build; the two valves interlocked by VGP.XTY.3, once each.
    ASSERT_EQ(setMainPart(id, "XTY", exc), 0);
    names.append(TextVar("earlier"));
    // The result is the number of names added, 2, and not the length of the list, which is 3 with
    // the entry that was there before.
    EXPECT_EQ(interlocks(id, names, exc), 2);
    EXPECT_EQ(texts(names), (Strings{"earlier", "VVS.XTYL.3", "VVS.XTYU.5"}));
    // RB2 holds both sources of VVS.RB95 (each name once), the source of
    // VVS.XT.40 and VVS.RB135, a source of the controller VPLC.DPB.
    ASSERT_EQ(setMainPart(id, "RB2", exc), 0);
    names.clear();
    EXPECT_EQ(interlocks(id, names, exc), 3);
    EXPECT_EQ(texts(names), (Strings{"VPLC.DPB", "VVS.RB95", "VVS.XT.40"}));
    EXPECT_EQ(exc.getNumberOfItems(), 0u);
    // No equipment in the area.
    load(ZOLT_EXAMPLES_DIR "/ring");
    ASSERT_EQ(setMainPart(id, "IR1", exc), 0);
    names.clear();
    // An area without equipment also gives -1 but leaves exceptionInfo empty, unlike the missing
    // area above. The return value alone does not tell a caller which of the two it was.
    EXPECT_EQ(interlocks(id, names, exc), -1);
    EXPECT_EQ(names.getNumberOfItems(), 0u);
    EXPECT_EQ(exc.getNumberOfItems(), 0u);
}

TEST_F(FunctionsTest, ViewAreaReportsEnteringAndLeavingWidgets)
{
    const int id = create();
    DynVar exc(DYNTEXT_VAR);
    DynVar list(DYNDYNANYTYPE_VAR);
    // Before any build there are no items.
    EXPECT_EQ(view(id, 0, 0, 5000, 5000, list, exc), 0);
    EXPECT_EQ(list.getNumberOfItems(), 0u);
    ASSERT_EQ(setMainPart(id, "TORVE", exc), 0);
    DynVar all(DYNTEXT_VAR);
    TextVar fileName;
    ASSERT_EQ(build(id, all, fileName, exc), 0);

    // A rectangle much larger than the panel, so that whatever the area contains enters the view
    // at once.
    EXPECT_EQ(view(id, 0, 0, 5000, 5000, list, exc), 0);
    std::vector<Row> rows = rowsOf(list);
    ASSERT_EQ(rows.size(), 1u);
    // A copy, because rows is filled again below, and the later rows are compared with this first
    // one.
    const Row gauge = rows[0];
    EXPECT_TRUE(gauge.visible);
    // A search for the prefix at position 0 alone, which is a test of how the name begins.
    EXPECT_EQ(gauge.widget.rfind("EqpWidget_", 0), 0u);
    EXPECT_EQ(gauge.panel, "objects/VG_NormalAbove.pnl");
    EXPECT_EQ(gauge.eqp, "VGP.TORVE.10");
    EXPECT_EQ(gauge.direction, "left");
    EXPECT_EQ(gauge.color, "vacSynPipe");
    // The same rectangle again: nothing changed.
    EXPECT_EQ(view(id, 0, 0, 5000, 5000, list, exc), 0);
    EXPECT_EQ(list.getNumberOfItems(), 0u);
    // A rectangle just left of the widget: it leaves, at the same place.
    EXPECT_EQ(view(id, 0, 0, gauge.x, 5000, list, exc), 0);
    // The rectangle starts at 0 and is gauge.x wide, so its last column is gauge.x - 1. At x = 40,
    // for example, a width of 40 covers 0 to 39 and misses the widget, while 41 takes in its first
    // column.
    rows = rowsOf(list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].widget, gauge.widget);
    EXPECT_FALSE(rows[0].visible);
    EXPECT_EQ(rows[0].x, gauge.x);
    // One pixel of the widget is enough to show it.
    EXPECT_EQ(view(id, 0, 0, gauge.x + 1, 5000, list, exc), 0);
    rows = rowsOf(list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].visible);
    // After a rebuild the items are new: reported again, with a new name.
    ASSERT_EQ(build(id, all, fileName, exc), 0);
    EXPECT_EQ(view(id, 0, 0, gauge.x + 1, 5000, list, exc), 0);
    rows = rowsOf(list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].visible);
    // The name is new but the place is not. A caller that kept the old name would be talking about
    // a widget of the previous panel.
    EXPECT_NE(rows[0].widget, gauge.widget);
    EXPECT_EQ(rows[0].x, gauge.x);
    EXPECT_EQ(exc.getNumberOfItems(), 0u);
}

TEST_F(FunctionsTest, ViewRowsCarryOffsetsDirectionsAndColours)
{
    const int id = create();
    DynVar exc(DYNTEXT_VAR);
    ASSERT_EQ(setMainPart(id, "XTY", exc), 0);
    // Makes VGP.XTY.3 the active source of VVS.XTYU.5 before the build. The valve then gets a
    // second widget beside its source on the first line, which is the row with the direction right
    // in the list below.
    CtrlCall source;
    source.val(new TextVar("VVS.XTYU.5")).val(new TextVar("VGP.XTY.3")).ref(exc, "exceptionInfo");
    ASSERT_EQ(source.run(host, "ZoltEqpSetActiveSrcName"), 0);
    DynVar all(DYNTEXT_VAR);
    TextVar fileName;
    ASSERT_EQ(build(id, all, fileName, exc), 0);
    DynVar list(DYNDYNANYTYPE_VAR);
    // Covers -10000 to 9999 on both axes, so the widgets of the panel are inside and the list is
    // complete.
    EXPECT_EQ(view(id, -10000, -10000, 20000, 20000, list, exc), 0);
    const std::vector<Row> rows = rowsOf(list);
    // The lines in order (XTY, XTYL, XTYU), their items in order.
    Strings eqps;
    for (const Row &r : rows)
        eqps.push_back(r.eqp + "/" + r.direction);
    EXPECT_EQ(eqps, (Strings{"VVS.XTYU.5/right", "VGP.XTY.3/left", "VVS.XTY.6.R/left", "VVS.XTY.11.B/left",
                             "VVS.XTYL.3/left", "VGP.XTYL.12/left", "VGR.XTYL.12/left", "VPCO.XTYU.1/left",
                             "VVS.XTYU.5/left", "VPCO.XTYU.2/left", "VGP.XTYU.9/left"}));
    for (const Row &r : rows) {
        EXPECT_TRUE(r.visible);
        EXPECT_EQ(r.color, "vacSynPipe") << r.eqp;
    }
    // Row 7 is VPCO.XTYU.1 according to the order checked above, so this index has to move when
    // that list changes.
    EXPECT_EQ(rows[7].panel, "objects/PCO.pnl");
}

// Through the functions: a pool reset between build and view leaves
// nothing to show and no pointer into the destroyed model.
TEST_F(FunctionsTest, ResetBetweenBuildAndView)
{
    const int id = create();
    DynVar exc(DYNTEXT_VAR);
    ASSERT_EQ(setMainPart(id, "XTY", exc), 0);
    DynVar all(DYNTEXT_VAR);
    TextVar fileName;
    ASSERT_EQ(build(id, all, fileName, exc), 0);
    ASSERT_EQ(CtrlCall().run(host, "ZoltReset"), 0);
    // The reset has already removed the panel file, before any further call on the instance.
    EXPECT_TRUE(panelFiles().isEmpty());
    DynVar list(DYNDYNANYTYPE_VAR);
    EXPECT_EQ(view(id, 0, 0, 5000, 5000, list, exc), 0);
    EXPECT_EQ(list.getNumberOfItems(), 0u);
    DynVar names(DYNTEXT_VAR);
    // The instance itself survives the reset and has lost just its area: the message is about the
    // missing area and not about an unknown id.
    EXPECT_EQ(interlocks(id, names, exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynGetInterlockNames", "Area is not set (main part OR two sectors)"));
    exc.clear();
    EXPECT_EQ(build(id, all, fileName, exc), -1);
    EXPECT_EQ(texts(exc), triple("ZoltSynBuild", "Area is not set (main part OR two sectors)"));
    // Reload, new area, build again: the count goes on.
    load(ZOLT_EXAMPLES_DIR "/lines");
    exc.clear();
    ASSERT_EQ(setMainPart(id, "XT", exc), 0);
    EXPECT_EQ(build(id, all, fileName, exc), 0);
    // The count goes on from the build before the reset, which was 1. The refused build in between
    // did not use up a number, so this one is 2.
    EXPECT_EQ(fileName.getValue().toStdString(), "AutoSyn_2_" + std::to_string(id) + "_2.xml");
    EXPECT_EQ(view(id, 0, 0, 5000, 5000, list, exc), 0);
    EXPECT_GT(list.getNumberOfItems(), 0u);
}

TEST_F(FunctionsTest, ArgumentErrorsGoToTheErrorHandler)
{
    const int id = create();
    CtrlCall call;
    // exceptionInfo given as a constant: not a variable the function can write.
    call.val(new IntegerVar(id)).val(new TextVar("XTY")).val(new DynVar(DYNTEXT_VAR), "makeDynString()");
    EXPECT_EQ(call.run(host, "ZoltSynSetAreaMainPart"), -1);
    // These are mistakes in the script's call, so they go to the error log and not to
    // exceptionInfo. Here that could not even be written to.
    ASSERT_EQ(ErrHdl::getLog().size(), 1u);
    EXPECT_EQ(ErrHdl::getLog().back().getCode(), 78);
    EXPECT_EQ(ErrHdl::getLog().back().getNote3().toStdString(), "Argument exceptionInfo is not lvalue");
    // Emptied so that the size of 1 expected below counts the second mistake alone.
    ErrHdl::clearLog();
    // A list of integers where the function wants its list of rows. It can be written to but has
    // the wrong type, which gives another code than the constant above.
    DynVar wrong(DYNINTEGER_VAR);
    DynVar exc(DYNTEXT_VAR);
    CtrlCall view;
    view.val(new IntegerVar(id)).val(new IntegerVar(0)).val(new IntegerVar(0)).val(new IntegerVar(1));
    view.val(new IntegerVar(1)).ref(wrong, "rows").ref(exc, "exceptionInfo");
    EXPECT_EQ(view.run(host, "ZoltSynSetViewArea"), -1);
    ASSERT_EQ(ErrHdl::getLog().size(), 1u);
    EXPECT_EQ(ErrHdl::getLog().back().getCode(), 76);
    ErrHdl::clearLog();
}

// The widgets of a built panel as the generator placed them are the rows the
// view function gives: for a rectangle, the placements whose box meets it are
// exactly the widgets it shows, with the same names and positions; the
// widgets are named in row order, line by line.
TEST_F(FunctionsTest, WidgetPlacementsAreTheWidgetsTheViewShows)
{
    DynVar exc(DYNTEXT_VAR);
    // The active source adds a widget outside the device's own line, so the comparison also covers
    // that kind of placement.
    CtrlCall source;
    source.val(new TextVar("VVS.XTYU.5")).val(new TextVar("VGP.XTY.3")).ref(exc, "exceptionInfo");
    ASSERT_EQ(source.run(host, "ZoltEqpSetActiveSrcName"), 0);
    // Puts the seven values of a widget into one text, so that a mismatch shows a readable row and
    // the two sides can be compared as plain lists.
    const auto rowText = [](const QString &widget, const QString &eqp, int x, int y, const QString &panel,
                            const QString &direction, const QString &color) {
        return QString("%1 %2 %3,%4 %5 %6 %7")
            .arg(widget, eqp, QString::number(x), QString::number(y), panel, direction, color)
            .toStdString();
    };
    // One area of each kind. A single name is taken as a main part and two names as the ends of a
    // sector range.
    for (const Strings &area : {Strings{"XTY"}, Strings{"S.RB2.1", "S.XT.2"}}) {
        const int id = create();
        if (area.size() == 1)
            ASSERT_EQ(setMainPart(id, area[0].c_str(), exc), 0);
        else
            ASSERT_EQ(setSectors(id, area[0].c_str(), area[1].c_str(), exc), 0);
        DynVar all(DYNTEXT_VAR);
        TextVar fileName;
        ASSERT_EQ(build(id, all, fileName, exc), 0);
        Synoptic *syn = Synoptic::find(id);
        ASSERT_TRUE(syn);
        const QList<SynWidgetPlacement> placements = syn->widgetPlacements();
        ASSERT_GT(placements.size(), 3) << area[0];
        // The prefix EqpWidget_ is ten characters long, so mid(10) leaves the number. Numbering
        // goes on from one build to the next, so the first number is read and just the steps after
        // it are checked.
        const int firstNumber = placements.first().widgetName.mid(10).toInt();
        QStringList lineOrder;
        for (const SynLine *line : syn->getLines())
            lineOrder.append(line->getName());
        int lineIndex = 0;
        for (int i = 0; i < placements.size(); ++i) {
            const SynWidgetPlacement &p = placements.at(i);
            const std::string name = p.eqpName.toStdString();
            EXPECT_EQ(p.widgetName, QString("EqpWidget_%1").arg(firstNumber + i));
            ASSERT_TRUE(p.widget && p.eqp);
            EXPECT_EQ(p.eqpName, p.eqp->getName());
            // The panel's position is the corner of the box less the widget's inner offset. With a
            // box at 40,20 and an offset of 3,0 the position is 37,20.
            EXPECT_EQ(p.position, p.rect.topLeft() -
                                      QPoint(p.widget->getInWidgetOffsetX(), p.widget->getInWidgetOffsetY()));
            EXPECT_EQ(p.joint, p.rect.topLeft() + QPoint(p.widget->getConnLineX(), p.widget->getConnLineY()));
            // The box has the widget's size; a sector device's reaches from its
            // widget at the top of the line down to where it stood by its border.
            EXPECT_EQ(p.rect.width(), p.widget->getWidth()) << name;
            if (p.eqp->getType() == ZoltDef::EqpSectorPco)
                EXPECT_GT(p.rect.height(), p.widget->getHeight()) << name;
            else
                EXPECT_EQ(p.rect.height(), p.widget->getHeight()) << name;
            // The index only moves forward. A widget whose line comes earlier than that of the
            // widget before it finds no match, runs the index to the end and fails the check
            // below.
            while (lineIndex < lineOrder.size() && lineOrder.at(lineIndex) != p.lineName)
                ++lineIndex;
            EXPECT_LT(lineIndex, lineOrder.size()) << name << " on " << p.lineName.toStdString();
        }
        // The left half, a band through the middle, the whole panel, nothing.
        const int w = syn->getTotalWidth(), h = syn->getTotalHeight();
        const QRect rects[] = {
            {0, 0, w / 2, h}, {w / 4, h / 3, w / 2, h / 3}, {0, 0, w, h}, {w + 50, 0, 10, 10}};
        // The four rectangles are tried on the same build, each from a clean start. The last
        // begins 50 pixels right of the panel and must give two empty lists.
        for (const QRect &rect : rects) {
            DynVar list(DYNDYNANYTYPE_VAR);
            // Everything hidden first, so that the rows are the widgets inside.
            ASSERT_EQ(view(id, -100000, -100000, 1, 1, list, exc), 0);
            ASSERT_EQ(view(id, rect.x(), rect.y(), rect.width(), rect.height(), list, exc), 0);
            Strings expected, got;
            for (const SynWidgetPlacement &p : placements) {
                // The expected rows come from the boxes of the placements alone, by Qt's own
                // overlap test, and not from the view function that is being checked.
                if (p.rect.intersects(rect))
                    expected.push_back(rowText(p.widgetName, p.eqpName, p.position.x(), p.position.y(),
                                               p.panel, p.direction, p.pipeColor));
            }
            for (const Row &r : rowsOf(list)) {
                EXPECT_TRUE(r.visible);
                got.push_back(rowText(QString::fromStdString(r.widget), QString::fromStdString(r.eqp), r.x,
                                      r.y, QString::fromStdString(r.panel),
                                      QString::fromStdString(r.direction), QString::fromStdString(r.color)));
            }
            // The lists are compared in order, so the view has to report its rows in the order of
            // the placements as well as the right set of them.
            EXPECT_EQ(got, expected) << area[0] << " " << rect.x() << "," << rect.y();
        }
    }
    EXPECT_EQ(exc.getNumberOfItems(), 0u);
}

} // namespace
