// The sector queries answer exactly what the per-sector walks of their
// definition give, on a generated machine with hundreds of devices.
#include "ExtensionTestUtil.h"
#include "GenConfig.h"

#include <BeamLine.h>
#include <BeamLineEqpIterator.h>
#include <DataPool.h>
#include <DynVar.h>
#include <Eqp.h>
#include <Sector.h>
#include <TextVar.h>

#include <QTemporaryDir>

namespace
{

// The definitions, written as plainly as they are stated.
Strings devicesByDefinition(const QStringList &sectorNames)
{
    // Filled sector by sector in the order requested, then by line, then along the line, so the
    // order of the names is part of the expected answer.
    Strings out;
    for (const QString &name : sectorNames) {
        // An unknown name yields null and is skipped without an error.
        const Sector *sector = Sector::find(name);
        if (!sector)
            continue;
        for (BeamLine *line : DataPool::getInstance().getLines()) {
            BeamLineEqpIterator iter(line);
            for (Eqp *eqp = iter.first(); eqp; eqp = iter.next()) {
                if (eqp->getType() != ZoltDef::EqpActive)
                    continue;
                // A device on the border of two sectors belongs to both. If both are requested it
                // is met twice, and the search below keeps the first place.
                if (eqp->getSectorBefore() != sector && eqp->getSectorAfter() != sector)
                    continue;
                // Names are turned into Latin-1 bytes first, so they compare equal to what the
                // script variable holds.
                const std::string n = CtrlCall::latin1(eqp->getName()).toStdString();
                if (std::find(out.begin(), out.end(), n) == out.end())
                    out.push_back(n);
            }
        }
    }
    return out;
}

// Here the devices form the outer loops and the sectors the inner one, so natures appear in the
// order devices are met, not in the order of the sector names.
std::pair<Strings, Strings> naturesByDefinition(const QStringList &sectorNames)
{
    // Repeats are kept on purpose of the count: a sector named twice is collected twice, and a
    // device in it adds 2 to its nature.
    QList<const Sector *> collected;
    for (const QString &name : sectorNames) {
        if (const Sector *sector = Sector::find(name))
            collected.append(sector);
    }
    Strings natures;
    std::vector<int> counts;
    for (BeamLine *line : DataPool::getInstance().getLines()) {
        BeamLineEqpIterator iter(line);
        for (Eqp *eqp = iter.first(); eqp; eqp = iter.next()) {
            if (eqp->getType() != ZoltDef::EqpActive || eqp->getNature().isEmpty())
                continue;
            for (const Sector *sector : collected) {
                // A border device adds one for each collected sector it touches, so the counts can
                // exceed the number of devices.
                if (sector != eqp->getSectorBefore() && sector != eqp->getSectorAfter())
                    continue;
                const std::string n = CtrlCall::latin1(eqp->getNature()).toStdString();
                auto it = std::find(natures.begin(), natures.end(), n);
                if (it == natures.end()) {
                    natures.push_back(n);
                    counts.push_back(0);
                    // push_back may move the elements and invalidate the iterator, so it is set
                    // again to the new last entry. natures and counts grow together, which lets
                    // the same index serve both.
                    it = natures.end() - 1;
                }
                ++counts[static_cast<std::size_t>(it - natures.begin())];
            }
        }
    }
    // The counts become texts because texts() returns the dyn's items as strings too.
    Strings countTexts;
    for (int c : counts)
        countTexts.push_back(std::to_string(c));
    return {natures, countTexts};
}

// The pool is emptied after the test, also when an assertion has failed.
class QueryScaleTest : public ::testing::Test
{
protected:
    // The pool is a singleton, so a machine left in it would leak into the tests that run
    // afterwards.
    void TearDown() override { DataPool::getInstance().reset(true); }
};

TEST_F(QueryScaleTest, SectorQueriesMatchTheirDefinition)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    GenConfigOptions options;
    // The machine has to stay large enough for the checks below, which demand more than 10 sectors
    // and more than 50 matching devices.
    options.scale = 0.05;
    options.seed = 3;
    options.outDir = tmp.path();
    QString why;
    ASSERT_TRUE(GenConfig::generate(options, nullptr, &why)) << qPrintable(why);

    CtrlHost host;
    ASSERT_TRUE(loadTestLibrary(host, "ZoltData"));
    // Empties the model before the two init calls, passive equipment first and then active, read
    // the generated directory.
    ASSERT_EQ(CtrlCall().run(host, "ZoltReset"), 0);
    for (const char *init : {"ZoltEqpInitPassive", "ZoltEqpInitActive"}) {
        DynVar exc(DYNTEXT_VAR);
        CtrlCall call;
        call.val(tmp.path()).ref(exc, "exceptionInfo");
        // Both signs of success are needed: a positive result, and no entry in the exception list.
        ASSERT_GT(call.run(host, init), 0) << init;
        ASSERT_EQ(exc.getNumberOfItems(), 0u) << testing::PrintToString(texts(exc));
    }

    // Every sector backwards, one named twice, one unknown: order, repeats and skips.
    QStringList names;
    // prepend reverses the order, so a query that answered in the machine's own order would be
    // caught.
    for (const Sector *sector : Sector::getOrderedList())
        names.prepend(sector->getName());
    // The insertions below use index 7, which must exist.
    ASSERT_GT(names.size(), 10);
    // The name at index 7 now also stands at 3; after the unknown name goes in at 5, the original
    // is at 9. The repeat must not list devices twice, yet it must raise the nature counts.
    names.insert(3, names.at(7));
    names.insert(5, "NO SUCH SECTOR");
    DynVar devices(DYNTEXT_VAR);
    CtrlCall call;
    call.val(names).ref(devices, "devices");
    // Computed from the same pool that the loaded extension filled, so both sides see one machine.
    const Strings expected = devicesByDefinition(names);
    // Guards against an empty match: two empty lists would be equal and prove nothing.
    ASSERT_GT(expected.size(), 50u);
    EXPECT_EQ(call.run(host, "ZoltGetDevicesAtSectors"), static_cast<int>(expected.size()));
    EXPECT_EQ(texts(devices), expected);

    DynVar natures(DYNTEXT_VAR), counts(DYNINTEGER_VAR);
    CtrlCall natureCall;
    natureCall.val(names).ref(natures, "natures").ref(counts, "counts");
    const auto expectedNatures = naturesByDefinition(names);
    EXPECT_EQ(natureCall.run(host, "ZoltGetDeviceNatureCountsAtSectors"),
              static_cast<int>(expectedNatures.first.size()));
    // The two lists are parallel, so the order must match in both for a count to belong to its
    // nature.
    EXPECT_EQ(texts(natures), expectedNatures.first);
    EXPECT_EQ(texts(counts), expectedNatures.second);
}

} // namespace
