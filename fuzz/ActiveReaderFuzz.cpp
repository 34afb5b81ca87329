// The active equipment reader on an in-memory document, on the passive model
// of a machine loaded in the data pool, with the bulk insertion the pool
// wraps it in.
//
// Input: one byte choosing the machine (modulo the number of choices below),
// then the active document.
//
// The model has no undo, so the pool is loaded again only after an input
// that placed devices on its lines; otherwise emptying the main-part, sector
// and widget-set registries gives back the passive model exactly.
#include "ActiveEqpParser_p.h"
#include "ReaderFuzz.h"

#include <BeamLine.h>
#include <BeamLinePart.h>
#include <DataPool.h>
#include <EqpWidgetSet.h>
#include <MainPart.h>
#include <Sector.h>

namespace
{
const char *const machines[] = {
    "examples/ring",
    "examples/lines",
    "tests/fixtures/active-circle",
    "tests/fixtures/active-cycle",
    "tests/fixtures/active-straight",
};
constexpr int machineCount = sizeof(machines) / sizeof(machines[0]);

int loaded = -1;      // the machine in the pool, -1 for none
int passiveItems = 0; // items on its lines after the passive load

int itemCount()
{
    int count = 0;
    for (const BeamLine *line : DataPool::getInstance().getLines()) {
        for (const BeamLinePart *part : line->getParts())
            count += part->getEqpCount();
    }
    return count;
}

void setBulkInsert(bool on)
{
    for (BeamLine *line : DataPool::getInstance().getLines()) {
        for (BeamLinePart *part : line->getParts()) {
            if (on)
                part->beginBulkInsert();
            else
                part->endBulkInsert();
        }
    }
}

void load(int machine)
{
    DataPool &pool = DataPool::getInstance();
    pool.reset(true);
    QStringList errors;
    const QByteArray dir = (ZoltFuzz::sourceDir() + QLatin1Char('/') + machines[machine]).toUtf8();
    if (pool.initPassive(false, dir, errors) <= 0)
        ZoltFuzz::fail(QStringLiteral("%1 does not load: %2").arg(machines[machine], errors.join("; ")));
    loaded = machine;
    passiveItems = itemCount();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ZoltFuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int machine = data[0] % machineCount;
    if (machine != loaded)
        load(machine);
    DataPool &pool = DataPool::getInstance();
    setBulkInsert(true);
    // Devices without a place and sector devices; sectors refer to the latter.
    std::vector<std::unique_ptr<Eqp>> controllers;
    {
        ActiveEqpParser parser(pool.getMachine(), pool.getLines());
        ZoltFuzz::readDocument(parser, ZoltFuzz::bytes(data + 1, size - 1));
        controllers = parser.takeControllers();
    }
    setBulkInsert(false);
    if (itemCount() != passiveItems) {
        pool.reset(true);
        loaded = -1;
    } else {
        // Sectors refer to main parts, so they go first.
        Sector::reset();
        MainPart::reset();
        EqpWidgetSet::clear();
    }
    return 0;
}
