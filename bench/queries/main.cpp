// bench-queries: ZoltGetDevicesAtSectors and ZoltGetDeviceNatureCountsAtSectors
// with every sector of a generated scale-1 ring machine, called through the
// extension host, each divided by the time of one walk over every item of
// every line measured in the same run (best of several).
//
//   bench-queries              the figures, as "name: value" lines
//   bench-queries --profile N  the queries N times each (for a profiler;
//                              BENCH_ONLY_DEVICES=1 leaves out the nature counts)
#include "BenchCommon.h"

#include <BeamLine.h>
#include <BeamLineEqpIterator.h>
#include <CtrlExpr.h>
#include <CtrlHost.h>
#include <CtrlThread.h>
#include <DataPool.h>
#include <DynVar.h>
#include <Eqp.h>
#include <ExprList.h>
#include <IntegerVar.h>
#include <Sector.h>
#include <TextVar.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace
{
using namespace ZoltBench;

// Best of several runs, in CPU time of this thread: the machines are shared,
// and wall time would mostly measure the other processes.
double bestMs(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = threadCpuMs();
        work();
        best = std::min(best, threadCpuMs() - start);
    }
    return best;
}

QString fmt(double v)
{
    return QString::number(v, 'g', 6);
}

int callInt(const CtrlHost &host, const char *name, ExprList &args, CtrlThread &thread)
{
    const Variable *r = host.call(name, &args, thread);
    if (!r || r->isA() != INTEGER_VAR)
        fail(QString("%1 gave no result").arg(QLatin1String(name)));
    return static_cast<const IntegerVar *>(r)->getValue();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail("no temporary directory");
    const QString machine = tmp.filePath("scale1");
    const GenConfigSummary summary = generate(GenConfigOptions::Ring, 1, machine);

    // The host loads the same library this program links (whatever
    // ZOLT_LIB_PATH says), so the walk below sees the model the CTRL functions loaded.
    CtrlHost host;
    const std::string lib = CtrlHost::locateLibrary(
        "ZoltData", {qEnvironmentVariable("ZOLT_LIB_PATH").toStdString(),
                     (QCoreApplication::applicationDirPath() + "/../lib").toStdString()});
    std::string error;
    if (lib.empty() || !host.loadLibrary(lib, error))
        fail(QString("cannot load ZoltData: %1").arg(QString::fromStdString(error)));
    CtrlThread thread;

    for (const char *init : {"ZoltEqpInitPassive", "ZoltEqpInitActive"}) {
        DynVar exc(DYNTEXT_VAR);
        ExprList args;
        args.append(CtrlExpr::constant(new TextVar(machine.toUtf8().constData()), "pathName"));
        args.append(CtrlExpr::reference(&exc, "exceptionInfo"));
        const int rc = callInt(host, init, args, thread);
        if (rc <= 0 || exc.getNumberOfItems() != 0)
            fail(QString("%1 gave %2 with %3 messages")
                     .arg(QLatin1String(init), QString::number(rc),
                          QString::number(exc.getNumberOfItems() / 3)));
    }

    DynVar allSectors(DYNTEXT_VAR);
    for (const Sector *sector : Sector::getOrderedList())
        allSectors.append(TextVar(sector->getName().toLatin1().constData()));
    if (allSectors.getNumberOfItems() == 0)
        fail("the machine has no sector");

    // --profile N: only the two queries, N times each (for a profiler).
    const QStringList cli = app.arguments();
    const int runs = cli.size() == 3 && cli.at(1) == "--profile" ? cli.at(2).toInt() : 21;
    const bool profiling = cli.size() == 3 && cli.at(1) == "--profile";
    long long items = 0;
    const double walkMs = bestMs(profiling ? 1 : runs, [&items] {
        long long n = 0;
        for (BeamLine *line : DataPool::getInstance().getLines()) {
            BeamLineEqpIterator iter(line);
            for (Eqp *eqp = iter.first(); eqp; eqp = iter.next())
                n += eqp->getType() == ZoltDef::EqpActive ? 1 : 0;
        }
        items = n;
    });
    if (items == 0)
        fail("the walk found no device");

    int devices = 0;
    const double devicesMs = bestMs(runs, [&] {
        DynVar result(DYNTEXT_VAR);
        ExprList args;
        args.append(CtrlExpr::constant(allSectors.clone(), "sectors"));
        args.append(CtrlExpr::reference(&result, "devices"));
        devices = callInt(host, "ZoltGetDevicesAtSectors", args, thread);
    });
    int natures = 0;
    const double naturesMs = bestMs(qEnvironmentVariableIsSet("BENCH_ONLY_DEVICES") ? 1 : runs, [&] {
        DynVar names(DYNTEXT_VAR), counts(DYNINTEGER_VAR);
        ExprList args;
        args.append(CtrlExpr::constant(allSectors.clone(), "sectors"));
        args.append(CtrlExpr::reference(&names, "natures"));
        args.append(CtrlExpr::reference(&counts, "counts"));
        natures = callInt(host, "ZoltGetDeviceNatureCountsAtSectors", args, thread);
    });
    if (devices <= 0 || natures <= 0)
        fail(QString("queries gave %1 devices and %2 natures")
                 .arg(QString::number(devices), QString::number(natures)));

    out << "queries_sectors: " << allSectors.getNumberOfItems() << "\n";
    out << "queries_devices_listed: " << devices << "\n";
    out << "queries_walk_ms: " << fmt(walkMs) << "\n";
    out << "queries_devices_all_sectors_ms: " << fmt(devicesMs) << "\n";
    out << "queries_natures_all_sectors_ms: " << fmt(naturesMs) << "\n";
    out << "devices_all_sectors_ratio_to_walk: " << fmt(devicesMs / walkMs) << "\n";
    out << "natures_all_sectors_ratio_to_walk: " << fmt(naturesMs / walkMs) << "\n";
    return 0;
}
