// The state archive's algorithms, on the store directly.
#include "StateArchiveData.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <random>

namespace
{
// 10:00:00.000 on a fixed day, in UTC milliseconds.
const qint64 T0 = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();

// The store is reached through static functions, so instances outlive the test that made them.
// Emptying it both before and after a test lets ids start at 1 again, which the expected ids in
// IdsAreReusedFromTheLargest depend on.
class StateArchive : public ::testing::Test
{
protected:
    void SetUp() override { removeAll(); }
    void TearDown() override { removeAll(); }
    static void removeAll()
    {
        // The list is read anew on each pass because remove() shortens it; an iterator held across
        // the call could become invalid.
        while (!StateArchiveData::getArchives().isEmpty())
            StateArchiveData::remove(StateArchiveData::getArchives().first()->getId());
    }
    // Pointers obtained here are not deleted by the tests. They must not be used once remove() has
    // been called for their id.
    StateArchiveData *make() { return StateArchiveData::find(StateArchiveData::create()); }

    // A at 0, 500, 1000 ms; B at 500 ms (the same data point); C of another
    // data point at 2000 ms.
    StateArchiveData *sample()
    {
        // A's values are added out of time order (1000, 0, 500), so the tests built on this only
        // pass if process() sorts them and moves each value along with its time stamp.
        StateArchiveData *a = make();
        a->addValue("dp1", "A", T0 + 1000, 3);
        a->addValue("dp1", "A", T0, 1);
        a->addValue("dp1", "B", T0 + 500, true);
        a->addValue("dp1", "A", T0 + 500, 2);
        a->addValue("dp2", "C", T0 + 2000, 7.5f);
        a->process();
        return a;
    }
};

// Turns the merged table into distances from T0, so expected tables can be written as small
// numbers such as 0, 500, 1000.
std::vector<qint64> offsets(const StateArchiveData *a)
{
    std::vector<qint64> r;
    for (qint64 ts : a->getTsTable())
        r.push_back(ts - T0);
    return r;
}
} // namespace

// A new id is the largest existing one plus 1. With 1 and 2 present, removing 2 makes 2 free
// again, but removing 1 leaves 2 as the largest, so the next is 3 and the gap at 1 stays.
TEST_F(StateArchive, IdsAreReusedFromTheLargest)
{
    EXPECT_EQ(StateArchiveData::create(), 1);
    EXPECT_EQ(StateArchiveData::create(), 2);
    EXPECT_TRUE(StateArchiveData::remove(2));
    EXPECT_EQ(StateArchiveData::create(), 2);
    EXPECT_TRUE(StateArchiveData::remove(1));
    EXPECT_EQ(StateArchiveData::create(), 3);
    EXPECT_FALSE(StateArchiveData::remove(1));
    EXPECT_EQ(StateArchiveData::find(1), nullptr);
    ASSERT_NE(StateArchiveData::find(3), nullptr);
    EXPECT_EQ(StateArchiveData::find(3)->getId(), 3);
}

TEST_F(StateArchive, MergedTableHoldsEveryDistinctTimeStampAscending)
{
    StateArchiveData *a = sample();
    EXPECT_EQ(offsets(a), (std::vector<qint64>{0, 500, 1000, 2000}));
    // Positions count from 1, which leaves 0 to mean "not in the table". Only exact matches count:
    // 700 lies between 500 and 1000 and gives 0, as do stamps outside the range.
    EXPECT_EQ(a->tsIndex(T0), 1);
    EXPECT_EQ(a->tsIndex(T0 + 2000), 4);
    EXPECT_EQ(a->tsIndex(T0 + 700), 0);
    EXPECT_EQ(a->tsIndex(T0 - 1), 0);
    EXPECT_EQ(a->tsIndex(T0 + 2001), 0);
    // Element order follows the first value added.
    ASSERT_EQ(a->getDps().size(), 2);
    EXPECT_EQ(a->getDps().at(0)->getDpName(), "dp1");
    ASSERT_EQ(a->getDps().at(0)->getDpes().size(), 2);
    EXPECT_EQ(a->getDps().at(0)->getDpes().at(1)->getDpeName(), "B");
    // Processing again rebuilds the same table.
    a->process();
    EXPECT_EQ(offsets(a), (std::vector<qint64>{0, 500, 1000, 2000}));
}

TEST_F(StateArchive, MergeMatchesSortedUniqueOfAllTimeStamps)
{
    // Many series with overlapping, shuffled and repeated time stamps.
    StateArchiveData *a = make();
    // A fixed seed makes a failing run repeatable.
    std::mt19937 rng(42);
    std::vector<qint64> all;
    // The value stored is the running number i, which is unique, so each value found later can be
    // traced back to the time stamp it was added with.
    QHash<int, qint64> stampOf;
    for (int i = 0; i < 3000; ++i) {
        qint64 ts = T0 + qint64(rng() % 2000);
        all.push_back(ts);
        stampOf.insert(i, ts);
        // C++ leaves the order of the two draws in this call open, so series names may differ
        // between compilers. The checks below do not depend on them.
        a->addValue(QString("dp%1").arg(rng() % 7), QString("e%1").arg(rng() % 5), ts, i);
    }
    a->process();
    // The expected table is built independently by sorting and dropping repeats. With 3000 draws
    // from 2000 possible stamps, repeats are certain.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    EXPECT_EQ(a->getTsTable(), all);
    for (const ArchiveDp *dp : a->getDps()) {
        for (const ArchiveDpe *dpe : dp->getDpes()) {
            EXPECT_TRUE(std::is_sorted(dpe->getTimes().begin(), dpe->getTimes().end()));
            // Values moved with their time stamps; equal time stamps keep the order added.
            for (int i = 0; i < dpe->getCount(); ++i)
                EXPECT_EQ(stampOf.value(dpe->getValue(i).toInt()), dpe->getTs(i));
            // Because values count upwards in the order added, a smaller value before a larger one
            // at the same time stamp proves that the sort is stable.
            for (int i = 1; i < dpe->getCount(); ++i) {
                if (dpe->getTs(i) == dpe->getTs(i - 1)) {
                    EXPECT_LT(dpe->getValue(i - 1).toInt(), dpe->getValue(i).toInt());
                }
            }
        }
    }
}

TEST_F(StateArchive, ProcessWithoutValuesGivesAnEmptyTable)
{
    StateArchiveData *a = make();
    a->process();
    EXPECT_TRUE(a->getTsTable().empty());
    EXPECT_EQ(a->tsIndex(T0), 0);
}

TEST_F(StateArchive, StateCarriesEarlierValuesForward)
{
    StateArchiveData *a = sample();
    QStringList names;
    QVariantList values;
    // At 1000 only A has a value of its own. B still shows true, carried forward from 500.
    ASSERT_TRUE(a->getValues("dp1", T0 + 1000, names, values));
    EXPECT_EQ(names, (QStringList{"A", "B"}));
    EXPECT_EQ(values, (QVariantList{3, true}));

    // B's first value comes at 500, so at 0 it has none. It is still listed, with the int 0 in its
    // place, which keeps names and values the same length.
    ASSERT_TRUE(a->getValues("dp1", T0, names, values));
    EXPECT_EQ(names, (QStringList{"A", "B"}));
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values.at(0), QVariant(1));
    // The type is checked separately because toInt() would also give 0 for a false bool or an
    // invalid variant.
    EXPECT_EQ(values.at(1).userType(), QMetaType::Int);
    EXPECT_EQ(values.at(1).toInt(), 0);

    ASSERT_TRUE(a->getValues("dp2", T0 + 2000, names, values));
    EXPECT_EQ(values.at(0).userType(), QMetaType::Float);
}

TEST_F(StateArchive, NoStateWhereTheDataPointDidNotChange)
{
    StateArchiveData *a = sample();
    // Filled beforehand so that the empty lists checked below prove that a failed call clears old
    // contents.
    QStringList names{"stale"};
    QVariantList values{42};
    // Only dp2 changed at 2000.
    EXPECT_FALSE(a->getValues("dp1", T0 + 2000, names, values));
    // Between two recorded time stamps.
    EXPECT_FALSE(a->getValues("dp1", T0 + 700, names, values));
    EXPECT_FALSE(a->getValues("nope", T0, names, values));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(values.isEmpty());
    // Names are exact.
    EXPECT_FALSE(a->getValues("DP1", T0, names, values));
}

TEST_F(StateArchive, DuplicateTimeStampsGiveOneEntryAndTheLastAddedValue)
{
    StateArchiveData *a = make();
    a->addValue("dp", "A", T0 + 5, 1);
    a->addValue("dp", "A", T0, 10);
    a->addValue("dp", "A", T0 + 5, 2);
    a->process();
    EXPECT_EQ(offsets(a), (std::vector<qint64>{0, 5}));
    QStringList names;
    QVariantList values;
    ASSERT_TRUE(a->getValues("dp", T0 + 5, names, values));
    // Both 1 and 2 were added at 5, and 2 wins because it was added later. This relies on the
    // stable sort.
    EXPECT_EQ(values, QVariantList{2});
}

TEST_F(StateArchive, PreviousAndNextTimeStamps)
{
    StateArchiveData *a = sample();
    QString error;
    qint64 ts = -1;
    struct Case {
        qint64 at;
        int prevRc;
        qint64 prev;
        int nextRc;
        qint64 next;
    };
    // All times are offsets from T0, and -1 marks an output that must not be written. The searches
    // look at the data point's own stamps: from 5000 the previous one is 1000, although dp2 has a
    // value at 2000.
    const Case cases[] = {
        {0, 0, -1, 1, 500},     // earliest: nothing before
        {500, 1, 0, 1, 1000},   // both elements change at 500
        {700, 1, 500, 1, 1000}, // between two recorded time stamps
        {1000, 1, 500, 0, -1},  // latest: nothing after
        {-100, 0, -1, 1, 0},    // before everything
        {5000, 1, 1000, 0, -1}, // after everything
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        ts = -1;
        EXPECT_EQ(a->getPreviousTs("dp1", T0 + c.at, ts, error), c.prevRc);
        EXPECT_EQ(ts, c.prevRc ? T0 + c.prev : -1);
        ts = -1;
        EXPECT_EQ(a->getNextTs("dp1", T0 + c.at, ts, error), c.nextRc);
        EXPECT_EQ(ts, c.nextRc ? T0 + c.next : -1);
    }
    EXPECT_TRUE(error.isEmpty());
    ts = -1;
    // The name contains a QString::arg place marker to show that it reaches the message unchanged.
    EXPECT_EQ(a->getPreviousTs("dp%1", T0, ts, error), -1);
    EXPECT_EQ(error, "DP <dp%1> not found in state archive pool");
    EXPECT_EQ(a->getNextTs("other", T0, ts, error), -1);
    EXPECT_EQ(error, "DP <other> not found in state archive pool");
    EXPECT_EQ(ts, -1);
}

TEST_F(StateArchive, NeighbourIndexesArePositionsInTheMergedTable)
{
    StateArchiveData *a = sample();
    QString error;
    int prev = -1, next = -1;
    // At its own recorded time stamp: the neighbours', not its own position.
    EXPECT_EQ(a->getNeighbourIndexes("dp1", T0 + 500, prev, next, error), 2);
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(a->getNeighbourIndexes("dp1", T0, prev, next, error), 1);
    EXPECT_EQ(prev, 0);
    EXPECT_EQ(next, 2);
    // dp2's only value lies at position 4; from 1500, nothing after it.
    EXPECT_EQ(a->getNeighbourIndexes("dp2", T0 + 1500, prev, next, error), 1);
    EXPECT_EQ(prev, 0);
    EXPECT_EQ(next, 4);
    EXPECT_EQ(a->getNeighbourIndexes("dp2", T0 + 2000, prev, next, error), 0);
    EXPECT_EQ(prev, 0);
    EXPECT_EQ(next, 0);

    // An unknown data point must leave both outputs as they were, hence a start value that no
    // position here could have.
    prev = next = 9;
    EXPECT_EQ(a->getNeighbourIndexes("missing", T0, prev, next, error), -1);
    EXPECT_EQ(error, "DP <missing> not found in state archive pool");
    EXPECT_EQ(prev, 9);
    EXPECT_EQ(next, 9);

    // A value added after the last process exists in the data point but not in the table.
    a->addValue("dp2", "C", T0 + 3000, 1);
    // The stamp 3000 is in dp2's series but has no position yet, so it is reported as 0 and not
    // counted. After process() it is the fifth entry and both neighbours count.
    EXPECT_EQ(a->getNeighbourIndexes("dp2", T0 + 2500, prev, next, error), 1);
    EXPECT_EQ(prev, 4);
    EXPECT_EQ(next, 0);
    a->process();
    EXPECT_EQ(a->getNeighbourIndexes("dp2", T0 + 2500, prev, next, error), 2);
    EXPECT_EQ(prev, 4);
    EXPECT_EQ(next, 5);
}

TEST_F(StateArchive, ClearEmptiesButKeepsTheInstance)
{
    StateArchiveData *a = sample();
    const int id = a->getId();
    a->clear();
    // The same pointer must come back, so callers holding it can go on using it after clear().
    EXPECT_EQ(StateArchiveData::find(id), a);
    EXPECT_TRUE(a->getTsTable().empty());
    EXPECT_TRUE(a->getDps().isEmpty());
    EXPECT_EQ(a->findDp("dp1"), nullptr);
    // Usable again afterwards; names start afresh.
    a->addValue("dp1", "B", T0, 5);
    a->process();
    EXPECT_EQ(offsets(a), std::vector<qint64>{0});
    ASSERT_EQ(a->findDp("dp1")->getDpes().size(), 1);
}

TEST_F(StateArchive, InstancesAreIndependent)
{
    StateArchiveData *a = sample();
    StateArchiveData *b = make();
    b->addValue("dp1", "A", T0 + 9000, 1);
    b->process();
    EXPECT_EQ(offsets(b), std::vector<qint64>{9000});
    EXPECT_EQ(a->getTsTable().size(), 4u);
    // From here on a must not be used; only b is checked.
    EXPECT_TRUE(StateArchiveData::remove(a->getId()));
    EXPECT_EQ(offsets(b), std::vector<qint64>{9000});
}

TEST_F(StateArchive, SeriesSearches)
{
    ArchiveDpe dpe("e");
    for (qint64 ts : {10, 20, 20, 30})
        dpe.addValue(ts, int(ts));
    dpe.addValue(20, 99); // last added at 20
    // The searches need sorted values. A stable sort gives 10, 20, 20, 20, 30 with 99 as the last
    // of the three at 20.
    dpe.sortValues();
    struct Case {
        qint64 at;
        qint64 before, after;
        int exact; // -1 none
    };
    // At 20, lastBefore and firstAfter skip all three equal stamps and give 10 and 30, while
    // findExact picks the last of them, 99. The stamp 15 has neighbours but no exact match.
    const Case cases[] = {{5, -1, 10, -1},  {10, -1, 20, 10}, {15, 10, 20, -1},
                          {20, 10, 30, 99}, {30, 20, -1, 30}, {31, 30, -1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        const int b = dpe.lastBefore(c.at);
        const int f = dpe.firstAfter(c.at);
        const int e = dpe.findExact(c.at);
        EXPECT_EQ(b >= 0 ? dpe.getTs(b) : -1, c.before);
        EXPECT_EQ(f >= 0 ? dpe.getTs(f) : -1, c.after);
        EXPECT_EQ(e >= 0 ? dpe.getValue(e).toInt() : -1, c.exact);
    }
    ArchiveDpe empty("x");
    EXPECT_EQ(empty.lastBefore(0), -1);
    EXPECT_EQ(empty.firstAfter(0), -1);
    EXPECT_EQ(empty.findExact(0), -1);
}
