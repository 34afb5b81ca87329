// The platform stand-in: variable conversions, dyn and anytype ownership,
// argument expressions, error handling and the host's loading checks.
#include "ExtensionTestUtil.h"

#include <AnyTypeVar.h>
#include <BaseExternHdl.h>
#include <BitVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <TextVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace
{

// One row of the conversion table: what to assign, to which type, and what is left in the target.
struct ConversionCase {
    const char *what;
    // A factory and not a pointer, so the variable is created when its row runs and the loop can
    // own and delete it.
    std::function<Variable *()> source;
    VariableType target;
    bool ok;
    // Null leaves the value unchecked. Failing rows may still give a text: it is then what the
    // fresh target shows after the refused assignment.
    const char *formatted; // value of the target after the assignment
};

// A successful assign does not mean the source was meaningful: "abc" to int succeeds and yields 0.
// Refusals are kept for sources without a usable value, such as a dyn, an empty anytype or a time
// out of range.
TEST(VariableTest, AssignmentConvertsAsTheTargetDefines)
{
    // Floats are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, and out-of-range numbers stop
    // at the limit: 1e20 becomes 2147483647 and -1 as unsigned becomes 0. Times differ: a float
    // whose seconds do not fit is refused. A time assigned to int keeps the seconds and drops the
    // nanoseconds.
    const ConversionCase cases[] = {
        {"text to int", [] { return new TextVar("42"); }, INTEGER_VAR, true, "42"},
        {"non-number text to int", [] { return new TextVar("abc"); }, INTEGER_VAR, true, "0"},
        {"float to int truncates", [] { return new FloatVar(2.9); }, INTEGER_VAR, true, "2"},
        {"negative float to int truncates", [] { return new FloatVar(-2.9); }, INTEGER_VAR, true, "-2"},
        {"huge float to int saturates", [] { return new FloatVar(1e20); }, INTEGER_VAR, true, "2147483647"},
        {"negative int to uint clamps", [] { return new IntegerVar(-1); }, UINTEGER_VAR, true, "0"},
        {"int to bool", [] { return new IntegerVar(0); }, BIT_VAR, true, "FALSE"},
        {"text TRUE to bool", [] { return new TextVar("TRUE"); }, BIT_VAR, true, "TRUE"},
        {"int to string", [] { return new IntegerVar(-5); }, TEXT_VAR, true, "-5"},
        {"float to string", [] { return new FloatVar(0.5); }, TEXT_VAR, true, "0.5"},
        {"bool to string", [] { return new BitVar(true); }, TEXT_VAR, true, "TRUE"},
        {"uint to float", [] { return new UIntegerVar(4000000000u); }, FLOAT_VAR, true, "4000000000"},
        {"anytype to float", [] { return new AnyTypeVar(new IntegerVar(3)); }, FLOAT_VAR, true, "3"},
        {"empty anytype to int", [] { return new AnyTypeVar; }, INTEGER_VAR, false, "0"},
        {"dyn to int", [] { return new DynVar(DYNINTEGER_VAR); }, INTEGER_VAR, false, "0"},
        {"dyn to string", [] { return new DynVar(DYNTEXT_VAR); }, TEXT_VAR, false, ""},
        {"time to int", [] { return new TimeVar(1700000000, 5); }, INTEGER_VAR, true, "1700000000"},
        {"text to time", [] { return new TextVar("x"); }, TIME_VAR, false, nullptr},
        {"float beyond a time's seconds to time", [] { return new FloatVar(4.29496e300); }, TIME_VAR, false, nullptr},
        {"negative float beyond a time's seconds to time", [] { return new FloatVar(-1e19); }, TIME_VAR, false, nullptr},
        {"infinite float to time", [] { return new FloatVar(HUGE_VAL); }, TIME_VAR, false, nullptr},
    };
    for (const ConversionCase &c : cases) {
        std::unique_ptr<Variable> src(c.source());
        std::unique_ptr<Variable> dst(Variable::create(c.target));
        // create returns null for a type it cannot build, and the lines below dereference dst, so
        // the test has to stop here.
        ASSERT_TRUE(dst);
        EXPECT_EQ(dst->assign(*src), c.ok) << c.what;
        // Assignment converts the value and leaves the target's own type as it was, also after a
        // refusal.
        EXPECT_EQ(dst->isA(), c.target) << c.what;
        if (c.formatted) {
            EXPECT_EQ(dst->formatValue().toStdString(), c.formatted) << c.what;
        }
    }
}

// The codes are compared with literal numbers, not with the enumerators, so that a renumbering of
// the enumerators is noticed here.
TEST(VariableTest, TypeCodesAndNames)
{
    EXPECT_EQ(TimeVar().isA(), 0x30000);
    EXPECT_EQ(BitVar().isA(), 0x40000);
    EXPECT_EQ(IntegerVar().isA(), 0x50000);
    EXPECT_EQ(UIntegerVar().isA(), 0x60000);
    EXPECT_EQ(FloatVar().isA(), 0x70000);
    EXPECT_EQ(TextVar().isA(), 0x80000);
    EXPECT_EQ(DynVar(DYNTIME_VAR).isA(), 0xd0000);
    EXPECT_EQ(DynVar(DYNINTEGER_VAR).isA(), 0xf0000);
    EXPECT_EQ(DynVar(DYNTEXT_VAR).isA(), 0x120000);
    EXPECT_EQ(DynVar(DYNANYTYPE_VAR).isA(), 0x230000);
    EXPECT_EQ(DynVar(DYNDYNANYTYPE_VAR).isA(), 0x240000);
    // Nesting is undone one level at a time: a dyn_dyn_anytype holds dyn_anytype elements, not
    // anytype ones.
    EXPECT_EQ(DynVar::elementTypeOf(DYNDYNANYTYPE_VAR), DYNANYTYPE_VAR);
    EXPECT_EQ(DynVar::elementTypeOf(DYNTEXT_VAR), TEXT_VAR);
    EXPECT_STREQ(Variable::typeName(DYNDYNANYTYPE_VAR), "dyn_dyn_anytype");
    EXPECT_EQ(Variable::create(NO_VAR), nullptr);
}

TEST(VariableTest, TimeKeepsNanosecondsNormalised)
{
    // One nanosecond before second 10: a second is borrowed, which leaves 9 s and 999999999 ns.
    TimeVar t(10, -1);
    EXPECT_EQ(t.getSeconds(), 9);
    EXPECT_EQ(t.getNanoSeconds(), 999999999);
    // The surplus carries over: 2123456789 ns is 2 s and 123456789 ns, and the milliseconds are
    // the whole part of that rest, 123.
    t.setValue(0, 2123456789);
    EXPECT_EQ(t.getSeconds(), 2);
    EXPECT_EQ(t.getMilliSeconds(), 123);
    // 1.25 is exact in binary, so the fraction gives precisely 250000000 ns and the test needs no
    // tolerance.
    FloatVar f(1.25);
    ASSERT_TRUE(t.assign(f));
    EXPECT_EQ(t.getSeconds(), 1);
    EXPECT_EQ(t.getNanoSeconds(), 250000000);
}

TEST(DynVarTest, AppendConvertsAndIndexesFromOne)
{
    DynVar d(DYNTEXT_VAR);
    // The const reference form converts to the element type: the integer 5 is stored as the text
    // "5".
    EXPECT_TRUE(d.append(IntegerVar(5)));
    // The pointer form takes over the object, which is why the test does not delete it.
    EXPECT_TRUE(d.append(new TextVar("b")));
    // A dyn cannot become a text element; the refused append leaves the count at 2.
    EXPECT_FALSE(d.append(DynVar(DYNINTEGER_VAR)));
    ASSERT_EQ(d.getNumberOfItems(), 2u);
    // Valid positions run from 1 to the count. Both 0 and 3 lie outside and give null, not an
    // exception or a default element.
    EXPECT_EQ(d.getAt(0), nullptr);
    EXPECT_EQ(d.getAt(3), nullptr);
    EXPECT_EQ(static_cast<TextVar *>(d.getAt(1))->getValue().toStdString(), "5");
    // The search converts as append does: the integer 5 finds "5", while the text "5 " with its
    // trailing blank is a different value.
    EXPECT_TRUE(d.isIn(IntegerVar(5)));
    EXPECT_TRUE(d.isIn(TextVar("b")));
    EXPECT_FALSE(d.isIn(TextVar("5 ")));

    std::string walked;
    // getNextVar takes no argument, so the dyn itself remembers the position: two interleaved
    // walks over one dyn would disturb each other.
    for (Variable *v = d.getFirstVar(); v; v = d.getNextVar())
        walked += v->formatValue().toStdString() + ";";
    EXPECT_EQ(walked, "5;b;");
    d.clear();
    EXPECT_EQ(d.getNumberOfItems(), 0u);
    EXPECT_EQ(d.getFirstVar(), nullptr);
}

TEST(DynVarTest, AssignmentConvertsElementsOrFailsWhole)
{
    DynVar ints(DYNINTEGER_VAR);
    ints.append(IntegerVar(1));
    ints.append(IntegerVar(2));
    DynVar texts(DYNTEXT_VAR);
    ASSERT_TRUE(texts.assign(ints));
    EXPECT_EQ(texts.formatValue().toStdString(), "1 | 2");

    DynVar anys(DYNANYTYPE_VAR);
    ASSERT_TRUE(anys.assign(ints));
    // The wrapping is checked as well as the content: an element is an AnyTypeVar that still holds
    // an integer, not a text or a bare integer.
    ASSERT_EQ(anys.getAt(2)->isA(), ANYTYPE_VAR);
    EXPECT_EQ(static_cast<AnyTypeVar *>(anys.getAt(2))->getVar()->isA(), INTEGER_VAR);

    DynVar nested(DYNDYNANYTYPE_VAR);
    // The dyn goes in as one element with two items inside; append does not spread it into two
    // elements.
    EXPECT_TRUE(nested.append(ints));
    ASSERT_EQ(nested.getAt(1)->isA(), DYNANYTYPE_VAR);
    EXPECT_EQ(static_cast<DynVar *>(nested.getAt(1))->getNumberOfItems(), 2u);

    // A scalar becomes a one-element dyn; a failed conversion keeps the old elements.
    ASSERT_TRUE(ints.assign(TextVar("7")));
    EXPECT_EQ(ints.formatValue().toStdString(), "7");
    // The nested dyn's element is itself a dyn and cannot become an int. The target must still
    // read 7, not be empty or half filled.
    EXPECT_FALSE(ints.assign(nested));
    EXPECT_EQ(ints.formatValue().toStdString(), "7");
}

TEST(AnyTypeVarTest, OwnsWhatItHolds)
{
    AnyTypeVar any(new IntegerVar(1));
    any.setVar(new TextVar("x")); // the IntegerVar is deleted (checked by the sanitizer run)
    // The clone has to be deep: any is emptied on the next line, and the copy must still hold its
    // text.
    std::unique_ptr<Variable> copy(any.clone());
    any.setVar(nullptr);
    ASSERT_EQ(static_cast<AnyTypeVar *>(copy.get())->getVar()->isA(), TEXT_VAR);
    AnyTypeVar other;
    other.assign(*copy);
    EXPECT_TRUE(other.isEqual(*copy));
    // Equal content in separate objects. If both held the same pointer, the two owners would
    // delete it twice.
    EXPECT_NE(static_cast<AnyTypeVar *>(copy.get())->getVar(), other.getVar());
}

// The target is what tells a literal from a variable: a constant yields null, so a reference
// argument has nothing to write to, while a reference yields the address of the caller's variable.
// Arguments are reached by following getNext from the first one, and null ends the chain.
TEST(CtrlExprTest, ConstantHasNoTarget)
{
    // The reference expression points at this local, so it has to outlive the use of the list.
    IntegerVar var(4);
    ExprList list;
    list.append(CtrlExpr::constant(new IntegerVar(3), "3"));
    list.append(CtrlExpr::reference(&var, "var"));
    CtrlExpr *first = list.getFirst();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getTarget(nullptr), nullptr);
    EXPECT_EQ(static_cast<const IntegerVar *>(first->evaluate(nullptr))->getValue(), 3);
    CtrlExpr *second = first->getNext();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getTarget(nullptr), &var);
    EXPECT_EQ(second->getText().toStdString(), "var");
    EXPECT_EQ(second->getNext(), nullptr);
    EXPECT_EQ(list.getNumberOfItems(), 2u);
}

TEST(ErrHdlTest, LogsAndTellsTheListener)
{
    // The log is static and shared by the whole process; entries left by an earlier test would
    // spoil the count of 2 below.
    ErrHdl::clearLog();
    std::vector<int> seen;
    // The lambda holds a reference to the local vector, so the listener must be removed before
    // this test returns, or a later error would write to a dead object.
    ErrHdl::setListener([&seen](const ErrClass &e) { seen.push_back(e.getCode()); });
    ErrHdl::error(ErrClass(PRIO_WARNING, ERR_CONTROL, 75, "a", "b", "c"));
    // An empty listener turns notification off while logging goes on: the next error reaches the
    // log but not seen.
    ErrHdl::setListener(ErrHdl::Listener());
    ErrHdl::error(ErrClass(PRIO_SEVERE, ERR_IMPL, 76));
    // Stops the test here on a wrong count, before the log is indexed.
    ASSERT_EQ(ErrHdl::getLog().size(), 2u);
    EXPECT_EQ(ErrHdl::getLog()[0].getNote3().toStdString(), "c");
    EXPECT_EQ(seen, std::vector<int>{75});
    ErrHdl::clearLog();
}

// The result has one flag per argument, in order, and both '&' and '*' set it. An empty list gives
// an empty vector, not a single false.
TEST(CtrlHostTest, ReferenceArgumentsOfADescription)
{
    EXPECT_EQ(CtrlHost::referenceArguments("()"), std::vector<bool>{});
    EXPECT_EQ(CtrlHost::referenceArguments("(string a, dyn_string &b)"), (std::vector<bool>{false, true}));
    EXPECT_EQ(CtrlHost::referenceArguments("(int id, time *nextTs, int x)"),
              (std::vector<bool>{false, true, false}));
}

TEST(CtrlHostTest, LoadsAnExtensionOnce)
{
    CtrlHost host;
    BaseExternHdl *a = loadTestLibrary(host, "ZoltFrameTestExt");
    ASSERT_TRUE(a);
    // The first extension loaded has no handler behind it, so its next pointer is null.
    EXPECT_EQ(a->getNext(), nullptr);
    std::string error;
    // Loading the same path again must hand back the existing handler. A second one would offer
    // the same functions twice.
    EXPECT_EQ(host.loadLibrary(CtrlHost::findLibrary("ZoltFrameTestExt", testLibDirs()), error), a);
    CtrlHost::Function f;
    ASSERT_TRUE(host.findFunction("FrameAppend", f));
    // The number is the row in the extension's function table: FrameAppend is the last of 7 rows,
    // so 6, and FrameArgs is the first, so 0.
    EXPECT_EQ(f.number, 6u);
    EXPECT_EQ(f.handler, a);
    EXPECT_FALSE(host.findFunction("NoSuchFunction", f));
    EXPECT_EQ(a->getFuncNum("FrameArgs"), 0);
    EXPECT_EQ(a->getFunctionCount(), 7u);
}

// A refusal has two parts, a null handler and a message that names the cause. The first two
// libraries exist and load but fail a check; the last path cannot be loaded at all.
TEST(CtrlHostTest, RefusesLibrariesThatAreNotExtensions)
{
    struct Case {
        const char *library;
        const char *expected; // part of the message
    } cases[] = {
        {"ZoltNoEntryTestExt", "is not a CTRL extension: it does not export getVersionString"},
        {"ZoltOldVersionTestExt", "is built for API version 315000, expected 316000"},
    };
    for (const Case &c : cases) {
        // A fresh host for each library, so one refusal cannot influence the next.
        CtrlHost host;
        std::string path = CtrlHost::findLibrary(c.library, testLibDirs());
        // Makes sure the file was found; otherwise the null below could come from a missing
        // library and not from the check under test.
        ASSERT_FALSE(path.empty()) << c.library;
        std::string error;
        EXPECT_EQ(host.loadLibrary(path, error), nullptr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    CtrlHost host;
    std::string error;
    EXPECT_EQ(host.loadLibrary("/nonexistent/libX.so", error), nullptr);
    // rfind with position 0 tests for a prefix. The text after the colon is left open and shown in
    // the output on failure.
    EXPECT_EQ(error.rfind("cannot load library /nonexistent/libX.so: ", 0), 0u) << error;
}

TEST(CtrlHostTest, FindsLibrariesInDirectoryOrder)
{
    // A directory without the file is passed over and the next one tried; the bare name gains
    // "lib" in front and ".so" behind.
    EXPECT_EQ(CtrlHost::findLibrary("ZoltFrameTestExt", {"/nonexistent", ZOLT_LIB_DIR}),
              std::string(ZOLT_LIB_DIR) + "/libZoltFrameTestExt.so");
    EXPECT_EQ(CtrlHost::findLibrary("ZoltFrameTestExt", {"/nonexistent"}), "");
    // A name that is already a path is not looked up in the directories: libZoltData.so is sought
    // where the path says, and the result is empty.
    EXPECT_EQ(CtrlHost::findLibrary("/nonexistent/libZoltData.so", {ZOLT_LIB_DIR}), "");
    // An empty name must not yield a directory or a file called "lib.so".
    EXPECT_EQ(CtrlHost::findLibrary("", {ZOLT_LIB_DIR}), "");
}

// A program linked with an extension library must call into that copy: a
// second copy found through the search directories (an installed one, say)
// would hold a second model. The test program links ZoltCtrlPlatform.
TEST(CtrlHostTest, LocatesTheCopyTheProcessAlreadyHolds)
{
    const std::string linked = CtrlHost::loadedLibrary("ZoltCtrlPlatform");
    ASSERT_FALSE(linked.empty());
    // Canonical paths are compared because the loader may report the same file through a symbolic
    // link or another spelling.
    EXPECT_EQ(QFileInfo(QString::fromStdString(linked)).canonicalFilePath(),
              QFileInfo(QString(ZOLT_LIB_DIR "/libZoltCtrlPlatform.so")).canonicalFilePath());
    EXPECT_EQ(CtrlHost::loadedLibrary("ZoltNoSuchLibrary"), "");
    EXPECT_EQ(CtrlHost::loadedLibrary("ZoltCtrl"), ""); // a prefix of a held name is not that name
    EXPECT_EQ(CtrlHost::loadedLibrary(""), "");

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString copy = elsewhere.filePath("libZoltCtrlPlatform.so");
    // A real second file, so that the search has something wrong to find. The temporary directory
    // removes it at the end.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(linked), copy));
    const std::vector<std::string> dirs{elsewhere.path().toStdString()};
    // Proves that the copy can be found by searching. Without this, the next check would pass even
    // if the held library were given no preference.
    EXPECT_EQ(CtrlHost::findLibrary("ZoltCtrlPlatform", dirs), copy.toStdString());
    // With the same directories, the path already held by the process wins over the copy.
    EXPECT_EQ(CtrlHost::locateLibrary("ZoltCtrlPlatform", dirs), linked);
    // Not held: the search directories decide.
    EXPECT_EQ(CtrlHost::locateLibrary("ZoltFrameTestExt", {ZOLT_LIB_DIR}),
              std::string(ZOLT_LIB_DIR) + "/libZoltFrameTestExt.so");
}

} // namespace
