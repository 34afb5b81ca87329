// bench-atlas: the atlas of a generated scale-1 machine of lines, and its
// pages in a browser. Prints:
//   atlas_ratio_to_builds          writing the whole atlas (builds, pages, index)
//                                  / the synoptic builds it needs alone, in elapsed
//                                  time (target <= 1.5)
//   atlas_cpu_ratio_to_builds      the same in the process's CPU time: the atlas reads
//                                  panel files back on other threads while it builds
//   page_bytes_per_shape           size of the whole circular line's page / its shapes
//   page_pan_frame_ms_whole_line   median frame interval while a scripted pan (the same
//                                  swipe on both pages) crosses the whole circular
//                                  line at the opening zoom
//   page_pan_frame_ms_xty          the same on the page of the example's main part XTY
//   page_pan_frame_ratio           the first / the second (target <= 1.5)
// The page figures come from headless Chromium with its frame-rate limit off
// (page_pan.py beside this file, run with /usr/bin/python3 and selenium).
#include "AtlasSite.h"
#include "AtlasWriter.h"
#include "BenchCommon.h"
#include "PanelColorTable.h"

#include <DataPool.h>
#include <Synoptic.h>

#include <ZoltOffscreen.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace
{
using namespace ZoltBench;

// Elapsed and CPU time of a piece of work. The atlas reads panel files on
// worker threads while it builds, so what its user waits for is the elapsed
// time; the process's CPU time (every thread) shows what that costs.
struct Cost {
    double ms = 1e300;
    double cpuMs = 1e300;
    void keepBest(const Cost &other)
    {
        ms = std::min(ms, other.ms);
        cpuMs = std::min(cpuMs, other.cpuMs);
    }
};

class Timing
{
public:
    Timing() { elapsed.start(); }
    Cost done() const { return Cost{double(elapsed.nsecsElapsed()) / 1e6, processCpuMs() - cpuStart}; }

private:
    QElapsedTimer elapsed;
    double cpuStart = processCpuMs();
};

// The builds the atlas makes, alone: every area, as AtlasSite builds it.
Cost builds(const QString &panels)
{
    const int id = Synoptic::create(panels, 1, QStringLiteral("DejaVu Sans"), 8, 50);
    const Timing timing;
    for (const AtlasSite::Area &area : AtlasSite::areas()) {
        QStringList errors;
        AtlasSite::build(*Synoptic::find(id), area, errors);
    }
    const Cost cost = timing.done();
    Synoptic::release(id);
    return cost;
}

Cost write(const QString &config, const QString &site)
{
    AtlasSite atlas(AtlasSite::stamp(config));
    QStringList errors, unknown;
    const Timing timing;
    if (!atlas.write(site, PanelColorTable::builtin(), errors, unknown))
        fail(errors.join(QLatin1String("; ")));
    return timing.done();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zoltSetUpOffscreenPlatform();
    QGuiApplication app(argc, argv);
    zoltSetUpOffscreenFont();
    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail(QStringLiteral("no temporary directory"));

    const QString machine = tmp.filePath(QStringLiteral("scale1"));
    generate(GenConfigOptions::Lines, 1, machine);
    load(machine);

    // Best of three of each, interleaved so that both see the same machine load.
    Cost buildCost, writeCost;
    for (int run = 0; run < 3; ++run) {
        buildCost.keepBest(builds(tmp.filePath(QStringLiteral("panels"))));
        writeCost.keepBest(write(machine, tmp.filePath(QString("site%1").arg(run))));
    }
    const QString site = tmp.filePath(QStringLiteral("site0"));
    const QString whole = QDir(site).filePath(QStringLiteral("line-CIRCLE.html"));
    QJsonObject data;
    if (!AtlasWriter::readData(whole, data))
        fail(QString("no page %1").arg(whole));
    const int shapes = data.value(QStringLiteral("shapes")).toArray().size();

    load(QStringLiteral(ZOLT_EXAMPLES_DIR "/lines"));
    const QString example = tmp.filePath(QStringLiteral("example"));
    write(QStringLiteral(ZOLT_EXAMPLES_DIR "/lines"), example);
    DataPool::getInstance().reset(true);

    out << "atlas_write_ms: " << figure(writeCost.ms) << "\n";
    out << "atlas_builds_ms: " << figure(buildCost.ms) << "\n";
    out << "atlas_ratio_to_builds: " << figure(writeCost.ms / buildCost.ms) << "\n";
    out << "atlas_cpu_ratio_to_builds: " << figure(writeCost.cpuMs / buildCost.cpuMs) << "\n";
    out << "page_bytes_per_shape: " << figure(double(QFileInfo(whole).size()) / shapes) << "\n";
    out.flush();

    QProcess pan;
    pan.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pan.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZOLT_PAGE_PAN_SCRIPT), whole,
                                                   QDir(example).filePath(QStringLiteral("XTY.html"))});
    if (!pan.waitForFinished(600000) || pan.exitStatus() != QProcess::NormalExit || pan.exitCode() != 0)
        fail(QStringLiteral("the page benchmark in Chromium failed (page_pan.py)"));
    const QStringList lines = QString::fromUtf8(pan.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() != 2)
        fail(QStringLiteral("page_pan.py gave no figures"));
    const double wholeMs = lines[0].section(' ', 1, 1).toDouble();
    const double xtyMs = lines[1].section(' ', 1, 1).toDouble();
    if (wholeMs <= 0 || xtyMs <= 0)
        fail(QString("page_pan.py: %1").arg(lines.join("; ")));
    out << "page_pan_frame_ms_whole_line: " << figure(wholeMs) << "\n";
    out << "page_pan_frame_ms_xty: " << figure(xtyMs) << "\n";
    out << "page_pan_frame_ratio: " << figure(wholeMs / xtyMs) << "\n";
    return 0;
}
