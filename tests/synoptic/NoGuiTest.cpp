// Without a QGuiApplication there are no font metrics: the synoptic functions
// still answer, and the build says why it cannot lay out.
#include "ExtensionTestUtil.h"

#include <BitVar.h>
#include <DynVar.h>
#include <TextVar.h>

#include <QTemporaryDir>

// The calls build on one another: the passive load comes before the active one, and the positive
// id from ZoltSynCreate goes into the area, build and release calls. ZoltSynBuild is the one call
// expected to fail, so the checks before it show that the missing GUI application stops only the
// layout.
TEST(NoGuiTest, BuildNeedsAGuiApplication)
{
    QTemporaryDir tmp;
    CtrlHost host;
    ASSERT_TRUE(loadTestLibrary(host, "ZoltData"));
    DynVar exc(DYNTEXT_VAR);
    CtrlCall passive;
    passive.val(new TextVar(ZOLT_EXAMPLES_DIR "/lines")).ref(exc, "exceptionInfo");
    ASSERT_GT(passive.run(host, "ZoltEqpInitPassive"), 0);
    CtrlCall active;
    active.val(new TextVar(ZOLT_EXAMPLES_DIR "/lines")).ref(exc, "exceptionInfo");
    ASSERT_EQ(active.run(host, "ZoltEqpInitActive"), 1);

    CtrlCall create;
    create.val(new TextVar(tmp.path().toStdString())).val(new IntegerVar(1)).val(new TextVar("DejaVu Sans"));
    create.val(new IntegerVar(10)).val(new IntegerVar(50));
    const int id = create.run(host, "ZoltSynCreate");
    ASSERT_GT(id, 0);
    CtrlCall area;
    area.val(new IntegerVar(id)).val(new TextVar("XT")).ref(exc, "exceptionInfo");
    ASSERT_EQ(area.run(host, "ZoltSynSetAreaMainPart"), 0);
    DynVar types(DYNTEXT_VAR);
    DynVar all(DYNTEXT_VAR);
    // The old text makes the later check meaningful: an empty name afterwards proves that the
    // failed build overwrote the argument.
    TextVar fileName("old");
    CtrlCall build;
    build.val(new IntegerVar(id)).val(new DynVar(DYNTEXT_VAR)).val(new BitVar(false));
    build.ref(all, "allTypeNames").ref(fileName, "panelFileName").ref(exc, "exceptionInfo");
    EXPECT_EQ(build.run(host, "ZoltSynBuild"), -1);
    // The message is read at index 2, so the exact size of three is asserted first; a shorter list
    // ends the test before getAt(2).
    ASSERT_EQ(exc.getNumberOfItems(), 3u);
    EXPECT_EQ(exc.getAt(2)->formatValue().toStdString(),
              "ZoltSynBuild(): Failed to build synoptic: text measurement needs a GUI application");
    EXPECT_EQ(fileName.getValue().toStdString(), "");
    CtrlCall release;
    release.val(new IntegerVar(id)).ref(exc, "exceptionInfo");
    EXPECT_EQ(release.run(host, "ZoltSynRelease"), 0);
    CtrlCall().run(host, "ZoltReset");
}
