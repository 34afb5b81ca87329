// The ZoltData function set, called through the host on a small configuration
// whose answers can be worked out by hand (tests/fixtures/ctrl-sectors).
#include "ExtensionTestUtil.h"

#include <BaseExternHdl.h>
#include <BitVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <TextVar.h>

namespace
{

// Calls the ZoltData functions through CtrlHost and compares return codes, output variables and
// reported errors with values worked out from one small configuration. SetUp resets the library,
// loads that configuration and empties the error log, so a test body starts with data loaded and
// nothing logged. Errors take one of two ways: functions with an exceptionInfo argument append
// triples to it when their work fails, the others log one ErrClass, which onlyError reads. The log
// is shared through ErrHdl, so it has to be cleared between calls when exactly one error is
// expected. Many output variables start with a stale value, to show whether a call overwrote them.
const char *const fixture = ZOLT_FIXTURES_DIR "/ctrl-sectors";

class DataFunctionsTest : public ::testing::Test
{
protected:
    // The reset comes first so that the outcome does not depend on what was loaded before; then
    // the passive load must return 3 and the active one 1. A failed ASSERT here makes GoogleTest
    // skip the test body but still run TearDown.
    void SetUp() override
    {
        handler = loadTestLibrary(host, "ZoltData");
        ASSERT_TRUE(handler);
        ASSERT_EQ(CtrlCall().run(host, "ZoltReset"), 0);
        // Both loads report into this one list, which must still be empty afterwards; on a wrong
        // return code its texts are printed as the reason.
        DynVar exc(DYNTEXT_VAR);
        CtrlCall passive;
        passive.val(new TextVar(fixture)).ref(exc, "exceptionInfo");
        ASSERT_EQ(passive.run(host, "ZoltEqpInitPassive"), 3) << testing::PrintToString(texts(exc));
        CtrlCall active;
        active.val(new TextVar(fixture)).ref(exc, "exceptionInfo");
        ASSERT_EQ(active.run(host, "ZoltEqpInitActive"), 1) << testing::PrintToString(texts(exc));
        ASSERT_EQ(exc.getNumberOfItems(), 0u);
        // The tests count log entries exactly, so they must not see any left from loading.
        ErrHdl::clearLog();
    }
    void TearDown() override
    {
        // The return code is ignored because this also runs after a SetUp that stopped halfway.
        CtrlCall().run(host, "ZoltReset");
        ErrHdl::clearLog();
    }

    // The one error of the last call, as (code, message).
    std::pair<int, std::string> onlyError() const
    {
        // EXPECT is used because ASSERT returns without a value, which a function returning a pair
        // does not allow.
        EXPECT_EQ(ErrHdl::getLog().size(), 1u);
        // Keeps back() off an empty log. The caller then gets code 0, which differs from the 75 or
        // 76 it expects, so its own check fails too.
        if (ErrHdl::getLog().empty())
            return {0, ""};
        const ErrClass &e = ErrHdl::getLog().back();
        return {e.getCode(), e.getNote3().toStdString()};
    }

    CtrlHost host;
    // Needed where a function is picked by number or its table entry is read; calls by name go
    // through the host.
    BaseExternHdl *handler = nullptr;
};

// The index in names is the function number that execute takes, so swapping two entries fails here
// even though no function is lost.
TEST_F(DataFunctionsTest, TableHasTheTwentyThreeFunctionsInOrder)
{
    const char *names[] = {"ZoltReset",
                           "ZoltSetDataPart",
                           "ZoltEqpInitPassive",
                           "ZoltEqpInitActive",
                           "ZoltGetAllMainParts",
                           "ZoltGetSectorsOfMainParts",
                           "ZoltGetDevicesAtSectors",
                           "ZoltGetDeviceNatureCountsAtSectors",
                           "ZoltEqpSetActiveSrcIndex",
                           "ZoltEqpSetActiveSrcName",
                           "ZoltEqpLocation",
                           "ZoltEqpSectorLocation",
                           "ZoltEqpAccessPointDistance",
                           "ZoltSynSetViewArea",
                           "ZoltSynCreate",
                           "ZoltSynSetAreaMainPart",
                           "ZoltSynSetAreaSectors",
                           "ZoltSynGetInterlockNames",
                           "ZoltSynBuild",
                           "ZoltSynRelease",
                           "ZoltSynSetCommonGeomParams",
                           "ZoltSynSetElementGeomParams",
                           "ZoltSetDebugMode"};
    // Stops the test on a wrong count, so that the loop below asks getFunction only for numbers 0
    // to 22.
    ASSERT_EQ(handler->getFunctionCount(), 23u);
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(handler->getFuncNum(names[i]), i) << names[i];
        EXPECT_EQ(handler->getFunction(i)->resultType, INTEGER_VAR);
        EXPECT_FALSE(handler->getFunction(i)->flag);
    }
    // Number 11 is ZoltEqpSectorLocation. The order of its six parameters is the order in which
    // SectorLocationOfEquipment has to append its arguments.
    EXPECT_STREQ(
        handler->getFunction(11)->argDescription,
        "(string eqpName, int &vac, string &sector1, string &sector2, string &mainPart, bool &isBorder)");
    // Beyond the table: -1, silently.
    CtrlThread thread;
    // 23 is the first number past the last valid one, 22. The name passed along is a real one, so
    // the -1 shows that the number alone selects the function. CtrlHost::call takes a name, which
    // is why execute is called directly.
    for (unsigned int number : {23u, 99u}) {
        ExprList none;
        const Variable *r = handler->execute("ZoltSynCreate", number, &none, nullptr, &thread);
        ASSERT_TRUE(r);
        EXPECT_EQ(static_cast<const IntegerVar *>(r)->getValue(), -1) << number;
    }
    EXPECT_TRUE(ErrHdl::getLog().empty());
    // The synoptic numbers are wired: without arguments they fail at the first one.
    for (unsigned int number : {13u, 21u}) {
        // Each round must leave exactly one error, so the one from the round before has to go
        // first.
        ErrHdl::clearLog();
        ExprList none;
        const Variable *r = handler->execute("ZoltSynSetViewArea", number, &none, nullptr, &thread);
        ASSERT_TRUE(r);
        EXPECT_EQ(static_cast<const IntegerVar *>(r)->getValue(), -1) << number;
        ASSERT_EQ(ErrHdl::getLog().size(), 1u) << number;
        EXPECT_EQ(ErrHdl::getLog().back().getNote3().toStdString(), "id argument missing") << number;
    }
    ErrHdl::clearLog();
}

// A failed load returns -1 and appends three entries per message: "ERROR", the function name with
// the text, and an empty string. Neither the wording nor the number of messages is fixed here,
// only this shape.
TEST_F(DataFunctionsTest, LoadMessagesBecomeTriplesAfterWhatWasThere)
{
    // Drops the configuration loaded by SetUp, so that the failing load starts from an empty
    // state.
    ASSERT_EQ(CtrlCall().run(host, "ZoltReset"), 0);
    DynVar exc(DYNTEXT_VAR);
    exc.append(TextVar("earlier"));
    CtrlCall passive;
    passive.val(new TextVar("/nonexistent/config")).ref(exc, "exceptionInfo");
    EXPECT_EQ(passive.run(host, "ZoltEqpInitPassive"), -1);
    const Strings got = texts(exc);
    // One earlier entry plus at least one triple makes 4. This check also keeps size() - 1 below
    // from wrapping around on an empty list.
    ASSERT_GE(got.size(), 4u);
    // Without the earlier entry the rest must be whole triples: 7 entries, for example, are 1 + 2
    // * 3, two messages.
    ASSERT_EQ((got.size() - 1) % 3, 0u);
    EXPECT_EQ(got[0], "earlier");
    for (std::size_t i = 1; i < got.size(); i += 3) {
        EXPECT_EQ(got[i], "ERROR");
        // rfind with start position 0 can match only at the beginning, so this tests for the
        // prefix; the next check demands some text after it.
        EXPECT_EQ(got[i + 1].rfind("ZoltEqpInitPassive(): ", 0), 0u) << got[i + 1];
        EXPECT_GT(got[i + 1].size(), std::string("ZoltEqpInitPassive(): ").size());
        EXPECT_EQ(got[i + 2], "");
    }
    EXPECT_TRUE(ErrHdl::getLog().empty()); // load problems go to exceptionInfo only
}

// The return value counts what this call found, not the length of the list: the second round
// returns 2 again while the list has grown to 4.
TEST_F(DataFunctionsTest, MainPartsAreAppendedAfterWhatWasThere)
{
    DynVar mainParts(DYNTEXT_VAR);
    for (int round = 0; round < 2; ++round) {
        CtrlCall call;
        call.ref(mainParts, "mainParts");
        EXPECT_EQ(call.run(host, "ZoltGetAllMainParts"), 2);
    }
    EXPECT_EQ(texts(mainParts), (Strings{"MP1", "MP2", "MP1", "MP2"}));
}

// Unlike ZoltGetAllMainParts, this function replaces the list. Asking for MP2, MP1, MP2 gives A,
// B, C, D: the result follows neither the order of the request nor its repetition. One unknown
// name fails the whole call and leaves the list empty, even though MP1 before it is known.
TEST_F(DataFunctionsTest, SectorsOfMainParts)
{
    struct Case {
        Strings mainParts;
        int rc;
        Strings sectors;
        const char *error;
    } cases[] = {
        {{"MP2"}, 2, {"C", "D"}, nullptr},
        {{"MP2", "MP1", "MP2"}, 4, {"A", "B", "C", "D"}, nullptr},
        {{}, 0, {}, nullptr},
        {{"MP1", "NOPE"}, -1, {}, "Unknown main part <NOPE>"},
    };
    for (const Case &c : cases) {
        ErrHdl::clearLog();
        DynVar sectors(DYNTEXT_VAR);
        // Must be gone in every case, including the empty request and the failing one.
        sectors.append(TextVar("stale"));
        CtrlCall call;
        call.val(dynText(c.mainParts)).ref(sectors, "sectors");
        EXPECT_EQ(call.run(host, "ZoltGetSectorsOfMainParts"), c.rc);
        EXPECT_EQ(texts(sectors), c.sectors);
        if (c.error) {
            EXPECT_EQ(onlyError(), std::make_pair(76, std::string(c.error)));
        } else {
            EXPECT_TRUE(ErrHdl::getLog().empty());
        }
    }
}

TEST_F(DataFunctionsTest, DevicesAtSectorsBySectorThenLineOrderEachOnce)
{
    // For D, C, B, A the result is built sector by sector: D gives VVS3 and VGD, C adds VVS2 and
    // VP\xe9, B adds VVS1 and VGB, A adds VGA. VVS3, VVS2 and VVS1 also lie in the sector named
    // next, but keep their first place. X and Y contribute nothing and do not turn the result into
    // -1.
    struct Case {
        Strings sectors;
        Strings devices;
    } cases[] = {
        {{"D", "C", "B", "A"}, {"VVS3", "VGD", "VVS2", "VP\xe9", "VVS1", "VGB", "VGA"}},
        {{"B", "B"}, {"VVS1", "VGB", "VVS2"}},
        {{"X", "A", "Y"}, {"VGA", "VVS1"}}, // the controller of sector A is on no line
        {{"X", "Y"}, {}},
    };
    for (const Case &c : cases) {
        DynVar devices(DYNTEXT_VAR);
        devices.append(TextVar("stale"));
        CtrlCall call;
        call.val(dynText(c.sectors)).ref(devices, "devices");
        EXPECT_EQ(call.run(host, "ZoltGetDevicesAtSectors"), static_cast<int>(c.devices.size()));
        EXPECT_EQ(texts(devices), c.devices);
    }
}

// Here repetition matters, unlike in ZoltGetDevicesAtSectors: naming C twice counts its devices
// twice. In the first case VP is 2 because VP\xe9 lies in C, and VG is 1 because only VGB lies in
// B. The two lists belong together by index, and the return value is their common length.
TEST_F(DataFunctionsTest, NatureCountsCountEveryMatchingSectorEntry)
{
    struct Case {
        Strings sectors;
        Strings natures;
        Strings counts;
    } cases[] = {
        // VVS2 lies on B|C with C named twice: 3; VVS3 on C|D: 2; VVS1 on A|B: 1.
        {{"B", "C", "C"}, {"VVS", "VG", "VP"}, {"6", "1", "2"}},
        // The valve on the border of two named sectors counts twice.
        {{"A", "B"}, {"VG", "VVS"}, {"2", "3"}},
        {{"X"}, {}, {}},
    };
    for (const Case &c : cases) {
        DynVar natures(DYNTEXT_VAR), counts(DYNINTEGER_VAR);
        natures.append(TextVar("stale"));
        // Both lists need a stale entry, since clearing only one would break the pairing by index.
        counts.append(IntegerVar(9));
        CtrlCall call;
        call.val(dynText(c.sectors)).ref(natures, "natures").ref(counts, "counts");
        EXPECT_EQ(call.run(host, "ZoltGetDeviceNatureCountsAtSectors"), static_cast<int>(c.natures.size()));
        EXPECT_EQ(texts(natures), c.natures);
        // texts turns the integers into strings, hence the quoted numbers in the table.
        EXPECT_EQ(texts(counts), c.counts);
    }
}

// Both functions return 0 and leave exceptionInfo alone on success, or return -1 and append one
// triple. An unknown device and an unknown source are told apart only by the message.
TEST_F(DataFunctionsTest, ActiveSourceByIndexAndByName)
{
    struct Case {
        const char *function;
        const char *eqp;
        // Allocated with the table and handed over to the call that uses it, so one entry can
        // serve one call only.
        Variable *source;
        int rc;
        const char *message; // second entry of the appended triple
    } cases[] = {
        {"ZoltEqpSetActiveSrcIndex", "VVS1", new IntegerVar(2), 0, nullptr},
        {"ZoltEqpSetActiveSrcIndex", "VVS1", new IntegerVar(7), -1,
         "ZoltEqpSetActiveSrcIndex(): VVS1 (VVS1): unknown source index 7"},
        {"ZoltEqpSetActiveSrcIndex", "NOPE", new IntegerVar(1), -1,
         "ZoltEqpSetActiveSrcIndex(): Unknown eqp name <NOPE>"},
        {"ZoltEqpSetActiveSrcName", "VVS1", new TextVar("VGB"), 0, nullptr},
        {"ZoltEqpSetActiveSrcName", "VVS1", new TextVar("XX"), -1,
         "ZoltEqpSetActiveSrcName(): VVS1 (VVS1): unknown source name XX"},
        {"ZoltEqpSetActiveSrcName", "N\xe9", new TextVar("VGB"), -1,
         "ZoltEqpSetActiveSrcName(): Unknown eqp name <N\xe9>"},
    };
    for (const Case &c : cases) {
        DynVar exc(DYNTEXT_VAR);
        exc.append(TextVar("earlier"));
        CtrlCall call;
        call.val(new TextVar(c.eqp)).val(c.source).ref(exc, "exceptionInfo");
        EXPECT_EQ(call.run(host, c.function), c.rc) << c.function << " " << c.eqp;
        if (c.message) {
            EXPECT_EQ(texts(exc), (Strings{"earlier", "ERROR", c.message, ""}));
        } else {
            EXPECT_EQ(texts(exc), Strings{"earlier"});
        }
    }
    // The loop does not clear the log, so this one check covers all six cases.
    EXPECT_TRUE(ErrHdl::getLog().empty());
}

// An unknown device is not the same as a bad argument: the outputs are reset to an empty string
// and 0 before the call returns -1.
TEST_F(DataFunctionsTest, LocationOfEquipment)
{
    TextVar partition("stale");
    FloatVar coord(5);
    CtrlCall call;
    call.val(new TextVar("VP\xe9")).ref(partition, "partition").ref(coord, "coord");
    EXPECT_EQ(call.run(host, "ZoltEqpLocation"), 0);
    EXPECT_EQ(partition.getValue().toStdString(), "P1");
    EXPECT_EQ(coord.getValue(), 72.5);

    CtrlCall unknown;
    // The variables still hold P1 and 72.5 from the first call, so the checks below prove that the
    // failing call overwrites them.
    unknown.val(new TextVar("NOPE")).ref(partition, "partition").ref(coord, "coord");
    EXPECT_EQ(unknown.run(host, "ZoltEqpLocation"), -1);
    EXPECT_EQ(partition.getValue().toStdString(), "");
    EXPECT_EQ(coord.getValue(), 0);
    EXPECT_EQ(onlyError(), std::make_pair(76, std::string("Unknown eqp 'NOPE'")));
}

// A device between two sectors fills both names and sets isBorder; VGA has one sector, so sector2
// is emptied. The unknown device resets all five outputs.
TEST_F(DataFunctionsTest, SectorLocationOfEquipment)
{
    struct Case {
        const char *eqp;
        int rc;
        int vac;
        const char *sector1, *sector2, *mainPart;
        bool isBorder;
    } cases[] = {
        {"VGA", 0, 1, "A", "", "MP1", false}, // only a sector before
        {"VVS3", 0, 1, "C", "D", "MP2", true},
        {"NOPE", -1, 0, "", "", "", false},
    };
    for (const Case &c : cases) {
        ErrHdl::clearLog();
        // These start values differ from the expected ones, except isBorder for VVS3, so an output
        // left unwritten shows up.
        IntegerVar vac(42);
        TextVar sector1("x"), sector2("x"), mainPart("x");
        BitVar isBorder(true);
        CtrlCall call;
        call.val(new TextVar(c.eqp)).ref(vac, "vac").ref(sector1, "sector1").ref(sector2, "sector2");
        call.ref(mainPart, "mainPart").ref(isBorder, "isBorder");
        EXPECT_EQ(call.run(host, "ZoltEqpSectorLocation"), c.rc) << c.eqp;
        EXPECT_EQ(vac.getValue(), c.vac) << c.eqp;
        EXPECT_EQ(sector1.getValue().toStdString(), c.sector1) << c.eqp;
        EXPECT_EQ(sector2.getValue().toStdString(), c.sector2) << c.eqp;
        EXPECT_EQ(mainPart.getValue().toStdString(), c.mainPart) << c.eqp;
        EXPECT_EQ(isBorder.getValue(), c.isBorder) << c.eqp;
        if (c.rc < 0) {
            EXPECT_EQ(onlyError(), std::make_pair(76, std::string("Unknown eqp 'NOPE'")));
        }
    }
}

// The distance comes back through the reference while the return value only tells success. The
// second call reuses the variable, so its 10 has to become 0.
TEST_F(DataFunctionsTest, AccessPointDistance)
{
    FloatVar distance(5);
    CtrlCall call;
    call.val(new TextVar("VVS3")).ref(distance, "distance");
    EXPECT_EQ(call.run(host, "ZoltEqpAccessPointDistance"), 0);
    EXPECT_EQ(distance.getValue(), 10);
    CtrlCall unknown;
    unknown.val(new TextVar("NOPE")).ref(distance, "distance");
    EXPECT_EQ(unknown.run(host, "ZoltEqpAccessPointDistance"), -1);
    EXPECT_EQ(distance.getValue(), 0);
    EXPECT_EQ(onlyError(), std::make_pair(76, std::string("Unknown eqp 'NOPE'")));
}

// Arguments are checked before the outputs are reset, so here the variables keep their content,
// whereas an unknown device would empty them.
TEST_F(DataFunctionsTest, ArgumentProblemsStopBeforeAnyOutput)
{
    // A dyn_int where dyn_string devices is declared: code 76 with the argument's text.
    DynVar wrong(DYNINTEGER_VAR);
    CtrlCall call;
    call.val(dynText({"A"})).ref(wrong, "counts");
    EXPECT_EQ(call.run(host, "ZoltGetDevicesAtSectors"), -1);
    // For a wrong type the message is the text of the argument as the call gave it, here "counts",
    // not the declared name devices.
    EXPECT_EQ(onlyError(), std::make_pair(76, std::string("counts")));
    EXPECT_EQ(wrong.getNumberOfItems(), 0u);

    ErrHdl::clearLog();
    TextVar partition("kept");
    // The third argument is left out. With no argument text to quote, the message uses the
    // declared name, position.
    CtrlCall missing;
    missing.val(new TextVar("VGA")).ref(partition, "partition");
    EXPECT_EQ(missing.run(host, "ZoltEqpLocation"), -1);
    EXPECT_EQ(onlyError(), std::make_pair(75, std::string("position argument missing")));
    // The second argument was valid, yet it is untouched because the third one failed.
    EXPECT_EQ(partition.getValue().toStdString(), "kept");
}

// ZoltSetDebugMode returns 1 for a name it knows, whether the mode is switched on or off, and 0
// for others; the comparison is case-sensitive, so "Data" is refused without an error.
TEST_F(DataFunctionsTest, DebugModeAndDataPartAndReset)
{
    CtrlCall on;
    on.val(new TextVar("data")).val(new BitVar(true));
    EXPECT_EQ(on.run(host, "ZoltSetDebugMode"), 1);
    CtrlCall wrongCase;
    wrongCase.val(new TextVar("Data")).val(new BitVar(true));
    EXPECT_EQ(wrongCase.run(host, "ZoltSetDebugMode"), 0);
    CtrlCall off;
    off.val(new TextVar("data")).val(new BitVar(false));
    EXPECT_EQ(off.run(host, "ZoltSetDebugMode"), 1);

    CtrlCall part;
    part.val(new TextVar("OTHER"));
    EXPECT_EQ(part.run(host, "ZoltSetDataPart"), 0);
    CtrlCall back;
    back.val(new TextVar(""));
    EXPECT_EQ(back.run(host, "ZoltSetDataPart"), 0);

    // After the reset, asking for main parts is still a valid call: it returns 0 and logs nothing,
    // rather than failing with -1.
    EXPECT_EQ(CtrlCall().run(host, "ZoltReset"), 0);
    DynVar mainParts(DYNTEXT_VAR);
    CtrlCall after;
    after.ref(mainParts, "mainParts");
    EXPECT_EQ(after.run(host, "ZoltGetAllMainParts"), 0);
    EXPECT_TRUE(ErrHdl::getLog().empty());
}

} // namespace
