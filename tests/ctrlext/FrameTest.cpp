// The extension frame, driven through the host by the test extension.
#include "ExtensionTestUtil.h"

#include <AnyTypeVar.h>
#include <BaseExternHdl.h>
#include <BitVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <TextVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>

#include <functional>

namespace
{

// Exercises what the extension functions share: fetching arguments by their description, reporting
// failures, appending to lists and converting between CTRL values and Qt variants. Most tests
// build a CtrlCall and run it by name through the host; those that need a chosen function number
// or one thread for two calls use handler->execute instead. A failed fetch returns -1 and is
// reported twice, in the log shared through ErrHdl and in the error list of the calling thread.
// That log outlives a single call, so SetUp, TearDown and the case loops clear it before errors
// are counted.
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before loading, not after, so anything the loading itself logs would fail the
        // tests that expect an empty log.
        ErrHdl::clearLog();
        handler = loadTestLibrary(host, "ZoltFrameTestExt");
        ASSERT_TRUE(handler);
    }
    void TearDown() override { ErrHdl::clearLog(); }

    CtrlHost host;
    // Stays null if loading fails; the ASSERT in SetUp then keeps the test bodies from using it.
    BaseExternHdl *handler = nullptr;
};

// One call covers the whole path: constants are converted to the declared types, the two
// references are read, and the results are written back to the same variables.
TEST_F(FrameTest, FetchesInputsConvertsThemAndWritesOutputsInPlace)
{
    DynVar inOut(DYNINTEGER_VAR);
    inOut.append(IntegerVar(5));
    DynVar exceptionInfo = CtrlCall::dynString({"old"});
    CtrlCall call;
    // "42" is a string where an int is declared: inputs convert, without a type check.
    call.val(new TextVar("\xe9t\xe9"))
        .val(new TextVar("42"))
        .ref(inOut, "inOut")
        .ref(exceptionInfo, "exceptionInfo");
    EXPECT_EQ(call.run(host, "FrameArgs"), 1); // the input copy of inOut had one element
    // The function appends the converted 42 to the 5 already there, so the old content survives
    // the write-back. The return value 1 was taken before that.
    EXPECT_EQ(texts(inOut), (std::vector<std::string>{"5", "42"}));
    // The Latin-1 name comes back unchanged.
    EXPECT_EQ(texts(exceptionInfo), (std::vector<std::string>{"old", "ERROR", "FrameArgs(): \xe9t\xe9", ""}));
    EXPECT_TRUE(ErrHdl::getLog().empty());
    // A successful call must leave the thread's own error list empty too, not only the shared log.
    EXPECT_TRUE(call.thread.getLastErrors().empty());
}

struct FailureCase {
    const char *what;
    const char *function;
    // Adds the arguments of the case to the call. The two lists are the dyn_int and dyn_string
    // variables that the loop creates anew for each case; a case leaves unnamed what it does not
    // need.
    std::function<void(CtrlCall &, DynVar &, DynVar &)> build;
    // Priority and type are 2 and 3 for a bad argument, but 1 and 0 for a bad description in the
    // extension itself.
    int prio;
    int type;
    int code;
    const char *message;
};

// Fetching stops at the first failure: without arguments all four are missing, yet only the first,
// text, is reported. The message for a missing argument or a constant uses the declared name, the
// one for a wrong type uses the text from the script.
TEST_F(FrameTest, EveryArgumentFailureIsReportedToThePlatform)
{
    const FailureCase cases[] = {
        {"missing last argument", "FrameArgs",
         [](CtrlCall &c, DynVar &ints, DynVar &) {
             c.val(new TextVar("x")).val(new IntegerVar(1)).ref(ints, "ints");
         },
         2, 3, 75, "exceptionInfo argument missing"},
        {"no argument at all", "FrameArgs", [](CtrlCall &, DynVar &, DynVar &) {}, 2, 3, 75,
         "text argument missing"},
        {"constant where a reference is declared", "FrameArgs",
         [](CtrlCall &c, DynVar &, DynVar &exc) {
             // The type is right, only the reference is missing, so the code is 78 and not 76. The
             // text "makeDynInt()" does not appear in the message, which names the parameter
             // inOut.
             c.val(new TextVar("x")).val(new IntegerVar(1)).val(new DynVar(DYNINTEGER_VAR), "makeDynInt()");
             c.ref(exc, "exceptionInfo");
         },
         2, 3, 78, "Argument inOut is not lvalue"},
        {"variable of another type", "FrameArgs",
         [](CtrlCall &c, DynVar &, DynVar &exc) {
             // The dyn_string is passed twice: as inOut it has the wrong type and is reported as
             // "names"; as exceptionInfo it would be accepted.
             c.val(new TextVar("x")).val(new IntegerVar(1)).ref(exc, "names").ref(exc, "exceptionInfo");
         },
         2, 3, 76, "names"},
        {"dyn_int where dyn_string is declared", "FrameArgs",
         [](CtrlCall &c, DynVar &ints, DynVar &) {
             c.val(new TextVar("x")).val(new IntegerVar(1)).ref(ints, "ints").ref(ints, "counts");
         },
         2, 3, 76, "counts"},
        {"invalid descriptor", "FrameBadDescr", [](CtrlCall &, DynVar &, DynVar &) {}, 1, 0, 76,
         "Invalid argument description in DLL implementation"},
    };
    for (const FailureCase &c : cases) {
        ErrHdl::clearLog();
        DynVar ints(DYNINTEGER_VAR);
        DynVar exceptionInfo(DYNTEXT_VAR);
        CtrlCall call;
        call.thread.setLocation("test.ctl:1");
        c.build(call, ints, exceptionInfo);
        EXPECT_EQ(call.run(host, c.function), -1) << c.what;
        // ASSERT, because the next line takes element 0, which must exist.
        ASSERT_EQ(ErrHdl::getLog().size(), 1u) << c.what;
        const ErrClass &e = ErrHdl::getLog()[0];
        EXPECT_EQ(e.getPriority(), c.prio) << c.what;
        EXPECT_EQ(e.getErrType(), c.type) << c.what;
        EXPECT_EQ(e.getCode(), c.code) << c.what;
        // The three notes split the report: where in the script, which function, and what was
        // wrong.
        EXPECT_EQ(e.getNote1().toStdString(), "test.ctl:1") << c.what;
        EXPECT_EQ(e.getNote2().toStdString(), c.function) << c.what;
        EXPECT_EQ(e.getNote3().toStdString(), c.message) << c.what;
        // The thread must hold the same error, as a script sees its last errors there.
        ASSERT_EQ(call.thread.getLastErrors().size(), 1u) << c.what;
        EXPECT_EQ(call.thread.getLastErrors()[0].getCode(), c.code) << c.what;
        // Nothing is written into the script's variables when the fetch fails.
        EXPECT_EQ(ints.getNumberOfItems(), 0u) << c.what;
        EXPECT_EQ(exceptionInfo.getNumberOfItems(), 0u) << c.what;
    }
}

// Both calls must use the same thread, which CtrlCall::run would not allow since it uses its own.
// The first call fails on purpose and leaves one error; the second succeeds and must find the list
// emptied.
TEST_F(FrameTest, EachCallStartsWithAnEmptyLastErrorList)
{
    CtrlThread thread;
    ExprList none;
    const Variable *r = handler->execute("FrameArgs", 0, &none, nullptr, &thread);
    ASSERT_TRUE(r);
    EXPECT_EQ(thread.getLastErrors().size(), 1u);
    DynVar a(DYNANYTYPE_VAR), s(DYNTEXT_VAR), i(DYNINTEGER_VAR), f(DYNFLOAT_VAR), b(DYNBIT_VAR);
    CtrlCall call;
    // The order matters: FrameAppend takes its anytype, string, int, float and bool lists in this
    // sequence, and a swapped pair would fail the type check.
    for (Variable *v : std::initializer_list<Variable *>{&a, &s, &i, &f, &b})
        call.ref(*v, "v");
    r = handler->execute("FrameAppend", 6, call.list(), nullptr, &thread);
    EXPECT_EQ(static_cast<const IntegerVar *>(r)->getValue(), 0);
    EXPECT_TRUE(thread.getLastErrors().empty());
}

// 7 is the first number past the table, since FrameAppend is number 6. Number 0 with the same
// empty list reports a missing argument, so the empty logs show that the number is checked before
// any argument is fetched.
TEST_F(FrameTest, FunctionNumberBeyondTheTableGivesMinusOneSilently)
{
    CtrlThread thread;
    ExprList none;
    for (unsigned int number : {7u, 23u, 1000u}) {
        const Variable *r = handler->execute("FrameArgs", number, &none, nullptr, &thread);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->isA(), INTEGER_VAR);
        EXPECT_EQ(static_cast<const IntegerVar *>(r)->getValue(), -1);
    }
    EXPECT_TRUE(ErrHdl::getLog().empty());
    EXPECT_TRUE(thread.getLastErrors().empty());
}

// Two messages after one old entry give 1 + 2 * 3 = 7 entries, while the return value counts the
// messages. The "%1" must come back as it is, which guards against the text being used as a
// QString::arg pattern.
TEST_F(FrameTest, ExceptionListsKeepTheirOrderAndLatin1Characters)
{
    DynVar exceptionInfo = CtrlCall::dynString({"earlier"});
    CtrlCall call;
    call.val(dynText({"first %1", "caf\xe9"})).ref(exceptionInfo, "exceptionInfo");
    EXPECT_EQ(call.run(host, "FrameExceptions"), 2);
    EXPECT_EQ(texts(exceptionInfo),
              (std::vector<std::string>{"earlier", "ERROR", "FrameExceptions(): first %1", "", "ERROR",
                                        "FrameExceptions(): caf\xe9", ""}));
}

struct AnyCase {
    const char *what;
    // A function rather than a value, because the call takes ownership: each case creates its
    // variable only when it runs.
    std::function<Variable *()> value;
    int rc;
    const char *typeName; // of the Qt variant, or the error message when rc is 0
    const char *text;
};

// Text always becomes a uint, and text that is not a whole unsigned number gives 0 without an
// error: "12a" is 0, not 12. Only empty text is refused. 4000000000 lies above the largest int,
// 2147483647, so it shows that uint values are not squeezed through int.
TEST_F(FrameTest, AnyToVariantCases)
{
    const AnyCase cases[] = {
        {"bool", [] { return new BitVar(true); }, 1, "bool", "true"},
        {"int", [] { return new IntegerVar(-3); }, 1, "int", "-3"},
        {"uint", [] { return new UIntegerVar(4000000000u); }, 1, "uint", "4000000000"},
        {"float narrows", [] { return new FloatVar(0.5); }, 1, "float", "0.5"},
        {"number text", [] { return new TextVar("42"); }, 1, "uint", "42"},
        {"letters", [] { return new TextVar("abc"); }, 1, "uint", "0"},
        {"negative text", [] { return new TextVar("-5"); }, 1, "uint", "0"},
        {"trailing letter", [] { return new TextVar("12a"); }, 1, "uint", "0"},
        {"empty text", [] { return new TextVar(""); }, 0, "Unsupported data type 524288", nullptr},
        {"time", [] { return new TimeVar(1, 0); }, 0, "Unsupported data type 196608", nullptr},
        {"dyn", [] { return new AnyTypeVar(new DynVar(DYNINTEGER_VAR)); }, 0, "Unsupported data type 983040",
         nullptr},
        {"nothing held", [] { return new AnyTypeVar; }, 0, "Empty value", nullptr},
    };
    for (const AnyCase &c : cases) {
        ErrHdl::clearLog();
        TextVar typeName("-"), text("-");
        CtrlCall call;
        call.val(c.value()).ref(typeName, "typeName").ref(text, "text");
        EXPECT_EQ(call.run(host, "FrameAnyToVariant"), c.rc) << c.what;
        // On success both outputs must have replaced the "-"; on refusal the typeName column holds
        // the error message instead, and text is not used.
        if (c.rc == 1) {
            EXPECT_EQ(typeName.getValue().toStdString(), c.typeName) << c.what;
            EXPECT_EQ(text.getValue().toStdString(), c.text) << c.what;
            EXPECT_TRUE(ErrHdl::getLog().empty()) << c.what;
        } else {
            ASSERT_EQ(ErrHdl::getLog().size(), 1u) << c.what;
            EXPECT_EQ(ErrHdl::getLog()[0].getCode(), 51) << c.what;
            EXPECT_EQ(ErrHdl::getLog()[0].getNote3().toStdString(), c.typeName) << c.what;
        }
    }
}

// 0.1 has no exact binary form, so narrowing it to float and widening it again gives
// 0.10000000149011612. A value such as 0.5 would survive unchanged and prove nothing.
TEST_F(FrameTest, FloatGoesThroughSinglePrecision)
{
    AnyTypeVar back;
    CtrlCall call;
    call.val(new FloatVar(0.1)).ref(back, "back");
    EXPECT_EQ(call.run(host, "FrameRoundTrip"), 1);
    // The anytype starts empty, so this must hold before the pointer is used below.
    ASSERT_TRUE(back.getVar());
    ASSERT_EQ(back.getVar()->isA(), FLOAT_VAR);
    EXPECT_EQ(static_cast<FloatVar *>(back.getVar())->getValue(), static_cast<double>(0.1f));
    EXPECT_NE(static_cast<FloatVar *>(back.getVar())->getValue(), 0.1);
}

// The kind text selects the variant that the extension builds. The return value is 0 even for a
// refused type, so a refusal can be recognised only by the log entry with code 51 and by the
// unchanged anytype.
TEST_F(FrameTest, VariantToAnyCases)
{
    struct Case {
        const char *kind;
        VariableType type; // NO_VAR: refused, the anytype keeps its old value
        const char *formatted;
        const char *error;
    } cases[] = {
        {"bool", BIT_VAR, "TRUE", nullptr},
        {"int", INTEGER_VAR, "-7", nullptr},
        {"uint", UINTEGER_VAR, "4000000000", nullptr},
        {"double", FLOAT_VAR, "2.25", nullptr},
        {"float", FLOAT_VAR, "0.10000000149011612", nullptr},
        {"string", NO_VAR, nullptr, "Unsupported QVariant type 10"},
        {"longlong", NO_VAR, nullptr, "Unsupported QVariant type 4"},
        {"invalid", NO_VAR, nullptr, "Unsupported QVariant type 0"},
    };
    for (const Case &c : cases) {
        ErrHdl::clearLog();
        // The 99 tells a refused conversion from one that clears or replaces the value.
        AnyTypeVar result(new IntegerVar(99));
        CtrlCall call;
        call.val(new TextVar(c.kind)).ref(result, "result");
        EXPECT_EQ(call.run(host, "FrameVariantToAny"), 0) << c.kind;
        ASSERT_TRUE(result.getVar()) << c.kind;
        if (c.type != NO_VAR) {
            EXPECT_EQ(result.getVar()->isA(), c.type) << c.kind;
            EXPECT_EQ(result.getVar()->formatValue().toStdString(), c.formatted) << c.kind;
            EXPECT_TRUE(ErrHdl::getLog().empty()) << c.kind;
        } else {
            EXPECT_EQ(result.getVar()->formatValue().toStdString(), "99") << c.kind;
            ASSERT_EQ(ErrHdl::getLog().size(), 1u) << c.kind;
            EXPECT_EQ(ErrHdl::getLog()[0].getCode(), 51) << c.kind;
            EXPECT_EQ(ErrHdl::getLog()[0].getNote3().toStdString(), c.error) << c.kind;
        }
    }
}

// The extension appends fixed values to five empty lists. Repeated values and empty text remain
// entries of their own, as "a", "a" and 1, 1 show.
TEST_F(FrameTest, AppendOperations)
{
    DynVar anys(DYNANYTYPE_VAR), strings(DYNTEXT_VAR), ints(DYNINTEGER_VAR), floats(DYNFLOAT_VAR),
        bools(DYNBIT_VAR);
    CtrlCall call;
    call.ref(anys, "anys")
        .ref(strings, "strings")
        .ref(ints, "ints")
        .ref(floats, "floats")
        .ref(bools, "bools");
    EXPECT_EQ(call.run(host, "FrameAppend"), 0);

    ASSERT_EQ(anys.getNumberOfItems(), 5u);
    // The expected type inside each anytype. getAt counts from 1 while this array counts from 0,
    // hence held[i - 1].
    const VariableType held[] = {INTEGER_VAR, FLOAT_VAR, TEXT_VAR, TEXT_VAR, BIT_VAR};
    for (unsigned int i = 1; i <= 5; ++i) {
        // Each entry is checked in two steps: the list element must itself be an anytype, and only
        // then is the cast to reach the held value valid.
        ASSERT_EQ(anys.getAt(i)->isA(), ANYTYPE_VAR);
        ASSERT_TRUE(static_cast<AnyTypeVar *>(anys.getAt(i))->getVar());
        EXPECT_EQ(static_cast<AnyTypeVar *>(anys.getAt(i))->getVar()->isA(), held[i - 1]);
    }
    // The second value has passed through single precision, like the one in
    // FloatGoesThroughSinglePrecision.
    EXPECT_EQ(texts(anys), (std::vector<std::string>{"7", "0.10000000149011612", "", "x", "TRUE"}));
    EXPECT_EQ(texts(strings), (std::vector<std::string>{"a", "a", "", "\xe9", "?"}));
    EXPECT_EQ(texts(ints), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(texts(floats), (std::vector<std::string>{"2.5"}));
    EXPECT_EQ(texts(bools), (std::vector<std::string>{"TRUE", "FALSE"}));
}

} // namespace
