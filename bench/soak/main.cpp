// bench-soak: the extensions over many cycles of use in one long-lived
// process, as a control room keeps them for days. Every call goes through the
// extension host by name, with the tool's own session (CtrlSession); a call
// that fails, or an error that reaches the platform's handler, stops the run.
//
//   load_queries_lines    examples/lines loaded, every query function of ZoltData
//                         that reads the model asked with names taken from the
//                         model (main parts, their sectors, every device), reset:
//                         1 000 cycles
//   load_queries_scale1   the same on a generated scale-1 ring machine: 50 cycles
//   synoptic_lines        a synoptic created, its area set to a main part of the
//                         example (each in turn), its interlock names asked, built
//                         with the natures the area holds, view areas swept across
//                         the panel's width, released: 10 000 cycles
//   synoptic_scale1       the same on the largest main part of a generated scale-1
//                         machine of lines: 100 cycles
//   archive               a state archive of 10 000 values created, fed, asked with
//                         every query function, deleted: 1 000 cycles
//   atlas_lines           the atlas of examples/lines with its recorded history,
//                         as zolt atlas --archive writes it, into a temporary
//                         folder: 200 cycles
//
// For each phase:
//   soak_rss_growth_kb_<phase>  resident size after the last cycle minus after the
//                               first ten (target <= 1024)
//   soak_slowdown_<phase>       mean CPU time of a cycle over the last tenth of the
//                               cycles / over the first tenth (target <= 1.1)
//   soak_cycle_ms_<phase>       mean CPU time of a cycle
// CPU time of the process: the atlas reads panel files back on worker threads,
// and on a shared machine elapsed time mostly measures the other jobs.
//
//   bench-soak --fraction F  every count times F (up to 100), at least 2 cycles a
//                            phase: 0.01 is the short run the tests make (under the
//                            sanitizers in CI), 10 a longer soak
//   bench-soak --only PHASE  that phase alone (repeatable)
//   bench-soak --trim        malloc_trim(0) before each reading of the resident
//                            size: what the allocator keeps cached, left out
//   bench-soak --twice       each phase run twice in a row, the second figures
//                            printed with the suffix _again
#include "ArchiveCsv.h"
#include "ArchiveHistory.h"
#include "AtlasHistory.h"
#include "AtlasSite.h"
#include "AtlasStates.h"
#include "BenchCommon.h"
#include "CtrlCall.h"
#include "CtrlSession.h"
#include "PanelColorTable.h"

#include <AnyTypeVar.h>
#include <BeamLine.h>
#include <BeamLineEqpIterator.h>
#include <BitVar.h>
#include <DataPool.h>
#include <DynVar.h>
#include <Eqp.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <MainPart.h>
#include <Sector.h>
#include <Synoptic.h>
#include <TextVar.h>
#include <TimeVar.h>

#include <ZoltOffscreen.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace ZoltBench;

bool trimBeforeReading = false;

qint64 residentKb()
{
    if (trimBeforeReading)
        malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read /proc/self/statm"));
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2)
        fail(QStringLiteral("/proc/self/statm has no resident size"));
    return fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) / 1024;
}

QString fmt(double v)
{
    return QString::number(v, 'g', 4);
}

// Runs the cycles of one phase and prints its figures.
void runPhase(const QString &name, int cycles, const std::function<void(int)> &cycle,
              const QString &suffix = QString())
{
    std::vector<double> ms(static_cast<std::size_t>(cycles));
    const int settled = std::min(10, cycles);
    qint64 afterSettled = 0;
    for (int i = 0; i < cycles; ++i) {
        const double start = processCpuMs();
        cycle(i);
        ms[static_cast<std::size_t>(i)] = processCpuMs() - start;
        if (i + 1 == settled)
            afterSettled = residentKb();
    }
    const qint64 atEnd = residentKb();
    const int tenth = std::max(1, cycles / 10);
    double first = 0, last = 0, all = 0;
    for (int i = 0; i < cycles; ++i) {
        all += ms[static_cast<std::size_t>(i)];
        if (i < tenth)
            first += ms[static_cast<std::size_t>(i)];
        if (i >= cycles - tenth)
            last += ms[static_cast<std::size_t>(i)];
    }
    const QString tail = name + suffix;
    out << "soak_cycles_" << tail << ": " << cycles << "\n";
    out << "soak_cycle_ms_" << tail << ": " << fmt(all / cycles) << "\n";
    out << "soak_rss_growth_kb_" << tail << ": " << (atEnd - afterSettled) << "\n";
    out << "soak_slowdown_" << tail << ": " << fmt(first > 0 ? last / first : 0) << "\n";
    out.flush();
}

// The extensions as one long-lived process holds them: one host, one thread,
// the platform's errors kept and checked after every cycle.
class Soak
{
public:
    Soak()
    {
        session.getThread().setLocation("bench-soak");
        session.keepErrors();
        QString error;
        if (!session.loadExtension(QStringLiteral("ZoltData"), error) ||
            !session.loadExtension(QStringLiteral("ZoltHistoryData"), error))
            fail(error);
    }

    CtrlSession session;

    // The errors that reached the platform's handler since the last check stop the run.
    void checkHandler(const QString &what)
    {
        const QStringList errors = CtrlSession::describe(session.takeErrors());
        if (!errors.isEmpty())
            fail(QString("%1: %2").arg(what, errors.join(QLatin1String("; "))));
    }

    // A call that must succeed: every function answers a failure with a
    // negative result, and those with an exceptionInfo (when given) fill it.
    int call(const char *function, CtrlCall &args, const DynVar *exceptionInfo = nullptr)
    {
        const int rc = session.callInt(function, args);
        if (rc < 0 || (exceptionInfo && exceptionInfo->getNumberOfItems() != 0))
            fail(QString("%1 gave %2: %3")
                     .arg(QLatin1String(function), QString::number(rc),
                          exceptionInfo ? CtrlCall::messagesOf(*exceptionInfo).join(QLatin1String("; "))
                                        : QString()));
        return rc;
    }

    void load(const QString &dir)
    {
        CtrlSession::ConfigLoad load;
        QString error;
        if (!session.loadConfiguration(dir, QString(), load, error))
            fail(error);
        const QStringList messages = load.passiveMessages + load.activeMessages;
        if (!load.succeeded() || !messages.isEmpty())
            fail(QString("load of %1 gave %2 and %3: %4")
                     .arg(dir, QString::number(load.passive), QString::number(load.active),
                          messages.join(QLatin1String("; "))));
    }

    // What a reset must leave: no model.
    void reset()
    {
        CtrlCall none;
        call("ZoltReset", none);
        const DataPool &pool = DataPool::getInstance();
        if (!pool.getLines().isEmpty() || !MainPart::getOrderedList().isEmpty() ||
            !Sector::getOrderedList().isEmpty())
            fail(QStringLiteral("ZoltReset left a model behind"));
    }

    // ---- load_queries ----

    QStringList devicesAt(const QStringList &sectors)
    {
        DynVar devices(DYNTEXT_VAR);
        call("ZoltGetDevicesAtSectors", CtrlCall().val(sectors).ref(devices, "devices"));
        DynVar natures(DYNTEXT_VAR), counts(DYNINTEGER_VAR);
        call("ZoltGetDeviceNatureCountsAtSectors",
             CtrlCall().val(sectors).ref(natures, "natures").ref(counts, "counts"));
        return CtrlCall::stringsOf(devices);
    }

    void loadQueriesCycle(const QString &dir)
    {
        load(dir);
        DynVar mainPartsVar(DYNTEXT_VAR);
        call("ZoltGetAllMainParts", CtrlCall().ref(mainPartsVar, "mainParts"));
        const QStringList mainParts = CtrlCall::stringsOf(mainPartsVar);
        if (mainParts.isEmpty())
            fail(QString("%1 has no main part").arg(dir));
        // As a panel of one main part asks: its sectors, their devices and natures.
        for (const QString &mainPart : mainParts) {
            DynVar sectors(DYNTEXT_VAR);
            call("ZoltGetSectorsOfMainParts", CtrlCall().val(QStringList{mainPart}).ref(sectors, "sectors"));
            devicesAt(CtrlCall::stringsOf(sectors));
        }
        // And the whole machine: every device, each asked where it is.
        DynVar sectorsVar(DYNTEXT_VAR);
        call("ZoltGetSectorsOfMainParts", CtrlCall().val(mainParts).ref(sectorsVar, "sectors"));
        const QStringList devices = devicesAt(CtrlCall::stringsOf(sectorsVar));
        if (devices.isEmpty())
            fail(QString("%1 lists no device").arg(dir));
        for (const QString &device : devices) {
            TextVar partition, sector1, sector2, mainPart;
            FloatVar coord, distance;
            IntegerVar vac;
            BitVar isBorder;
            call("ZoltEqpLocation",
                 CtrlCall().val(device).ref(partition, "surveyPartition").ref(coord, "coord"));
            call("ZoltEqpSectorLocation",
                 CtrlCall()
                     .val(device)
                     .ref(vac, "vac")
                     .ref(sector1, "sector1")
                     .ref(sector2, "sector2")
                     .ref(mainPart, "mainPart")
                     .ref(isBorder, "isBorder"),
                 0);
            call("ZoltEqpAccessPointDistance", CtrlCall().val(device).ref(distance, "distance"));
        }
        reset();
        checkHandler(QString("queries of %1").arg(dir));
    }

    // ---- synoptic ----

    // A main part the synoptic cycles draw, with the natures a panel of it shows.
    struct Area {
        QString mainPart;
        QStringList natures;
    };

    // The main parts of the loaded model (all, or the one named) that have a
    // synoptic, each with the natures its area holds (found by one build, as
    // the atlas finds them).
    static std::vector<Area> synopticAreas(const QString &panels, const QString &only = QString())
    {
        std::vector<Area> areas;
        const int id = Synoptic::create(panels, 1, QStringLiteral("DejaVu Sans"), 8, 50);
        Synoptic *syn = Synoptic::find(id);
        for (MainPart *mainPart : MainPart::getOrderedList()) {
            if (!only.isEmpty() && mainPart->getName() != only)
                continue;
            syn->setAreaMainPart(mainPart);
            QSet<QString> natures;
            QStringList errors;
            if (syn->build(QSet<QString>(), natures, errors).isEmpty())
                continue;
            QStringList list(natures.begin(), natures.end());
            list.sort();
            areas.push_back(Area{mainPart->getName(), list});
        }
        Synoptic::release(id);
        return areas;
    }

    // The main part with most devices on lines.
    static QString largestMainPart()
    {
        QHash<const MainPart *, int> count;
        for (BeamLine *line : DataPool::getInstance().getLines()) {
            BeamLineEqpIterator iter(line);
            for (const Eqp *eqp : iter.getEqpList()) {
                if (eqp->getType() == ZoltDef::EqpActive && eqp->getMainPart())
                    ++count[eqp->getMainPart()];
            }
        }
        const MainPart *best = nullptr;
        for (const MainPart *mp : MainPart::getOrderedList()) {
            if (!best || count.value(mp) > count.value(best))
                best = mp;
        }
        return best ? best->getName() : QString();
    }

    // A view of a screen's width panned across the panel in quarter steps, at
    // the panel's full height.
    static constexpr int viewWidth = 1200;
    static constexpr int viewStep = viewWidth / 4;

    void synopticCycle(const QString &panels, const Area &area)
    {
        const int id = call("ZoltSynCreate",
                            CtrlCall().val(panels).val(1).val(QStringLiteral("DejaVu Sans")).val(8).val(50));
        if (id <= 0)
            fail(QStringLiteral("ZoltSynCreate gave no instance"));
        DynVar exc(DYNTEXT_VAR);
        call("ZoltSynSetAreaMainPart", CtrlCall().val(id).val(area.mainPart).ref(exc, "exceptionInfo"), &exc);
        // An area that builds holds equipment, so it has an answer (0 names or more).
        DynVar interlocks(DYNTEXT_VAR);
        call("ZoltSynGetInterlockNames",
             CtrlCall().val(id).ref(interlocks, "interlockNames").ref(exc, "exceptionInfo"), &exc);
        DynVar allTypes(DYNTEXT_VAR);
        TextVar panelFile;
        call("ZoltSynBuild",
             CtrlCall()
                 .val(id)
                 .val(area.natures)
                 .val(false)
                 .ref(allTypes, "allTypeNames")
                 .ref(panelFile, "panelFileName")
                 .ref(exc, "exceptionInfo"),
             &exc);
        const Synoptic *syn = Synoptic::find(id);
        const int width = syn->getTotalWidth();
        const int height = syn->getTotalHeight();
        if (width <= 0 || height <= 0)
            fail(QString("the synoptic of %1 has no size").arg(area.mainPart));
        int shown = 0;
        for (int x = 0;; x += viewStep) {
            DynVar widgets(DYNDYNANYTYPE_VAR);
            call("ZoltSynSetViewArea",
                 CtrlCall()
                     .val(id)
                     .val(x)
                     .val(0)
                     .val(viewWidth)
                     .val(height)
                     .ref(widgets, "widgetList")
                     .ref(exc, "exceptionInfo"),
                 &exc);
            shown += int(widgets.getNumberOfItems());
            if (x + viewWidth >= width)
                break;
        }
        // An area of passive elements alone has no widget to show.
        if (shown == 0 && !area.natures.isEmpty())
            fail(QString("no device widget of %1 came into view").arg(area.mainPart));
        const QString file = QDir(panels).filePath(CtrlCall::fromLatin1(panelFile.getValue()));
        call("ZoltSynRelease", CtrlCall().val(id).ref(exc, "exceptionInfo"), &exc);
        if (!Synoptic::getIds().isEmpty() || QFile::exists(file))
            fail(QString("ZoltSynRelease left the synoptic of %1 or its panel file behind")
                     .arg(area.mainPart));
        checkHandler(QString("synoptic of %1").arg(area.mainPart));
    }

    // ---- archive ----

    // 10 000 values: 50 valves (two status words each) and 50 gauges (a
    // pressure and a status each), 50 changes of each element over a day, fed
    // element by element as a history panel's script feeds them, not in time order.
    static constexpr int archiveDps = 100;
    static constexpr int archiveChanges = 50;
    static constexpr qint64 dayStart = 1772445600000; // 2026-03-02 10:00 UTC
    static constexpr qint64 dayMs = 24 * 3600 * 1000;

    static Variable *archiveValue(const QString &dpe, std::mt19937 &rng)
    {
        if (dpe == QLatin1String(".PR"))
            return new FloatVar(std::pow(10.0, -10.0 + double(rng() % 8000) / 1000.0));
        if (dpe == QLatin1String(".ST"))
            return new BitVar(rng() % 2 == 0);
        return new IntegerVar(int(rng() % 65536));
    }

    void archiveCycle(int cycle)
    {
        std::mt19937 rng(unsigned(cycle) + 1);
        // Every archive of the earlier cycles was deleted: the next gets the first id.
        CtrlCall none;
        const int id = call("ZoltStateArchiveCreate", none);
        if (id != 1)
            fail(
                QString("ZoltStateArchiveCreate gave id %1: an archive of an earlier cycle is left").arg(id));
        DynVar exc(DYNTEXT_VAR);
        QStringList dps;
        std::vector<qint64> allTimes;
        for (int d = 0; d < archiveDps; ++d) {
            const bool valve = d % 2 == 0;
            const QString dp =
                QString("%1.SOAK.%2")
                    .arg(valve ? QLatin1String("VVS") : QLatin1String("VGP"), QString::number(d / 2));
            dps.append(dp);
            const QStringList dpes = valve ? QStringList{".RR1", ".RR2"} : QStringList{".PR", ".ST"};
            for (const QString &dpe : dpes) {
                auto *values = new DynVar(DYNANYTYPE_VAR);
                auto *times = new DynVar(DYNTIME_VAR);
                for (int c = 0; c < archiveChanges; ++c) {
                    const qint64 t = dayStart + qint64(rng() % dayMs);
                    allTimes.push_back(t);
                    values->append(new AnyTypeVar(archiveValue(dpe, rng)));
                    times->append(ArchiveCsv::newTime(t));
                }
                call("ZoltStateArchiveSetValues",
                     CtrlCall().val(id).val(dp).val(dpe).val(values).val(times).ref(exc, "exceptionInfo"),
                     &exc);
            }
        }
        call("ZoltStateArchiveProcess", CtrlCall().val(id).ref(exc, "exceptionInfo"), &exc);

        DynVar table(DYNTIME_VAR);
        call("ZoltStateArchiveGetAllTs", CtrlCall().val(id).ref(table, "times").ref(exc, "exceptionInfo"),
             &exc);
        std::sort(allTimes.begin(), allTimes.end());
        allTimes.erase(std::unique(allTimes.begin(), allTimes.end()), allTimes.end());
        if (table.getNumberOfItems() != allTimes.size())
            fail(QString("the archive lists %1 time stamps of %2")
                     .arg(QString::number(table.getNumberOfItems()), QString::number(allTimes.size())));
        // Each data point asked around ten moments of the day, as a panel steps through it.
        for (const QString &dp : qAsConst(dps)) {
            for (int q = 0; q < 10; ++q) {
                const qint64 at = allTimes[rng() % allTimes.size()];
                DynVar names(DYNTEXT_VAR), values(DYNANYTYPE_VAR);
                call("ZoltStateArchiveGetValues",
                     CtrlCall()
                         .val(id)
                         .val(dp)
                         .val(ArchiveCsv::newTime(at))
                         .ref(names, "dsDpes")
                         .ref(values, "daValues")
                         .ref(exc, "exceptionInfo"),
                     &exc);
                TimeVar previous, next;
                call("ZoltStateArchiveGetPreviousTs",
                     CtrlCall()
                         .val(id)
                         .val(dp)
                         .val(ArchiveCsv::newTime(at))
                         .ref(previous, "prevTs")
                         .ref(exc, "exceptionInfo"),
                     &exc);
                call("ZoltStateArchiveGetNextTs",
                     CtrlCall()
                         .val(id)
                         .val(dp)
                         .val(ArchiveCsv::newTime(at))
                         .ref(next, "nextTs")
                         .ref(exc, "exceptionInfo"),
                     &exc);
                IntegerVar prevIdx, nextIdx;
                call("ZoltStateArchiveNeighbourIndexes",
                     CtrlCall()
                         .val(id)
                         .val(dp)
                         .val(ArchiveCsv::newTime(at))
                         .ref(prevIdx, "prevIdx")
                         .ref(nextIdx, "nextIdx")
                         .ref(exc, "exceptionInfo"),
                     &exc);
            }
        }
        call("ZoltStateArchiveDelete", CtrlCall().val(id).ref(exc, "exceptionInfo"), &exc);
        checkHandler(QStringLiteral("state archive"));
    }

    // ---- atlas ----

    // What zolt atlas DIR --out SITE --archive FILE does, through the same code:
    // the load through ZoltData, the history fed to and read back from a state
    // archive, the pages written; then the folder goes and the model is reset.
    void atlasCycle(const QString &dir, const QString &archive, const QString &site)
    {
        const PanelColorTable colors = PanelColorTable::builtin();
        AtlasStates states;
        QString error;
        if (!states.loadOrBuiltin(QString(), colors, error))
            fail(error);
        load(dir);
        AtlasHistory history;
        QStringList warnings;
        if (!loadArchiveHistory(session, archive, states, history, warnings, error))
            fail(QString("history of %1: %2").arg(archive, error));
        if (!warnings.isEmpty())
            fail(QString("history of %1: %2").arg(archive, warnings.join(QLatin1String("; "))));
        AtlasSite atlas(AtlasSite::stamp(dir));
        atlas.setHistory(&history);
        QStringList errors, unknownColors;
        if (!atlas.write(site, colors, errors, unknownColors))
            fail(QString("atlas of %1: %2").arg(dir, errors.join(QLatin1String("; "))));
        if (!unknownColors.isEmpty())
            fail(
                QString("atlas of %1: unknown colours %2").arg(dir, unknownColors.join(QLatin1String(", "))));
        if (!QFile::exists(QDir(site).filePath(QStringLiteral("index.html"))) ||
            !QDir(site).removeRecursively())
            fail(QString("the atlas in %1 is not there to remove").arg(site));
        reset();
        checkHandler(QString("atlas of %1").arg(dir));
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    zoltSetUpOffscreenPlatform();
    const std::unique_ptr<QTemporaryDir> runtimeDir = zoltSetUpRuntimeDir();
    QApplication app(argc, argv);
    zoltSetUpOffscreenFont();

    const QStringList phases{
        "load_queries_lines", "load_queries_scale1", "synoptic_lines", "synoptic_scale1", "archive",
        "atlas_lines"};
    double fraction = 1;
    bool twice = false;
    QStringList only;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--fraction") && i + 1 < args.size()) {
            fraction = args[++i].toDouble(&ok);
            ok = ok && fraction > 0 && fraction <= 100;
        } else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) {
            only.append(args[++i]);
            ok = phases.contains(only.last());
        } else if (args[i] == QLatin1String("--trim")) {
            trimBeforeReading = true;
        } else if (args[i] == QLatin1String("--twice")) {
            twice = true;
        } else {
            ok = false;
        }
        if (!ok) {
            QTextStream(stderr) << "usage: bench-soak [--fraction F] [--only PHASE]... [--trim] [--twice]\n"
                                   "  F in (0, 100]; phases: "
                                << phases.join(QLatin1String(", ")) << "\n";
            return 2;
        }
    }
    const auto wanted = [&only](const char *phase) { return only.isEmpty() || only.contains(phase); };
    const auto count = [fraction](int full) { return std::max(2, int(std::lround(full * fraction))); };
    const auto phase = [twice](const QString &name, int cycles, const std::function<void(int)> &cycle) {
        runPhase(name, cycles, cycle);
        if (twice)
            runPhase(name, cycles, cycle, QStringLiteral("_again"));
    };

    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail(QStringLiteral("no temporary directory"));
    const QString examples = QStringLiteral(ZOLT_EXAMPLES_DIR);
    const QString lines = examples + QStringLiteral("/lines");
    const QString panels = tmp.filePath(QStringLiteral("panels"));
    if (!QDir().mkpath(panels))
        fail(QString("cannot make %1").arg(panels));
    Soak soak;

    if (wanted("load_queries_lines"))
        phase("load_queries_lines", count(1000), [&](int) { soak.loadQueriesCycle(lines); });
    if (wanted("load_queries_scale1")) {
        const QString ring = tmp.filePath(QStringLiteral("ring1"));
        generate(GenConfigOptions::Ring, 1, ring);
        phase("load_queries_scale1", count(50), [&](int) { soak.loadQueriesCycle(ring); });
    }

    if (wanted("synoptic_lines")) {
        // The model stays loaded while panels open and close on it.
        soak.load(lines);
        const std::vector<Soak::Area> areas = Soak::synopticAreas(panels);
        if (areas.empty())
            fail(QString("no main part of %1 has a synoptic").arg(lines));
        phase("synoptic_lines", count(10000),
              [&](int i) { soak.synopticCycle(panels, areas[std::size_t(i) % areas.size()]); });
        soak.reset();
    }
    if (wanted("synoptic_scale1")) {
        const QString machine = tmp.filePath(QStringLiteral("lines1"));
        generate(GenConfigOptions::Lines, 1, machine);
        soak.load(machine);
        const QString largest = Soak::largestMainPart();
        const std::vector<Soak::Area> areas = Soak::synopticAreas(panels, largest);
        if (areas.empty() || areas.front().natures.isEmpty())
            fail(QString("the largest main part %1 of the scale-1 machine has no synoptic").arg(largest));
        const Soak::Area area = areas.front();
        phase("synoptic_scale1", count(100), [&](int) { soak.synopticCycle(panels, area); });
        soak.reset();
    }

    if (wanted("archive"))
        phase("archive", count(1000), [&](int i) { soak.archiveCycle(i); });

    if (wanted("atlas_lines")) {
        const QString archive = examples + QStringLiteral("/archive/lines-history.csv");
        const QString site = tmp.filePath(QStringLiteral("atlas"));
        phase("atlas_lines", count(200), [&](int) { soak.atlasCycle(lines, archive, site); });
    }
    soak.checkHandler(QStringLiteral("the run"));
    return 0;
}
