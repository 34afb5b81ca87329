// The state archive extension, loaded and called through the host as the
// platform does.
#include "ExtensionTestUtil.h"

#include <AnyTypeVar.h>
#include <BaseExternHdl.h>
#include <BitVar.h>
#include <ErrHdl.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <TextVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>

#include <QDateTime>

#include <cstdlib>
#include <ctime>

namespace
{
// 2026-03-02 10:00:00 UTC
const long long S0 = 1772445600;

TimeVar *timeAt(long long seconds, long long nanos = 0)
{
    return new TimeVar(seconds, nanos);
}

DynVar dynTimes(std::initializer_list<std::pair<long long, long long>> items)
{
    DynVar d(DYNTIME_VAR);
    for (const auto &t : items)
        d.append(TimeVar(t.first, t.second));
    return d;
}

// A nullptr item becomes an AnyTypeVar without a value, which ValuesComeBackWithTheirCtrlTypes
// uses as its empty input.
DynVar dynAny(std::initializer_list<Variable *> items)
{
    DynVar d(DYNANYTYPE_VAR);
    for (Variable *v : items)
        d.append(new AnyTypeVar(v));
    return d;
}

// Items count from 1, so the loop runs up to and including the item count. The cast is unchecked,
// so the list must hold TimeVar items.
std::vector<std::pair<long long, long>> timeList(const DynVar &dyn)
{
    std::vector<std::pair<long long, long>> out;
    for (unsigned int i = 1; i <= dyn.getNumberOfItems(); ++i) {
        const TimeVar *t = static_cast<const TimeVar *>(dyn.getAt(i));
        out.emplace_back(t->getSeconds(), t->getNanoSeconds());
    }
    return out;
}

// Loads the extension into a fresh host for each test and calls its functions by name. In a
// CtrlCall, val() adds an input and ref() a variable the function can write to, in the order of
// the function's arguments. Ids made with create() are noted and deleted at the end, because
// archives can survive the host that made them.
class HistoryExtension : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ErrHdl::clearLog();
        std::string error;
        const std::string path = CtrlHost::findLibrary("ZoltHistoryData", {ZOLT_LIB_DIR});
        // A failed ASSERT here makes googletest skip the test body, so tests can rely on handler
        // being set. TearDown still runs, but then has no ids to delete.
        ASSERT_FALSE(path.empty());
        handler = host.loadLibrary(path, error);
        ASSERT_TRUE(handler) << error;
    }
    void TearDown() override
    {
        // The registry lives as long as the library, which may outlive the host.
        for (int id : created) {
            // The result is ignored because a test may have deleted the id itself.
            // CreateNumbersFromOneAndDeleteFreesTheId notes 1, 2 and 2 again, so its second delete
            // of 2 fails harmlessly.
            DynVar exceptionInfo(DYNTEXT_VAR);
            CtrlCall().val(id).ref(exceptionInfo).run(host, "ZoltStateArchiveDelete");
        }
        ErrHdl::clearLog();
    }

    // Tests should make archives through this helper. An id that is not noted would stay in the
    // registry and shift the numbers that later tests expect to start at 1.
    int create()
    {
        int id = CtrlCall().run(host, "ZoltStateArchiveCreate");
        created.push_back(id);
        return id;
    }
    // Both lists are copied for the call, so the caller's own stay usable. Without an
    // exceptionInfo, messages go into a local list and are lost; the caller then sees only the
    // return code.
    int setValues(int id, const char *dp, const char *dpe, DynVar values, DynVar times,
                  DynVar *exceptionInfo = nullptr)
    {
        DynVar own(DYNTEXT_VAR);
        return CtrlCall()
            .val(id)
            .val(new TextVar(dp))
            .val(new TextVar(dpe))
            .val(new DynVar(values))
            .val(new DynVar(times))
            .ref(exceptionInfo ? *exceptionInfo : own, "exceptionInfo")
            .run(host, "ZoltStateArchiveSetValues");
    }
    int process(int id)
    {
        DynVar exceptionInfo(DYNTEXT_VAR);
        return CtrlCall().val(id).ref(exceptionInfo).run(host, "ZoltStateArchiveProcess");
    }
    std::vector<std::pair<long long, long>> allTs(int id)
    {
        DynVar times(DYNTIME_VAR);
        DynVar exceptionInfo(DYNTEXT_VAR);
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a list.
        EXPECT_EQ(CtrlCall().val(id).ref(times).ref(exceptionInfo).run(host, "ZoltStateArchiveGetAllTs"), 0);
        return timeList(times);
    }
    // A at +0, +0.5 s, +1 s and B at +0.5 s of data point "VGP.1", processed.
    int sample()
    {
        // After processing, the table holds S0, S0 + 0.5 s and S0 + 1 s at positions 1, 2 and 3.
        // The stamp at 0.5 s is shared by .A and .B but appears once.
        const int id = create();
        EXPECT_EQ(setValues(id, "VGP.1", ".A",
                            dynAny({new IntegerVar(1), new IntegerVar(2), new IntegerVar(3)}),
                            dynTimes({{S0, 0}, {S0, 500000000}, {S0 + 1, 0}})),
                  0);
        EXPECT_EQ(setValues(id, "VGP.1", ".B", dynAny({new BitVar(true)}), dynTimes({{S0, 500000000}})), 0);
        EXPECT_EQ(process(id), 0);
        return id;
    }

    CtrlHost host;
    BaseExternHdl *handler = nullptr;
    // May hold the same id twice, when a deleted id was handed out again.
    std::vector<int> created;
};
} // namespace

TEST_F(HistoryExtension, TableHasTheTenFunctionsInOrder)
{
    // The order is part of the interface: execute() is given a function's number, counted from 0,
    // so moving an entry would change which function a number calls.
    const char *names[] = {"ZoltStateArchiveCreate",    "ZoltStateArchiveSetValues",
                           "ZoltStateArchiveProcess",   "ZoltStateArchiveGetAllTs",
                           "ZoltStateArchiveGetValues", "ZoltStateArchiveGetPreviousTs",
                           "ZoltStateArchiveGetNextTs", "ZoltStateArchiveNeighbourIndexes",
                           "ZoltStateArchiveClear",     "ZoltStateArchiveDelete"};
    // Stops the test on a different count, so that the loop does not ask for entries beyond the
    // end.
    ASSERT_EQ(handler->getFunctionCount(), 10u);
    for (unsigned int i = 0; i < 10; ++i) {
        const FunctionListRec *rec = handler->getFunction(i);
        ASSERT_TRUE(rec);
        EXPECT_STREQ(rec->name, names[i]);
        EXPECT_EQ(rec->resultType, INTEGER_VAR);
        EXPECT_FALSE(rec->flag);
    }
    EXPECT_STREQ(handler->getFunction(6)->argDescription,
                 "(int id, string dpName, time ts, time *nextTs, dyn_string &exceptionInfo)");
    // A number beyond the table: -1 and no error.
    CtrlThread thread;
    ExprList args;
    // The last valid number is 9, so 10 is the first one outside the table.
    const Variable *result = handler->execute(CharString("Nothing"), 10, &args, nullptr, &thread);
    ASSERT_TRUE(result);
    EXPECT_EQ(static_cast<const IntegerVar *>(result)->getValue(), -1);
    EXPECT_TRUE(ErrHdl::getLog().empty());
}

TEST_F(HistoryExtension, CreateNumbersFromOneAndDeleteFreesTheId)
{
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(create(), 2);
    // A successful delete must leave this entry alone. Delete differs here from the other
    // functions taking exceptionInfo, whose tests start with old entries and expect them to be
    // gone.
    DynVar exceptionInfo = CtrlCall::dynString({"kept"});
    EXPECT_EQ(CtrlCall().val(2).ref(exceptionInfo).run(host, "ZoltStateArchiveDelete"), 0);
    EXPECT_EQ(texts(exceptionInfo), std::vector<std::string>{"kept"});
    EXPECT_EQ(create(), 2);
    // Delete of a missing id appends to what exceptionInfo holds.
    EXPECT_EQ(CtrlCall().val(7).ref(exceptionInfo).run(host, "ZoltStateArchiveDelete"), -1);
    // One error adds three strings: the word ERROR, the function name with the message, and an
    // empty one.
    EXPECT_EQ(texts(exceptionInfo),
              (std::vector<std::string>{
                  "kept", "ERROR",
                  "ZoltStateArchiveDelete(): State archive data instance with ID 7 not found", ""}));
}

TEST_F(HistoryExtension, EveryFunctionRefusesAnUnknownId)
{
    struct Case {
        const char *name;
        int strings; // string arguments after the id (dpName, dpeName)
        bool ts;
    };
    // Each call: id 99, then the function's other inputs, then its outputs.
    DynVar values = dynAny({new IntegerVar(1)});
    DynVar times = dynTimes({{S0, 0}});
    for (const char *name :
         {"ZoltStateArchiveSetValues", "ZoltStateArchiveProcess", "ZoltStateArchiveGetAllTs",
          "ZoltStateArchiveGetValues", "ZoltStateArchiveGetPreviousTs", "ZoltStateArchiveGetNextTs",
          "ZoltStateArchiveNeighbourIndexes", "ZoltStateArchiveClear"}) {
        SCOPED_TRACE(name);
        const std::string fn = name;
        // Old entries must be replaced by the new error, not kept in front of it as with Delete.
        DynVar exceptionInfo = CtrlCall::dynString({"old", "entries"});
        DynVar outTimes = dynTimes({{1, 0}});
        DynVar dpes = CtrlCall::dynString({"x"});
        DynVar anys = dynAny({new IntegerVar(5)});
        TimeVar found(42, 0);
        IntegerVar prev(7), next(8);
        CtrlCall call;
        call.val(99);
        // Arguments are added in the order each function declares them. Process and Clear take
        // only the id before exceptionInfo; the functions left for the last branch all take a data
        // point name and a time.
        if (fn == "ZoltStateArchiveSetValues")
            call.val("dp").val("dpe").val(new DynVar(values)).val(new DynVar(times));
        else if (fn == "ZoltStateArchiveGetAllTs")
            call.ref(outTimes);
        else if (fn != "ZoltStateArchiveProcess" && fn != "ZoltStateArchiveClear")
            call.val("dp").val(timeAt(S0));
        if (fn == "ZoltStateArchiveGetValues")
            call.ref(dpes).ref(anys);
        else if (fn == "ZoltStateArchiveGetPreviousTs" || fn == "ZoltStateArchiveGetNextTs")
            call.ref(found);
        else if (fn == "ZoltStateArchiveNeighbourIndexes")
            call.ref(prev).ref(next);
        call.ref(exceptionInfo, "exceptionInfo");
        EXPECT_EQ(call.run(host, name), -1);
        EXPECT_EQ(texts(exceptionInfo),
                  (std::vector<std::string>{
                      "ERROR", fn + "(): State archive data instance with ID 99 not found", ""}));
        // Lists that are outputs are emptied even when the id is refused, while single outputs
        // keep their old value (42, 7 and 8). In passes where a variable is not handed over, it
        // must simply be unchanged, hence the count of 1.
        EXPECT_EQ(outTimes.getNumberOfItems(), fn == "ZoltStateArchiveGetAllTs" ? 0u : 1u);
        EXPECT_EQ(dpes.getNumberOfItems(), fn == "ZoltStateArchiveGetValues" ? 0u : 1u);
        EXPECT_EQ(anys.getNumberOfItems(), fn == "ZoltStateArchiveGetValues" ? 0u : 1u);
        EXPECT_EQ(found.getSeconds(), 42);
        EXPECT_EQ(prev.getValue(), 7);
        EXPECT_EQ(next.getValue(), 8);
    }
    // An unknown id is reported through exceptionInfo only; the error handler stays silent.
    EXPECT_TRUE(ErrHdl::getLog().empty());
}

TEST_F(HistoryExtension, SetValuesRefusesListsOfDifferentLengths)
{
    const int id = create();
    DynVar exceptionInfo = CtrlCall::dynString({"old"});
    // Three values against two time stamps: the call is refused as a whole and the old entry in
    // exceptionInfo is replaced.
    EXPECT_EQ(setValues(id, "dp", ".e", dynAny({new IntegerVar(1), new IntegerVar(2), new IntegerVar(3)}),
                        dynTimes({{S0, 0}, {S0 + 1, 0}}), &exceptionInfo),
              -1);
    EXPECT_EQ(
        texts(exceptionInfo),
        (std::vector<std::string>{
            "ERROR", "ZoltStateArchiveSetValues(): Number of timestamps 2 does not match number of values 3",
            ""}));
    // Processing afterwards shows that nothing was stored, not even the first two pairs, which
    // would have matched.
    EXPECT_EQ(process(id), 0);
    EXPECT_TRUE(allTs(id).empty());
}

TEST_F(HistoryExtension, ValuesComeBackWithTheirCtrlTypes)
{
    const int id = create();
    DynVar exceptionInfo = CtrlCall::dynString({"old"});
    // One element per type; the last three do not convert and are skipped.
    EXPECT_EQ(setValues(id, "dp", ".bool", dynAny({new BitVar(true)}), dynTimes({{S0, 0}})), 0);
    EXPECT_EQ(setValues(id, "dp", ".int", dynAny({new IntegerVar(-4)}), dynTimes({{S0, 0}})), 0);
    EXPECT_EQ(setValues(id, "dp", ".uint", dynAny({new UIntegerVar(4000000000u)}), dynTimes({{S0, 0}})), 0);
    EXPECT_EQ(setValues(id, "dp", ".float", dynAny({new FloatVar(0.1)}), dynTimes({{S0, 0}})), 0);
    // Only "12" is stored. The call still returns 0, since a value that cannot be converted drops
    // its own pair and does not fail the rest.
    EXPECT_EQ(setValues(id, "dp", ".text",
                        dynAny({new TextVar("12"), new TextVar(""), nullptr, new TimeVar(S0, 0)}),
                        dynTimes({{S0, 0}, {S0 + 1, 0}, {S0 + 2, 0}, {S0 + 3, 0}}), &exceptionInfo),
              0);
    EXPECT_TRUE(texts(exceptionInfo).empty());
    // The skipped pairs went to the error handler, code 51, not to exceptionInfo.
    ASSERT_EQ(ErrHdl::getLog().size(), 3u);
    // Entries follow the order of the pairs: the empty text first, then the item without a value,
    // then the time.
    EXPECT_EQ(ErrHdl::getLog()[0].getCode(), 51);
    EXPECT_STREQ(ErrHdl::getLog()[0].getNote3().c_str(), "Unsupported data type 524288");
    EXPECT_STREQ(ErrHdl::getLog()[1].getNote3().c_str(), "Empty value");
    EXPECT_STREQ(ErrHdl::getLog()[2].getNote2().c_str(), "ZoltStateArchiveSetValues");
    EXPECT_EQ(process(id), 0);
    // The stamps S0 + 1 to S0 + 3 belong to skipped pairs only, so they must not appear in the
    // table.
    EXPECT_EQ(allTs(id), (std::vector<std::pair<long long, long>>{{S0, 0}}));

    DynVar dpes(DYNTEXT_VAR);
    DynVar values(DYNANYTYPE_VAR);
    // The return value is the number of elements listed, here one for each of the five names.
    EXPECT_EQ(CtrlCall()
                  .val(id)
                  .val("dp")
                  .val(timeAt(S0))
                  .ref(dpes)
                  .ref(values)
                  .ref(exceptionInfo)
                  .run(host, "ZoltStateArchiveGetValues"),
              5);
    EXPECT_EQ(texts(dpes), (std::vector<std::string>{".bool", ".int", ".uint", ".float", ".text"}));
    ASSERT_EQ(values.getNumberOfItems(), 5u);
    // Unwraps the AnyTypeVar at position i, counted from 1.
    auto held = [&](unsigned int i) { return static_cast<const AnyTypeVar *>(values.getAt(i))->getVar(); };
    // The type is asserted before each cast, because static_cast does not check it and reading the
    // wrong type would be undefined behaviour.
    ASSERT_EQ(held(1)->isA(), BIT_VAR);
    EXPECT_TRUE(static_cast<const BitVar *>(held(1))->getValue());
    ASSERT_EQ(held(2)->isA(), INTEGER_VAR);
    EXPECT_EQ(static_cast<const IntegerVar *>(held(2))->getValue(), -4);
    ASSERT_EQ(held(3)->isA(), UINTEGER_VAR);
    // This number is above 2147483647, the largest signed 32-bit value, so it would come back
    // changed if it passed through a signed int.
    EXPECT_EQ(static_cast<const UIntegerVar *>(held(3))->getValue(), 4000000000u);
    ASSERT_EQ(held(4)->isA(), FLOAT_VAR);
    // Values pass through single precision: 0.1 comes back as about 0.1000000015, which is not
    // equal to the double 0.1. The comparison is therefore made with 0.1f widened to double.
    EXPECT_EQ(static_cast<const FloatVar *>(held(4))->getValue(), double(0.1f));
    // Text is stored as a number, not as text: "12" comes back as the unsigned 12.
    ASSERT_EQ(held(5)->isA(), UINTEGER_VAR);
    EXPECT_EQ(static_cast<const UIntegerVar *>(held(5))->getValue(), 12u);
}

TEST_F(HistoryExtension, StateAtRecordedTimeStamps)
{
    const int id = sample();
    DynVar dpes = CtrlCall::dynString({"stale"});
    DynVar values = dynAny({new IntegerVar(9)});
    DynVar exceptionInfo = CtrlCall::dynString({"old"});
    // All calls share the same three lists, so each call must replace what the one before it left
    // behind.
    auto getValues = [&](const char *dp, TimeVar *ts) {
        return CtrlCall()
            .val(id)
            .val(dp)
            .val(ts)
            .ref(dpes)
            .ref(values)
            .ref(exceptionInfo)
            .run(host, "ZoltStateArchiveGetValues");
    };
    // At S0 + 1 s .A has its own value 3, while .B shows the one recorded at 0.5 s.
    EXPECT_EQ(getValues("VGP.1", timeAt(S0 + 1)), 2);
    EXPECT_EQ(texts(dpes), (std::vector<std::string>{".A", ".B"}));
    EXPECT_EQ(texts(values), (std::vector<std::string>{"3", "TRUE"}));
    EXPECT_TRUE(texts(exceptionInfo).empty());
    // B has no value yet: the int 0.
    EXPECT_EQ(getValues("VGP.1", timeAt(S0)), 2);
    ASSERT_EQ(values.getNumberOfItems(), 2u);
    const Variable *b = static_cast<const AnyTypeVar *>(values.getAt(2))->getVar();
    ASSERT_EQ(b->isA(), INTEGER_VAR);
    EXPECT_EQ(static_cast<const IntegerVar *>(b)->getValue(), 0);
    // Between recorded time stamps, and for an unknown data point: 0, empty, no message.
    for (const char *dp : {"VGP.1", "VGP.9"}) {
        // S0 + 0.7 s lies between two recorded stamps, so even the known data point has no state
        // there. An unknown name gives the same 0 here, whereas the functions for previous, next
        // and neighbour stamps return -1 for it.
        EXPECT_EQ(getValues(dp, timeAt(S0, 700000000)), 0);
        EXPECT_EQ(dpes.getNumberOfItems(), 0u);
        EXPECT_EQ(values.getNumberOfItems(), 0u);
        EXPECT_TRUE(texts(exceptionInfo).empty());
    }
}

TEST_F(HistoryExtension, PreviousAndNextTimeStamps)
{
    const int id = sample();
    struct Case {
        const char *fn;
        long long seconds, nanos;
        int rc;
        long long outSeconds, outNanos; // the output when found, else untouched (1, 1)
    };
    // The stamps are S0, S0 + 0.5 s and S0 + 1 s. From 0.7 s the previous is 0.5 s and the next 1
    // s; from a recorded stamp the search skips that stamp itself. A start before the first stamp
    // finds S0 as the next.
    const Case cases[] = {
        {"ZoltStateArchiveGetPreviousTs", S0, 0, 0, 1, 1},
        {"ZoltStateArchiveGetPreviousTs", S0 + 1, 0, 1, S0, 500000000},
        {"ZoltStateArchiveGetPreviousTs", S0, 700000000, 1, S0, 500000000},
        {"ZoltStateArchiveGetNextTs", S0, 700000000, 1, S0 + 1, 0},
        {"ZoltStateArchiveGetNextTs", S0 + 1, 0, 0, 1, 1},
        {"ZoltStateArchiveGetNextTs", S0 - 5, 0, 1, S0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fn) + " " + std::to_string(c.seconds - S0));
        TimeVar out(1, 1);
        DynVar exceptionInfo = CtrlCall::dynString({"old"});
        EXPECT_EQ(CtrlCall()
                      .val(id)
                      .val("VGP.1")
                      .val(timeAt(c.seconds, c.nanos))
                      .ref(out)
                      .ref(exceptionInfo)
                      .run(host, c.fn),
                  c.rc);
        EXPECT_EQ(out.getSeconds(), c.outSeconds);
        EXPECT_EQ(out.getNanoSeconds(), c.outNanos);
        EXPECT_TRUE(texts(exceptionInfo).empty());
    }
    TimeVar out(1, 1);
    DynVar exceptionInfo(DYNTEXT_VAR);
    // Finding no later stamp gives 0 without a message, but an unknown data point is an error. The
    // place marker in the name must reach the message unchanged.
    EXPECT_EQ(CtrlCall()
                  .val(id)
                  .val("VGP.%1")
                  .val(timeAt(S0))
                  .ref(out)
                  .ref(exceptionInfo)
                  .run(host, "ZoltStateArchiveGetNextTs"),
              -1);
    EXPECT_EQ(texts(exceptionInfo),
              (std::vector<std::string>{
                  "ERROR", "ZoltStateArchiveGetNextTs(): DP <VGP.%1> not found in state archive pool", ""}));
    EXPECT_EQ(out.getSeconds(), 1);
}

TEST_F(HistoryExtension, NeighbourIndexesArePositionsInTheListOfAllTimeStamps)
{
    const int id = sample();
    IntegerVar prev(-1), next(-1);
    DynVar exceptionInfo(DYNTEXT_VAR);
    auto indexes = [&](const char *dp, TimeVar *ts) {
        return CtrlCall()
            .val(id)
            .val(dp)
            .val(ts)
            .ref(prev)
            .ref(next)
            .ref(exceptionInfo)
            .run(host, "ZoltStateArchiveNeighbourIndexes");
    };
    // The stamp at 0.5 s is position 2, so its neighbours are 1 and 3. From the last stamp only
    // position 2 remains, and next becomes 0.
    EXPECT_EQ(indexes("VGP.1", timeAt(S0, 500000000)), 2);
    EXPECT_EQ(prev.getValue(), 1);
    EXPECT_EQ(next.getValue(), 3);
    EXPECT_EQ(indexes("VGP.1", timeAt(S0 + 1)), 1);
    EXPECT_EQ(prev.getValue(), 2);
    EXPECT_EQ(next.getValue(), 0);
    EXPECT_EQ(indexes("nope", timeAt(S0)), -1);
    // The call before left 2 here, so the 0 shows that both outputs are reset for an unknown data
    // point. With an unknown id they keep their values instead.
    EXPECT_EQ(prev.getValue(), 0);
    EXPECT_EQ(next.getValue(), 0);
    EXPECT_EQ(
        texts(exceptionInfo),
        (std::vector<std::string>{
            "ERROR", "ZoltStateArchiveNeighbourIndexes(): DP <nope> not found in state archive pool", ""}));
}

TEST_F(HistoryExtension, ClearEmptiesTheArchiveAndKeepsItsId)
{
    const int id = sample();
    DynVar exceptionInfo = CtrlCall::dynString({"old"});
    EXPECT_EQ(CtrlCall().val(id).ref(exceptionInfo).run(host, "ZoltStateArchiveClear"), 0);
    EXPECT_TRUE(texts(exceptionInfo).empty());
    EXPECT_TRUE(allTs(id).empty());
    // The id still accepts values after Clear, and only the new stamp may appear in the table.
    EXPECT_EQ(setValues(id, "VGP.2", ".A", dynAny({new IntegerVar(1)}), dynTimes({{S0 + 9, 0}})), 0);
    EXPECT_EQ(process(id), 0);
    EXPECT_EQ(allTs(id), (std::vector<std::pair<long long, long>>{{S0 + 9, 0}}));
}

TEST_F(HistoryExtension, TimesKeepMillisecondsAndIgnoreLocalTime)
{
    // Zurich repeats 02:00-03:00 on 2026-10-25: 02:30 CEST is 00:30 UTC,
    // 02:30 CET is 01:30 UTC. Both instants must come back unchanged.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Zurich");
    // Makes the C library read the changed TZ; setting the variable alone need not take effect.
    tzset();
    const long long summer = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toSecsSinceEpoch();
    const long long winter = summer + 3600;
    // Confirms that the zone is in force and that both instants share the local time 02:30.
    // Without this the test could pass on a system that lacks the zone data, having tested
    // nothing.
    ASSERT_EQ(QDateTime::fromSecsSinceEpoch(summer).time(), QTime(2, 30));
    ASSERT_EQ(QDateTime::fromSecsSinceEpoch(winter).time(), QTime(2, 30));

    const int id = create();
    // Added out of order; by time the values run 3, 1, 2. Nanoseconds are cut to whole
    // milliseconds, not rounded: 999999999 becomes 999000000, where rounding would move the stamp
    // into the next second.
    EXPECT_EQ(setValues(id, "dp", ".e", dynAny({new IntegerVar(2), new IntegerVar(1), new IntegerVar(3)}),
                        dynTimes({{winter, 123456789}, {summer, 999999999}, {S0, 123456789}})),
              0);
    EXPECT_EQ(process(id), 0);
    EXPECT_EQ(allTs(id), (std::vector<std::pair<long long, long>>{
                             {S0, 123000000}, {summer, 999000000}, {winter, 123000000}}));
    TimeVar out;
    DynVar exceptionInfo(DYNTEXT_VAR);
    // The winter value is stored at winter + 0.123 s, so the search from winter itself goes back
    // to summer + 0.999 s, almost an hour earlier. Had the times gone through local time, the two
    // could not be told apart.
    EXPECT_EQ(CtrlCall()
                  .val(id)
                  .val("dp")
                  .val(timeAt(winter))
                  .ref(out)
                  .ref(exceptionInfo)
                  .run(host, "ZoltStateArchiveGetPreviousTs"),
              1);
    EXPECT_EQ(out.getSeconds(), summer);
    EXPECT_EQ(out.getNanoSeconds(), 999000000);
    // A time given with nanoseconds finds the value of its millisecond.
    DynVar dpes(DYNTEXT_VAR);
    DynVar values(DYNANYTYPE_VAR);
    // 123999999 ns is cut to 123 ms in the same way as the stored 123456789 ns, so the two match
    // and the value 2 is found.
    EXPECT_EQ(CtrlCall()
                  .val(id)
                  .val("dp")
                  .val(timeAt(winter, 123999999))
                  .ref(dpes)
                  .ref(values)
                  .ref(exceptionInfo)
                  .run(host, "ZoltStateArchiveGetValues"),
              1);
    EXPECT_EQ(texts(values), std::vector<std::string>{"2"});

    // A null result means TZ was not set at all, which differs from being set to an empty text, so
    // it is removed again and not written back.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    // Later tests in this process would otherwise go on with the Zurich zone.
    tzset();
}

// When exceptionInfo itself is missing or unusable, there is no list to write the message to. The
// error then goes to the error handler and to the last errors of the calling thread.
TEST_F(HistoryExtension, ArgumentErrorsGoToTheErrorHandler)
{
    const int id = create();
    IntegerVar notADyn;
    DynVar wrongDyn(DYNINTEGER_VAR);
    struct Case {
        int which;
        int code;
        const char *message;
    };
    // Each case breaks one thing: no argument at all, a list of the right type passed as a value,
    // a list of another type, and a plain integer. For the two wrong types the message is the name
    // of the variable passed.
    const Case cases[] = {
        {0, 75, "exceptionInfo argument missing"},
        {1, 78, "Argument exceptionInfo is not lvalue"},
        {2, 76, "myInts"},
        {3, 76, "myInt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.which);
        ErrHdl::clearLog();
        CtrlCall call;
        call.thread.setLocation("archive.ctl:7");
        call.val(id);
        if (c.which == 1)
            call.val(new DynVar(DYNTEXT_VAR));
        else if (c.which == 2)
            call.ref(wrongDyn, "myInts");
        else if (c.which == 3)
            call.ref(notADyn, "myInt");
        EXPECT_EQ(call.run(host, "ZoltStateArchiveProcess"), -1);
        ASSERT_EQ(ErrHdl::getLog().size(), 1u);
        EXPECT_EQ(ErrHdl::getLog()[0].getCode(), c.code);
        // The location set on the thread is carried into the error, which tells a script's author
        // where the faulty call stands.
        EXPECT_STREQ(ErrHdl::getLog()[0].getNote1().c_str(), "archive.ctl:7");
        EXPECT_STREQ(ErrHdl::getLog()[0].getNote3().c_str(), c.message);
        ASSERT_EQ(call.thread.getLastErrors().size(), 1u);
        EXPECT_EQ(call.thread.getLastErrors()[0].getCode(), c.code);
    }
}

TEST_F(HistoryExtension, NamesAreLatin1AndExact)
{
    const int id = create();
    // The byte e9 is é in Latin-1 and is not valid UTF-8 on its own, so a conversion through UTF-8
    // would damage the name. In the second string the escape ends before the t, which is not a hex
    // digit.
    EXPECT_EQ(setValues(id, "Vanne\xe9", ".\xe9tat", dynAny({new IntegerVar(1)}), dynTimes({{S0, 0}})), 0);
    EXPECT_EQ(process(id), 0);
    DynVar dpes(DYNTEXT_VAR);
    DynVar values(DYNANYTYPE_VAR);
    DynVar exceptionInfo(DYNTEXT_VAR);
    EXPECT_EQ(CtrlCall()
                  .val(id)
                  .val(new TextVar("Vanne\xe9"))
                  .val(timeAt(S0))
                  .ref(dpes)
                  .ref(values)
                  .ref(exceptionInfo)
                  .run(host, "ZoltStateArchiveGetValues"),
              1);
    // The name must come back as the same single byte it was given as.
    EXPECT_EQ(texts(dpes), std::vector<std::string>{".\xe9tat"});
    // Only the first letter's case differs, and that is enough for no match: 0 elements.
    EXPECT_EQ(CtrlCall()
                  .val(id)
                  .val(new TextVar("vanne\xe9"))
                  .val(timeAt(S0))
                  .ref(dpes)
                  .ref(values)
                  .ref(exceptionInfo)
                  .run(host, "ZoltStateArchiveGetValues"),
              0);
}
