// bench-synoptic: the synoptic build of generated machines of the lines
// format, against writing the same panel file alone.
//
// For scale 1 and scale 10 it builds the synoptic of the largest main part
// (the one with most devices) and of a sector range covering the whole
// circular line, and prints:
//   synoptic_build_ratio_to_write  the whole build (lines, items, layout and
//                                  panel file) / writing the same panel file
//                                  alone, at scale 1 (target <= 2)
//   synoptic_growth_1_to_10        build at scale 10 / build at scale 1 (target <= 11)
//   synoptic_render_ratio_to_build rendering the panel file of the whole circular
//                                  line to a PNG preview (as zolt synoptic --png
//                                  does) / building it, at scale 1
//
//   bench-synoptic --build DIR [N]  builds both areas of DIR N times (for profiling)
#include "BenchCommon.h"

#include <BeamLine.h>
#include <BeamLineEqpIterator.h>
#include <DataPool.h>
#include <Eqp.h>
#include <MainPart.h>
#include <Sector.h>
#include <SectorPart.h>
#include <Synoptic.h>

#include <PanelColorTable.h>
#include <PanelDocument.h>
#include <PanelRenderer.h>

#include <ZoltOffscreen.h>

#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace
{
using namespace ZoltBench;

// The main part with most devices on lines.
MainPart *largestMainPart()
{
    QHash<const MainPart *, int> count;
    for (BeamLine *line : DataPool::getInstance().getLines()) {
        BeamLineEqpIterator iter(line);
        for (const Eqp *eqp : iter.getEqpList()) {
            if (eqp->getType() == ZoltDef::EqpActive && eqp->getMainPart())
                ++count[eqp->getMainPart()];
        }
    }
    MainPart *best = nullptr;
    for (MainPart *mp : MainPart::getOrderedList()) {
        if (!best || count.value(mp) > count.value(best))
            best = mp;
    }
    return best;
}

// The first and last sectors, in sector order, that lie on the circular line.
bool circleRange(Sector *&first, Sector *&last)
{
    const BeamLine *circle = DataPool::getInstance().getCircularLine();
    first = last = nullptr;
    if (!circle)
        return false;
    for (Sector *sector : Sector::getOrderedList()) {
        if (!sector->findPartOnBeamLine(circle))
            continue;
        if (!first)
            first = sector;
        last = sector;
    }
    return first && last;
}

struct Times {
    double buildMs = 0;
    double writeMs = 0;
    double renderMs = 0;
    int items = 0;
};

// Best of runs for the build, and for rewriting the same layout's file. The
// devices of every nature met are drawn, as on a real panel.
Times measureArea(Synoptic *syn, int runs, bool render = false)
{
    QSet<QString> types;
    QStringList errors;
    syn->build(QSet<QString>(), types, errors);
    Times best{1e300, 1e300, render ? 1e300 : 0, 0};
    const PanelColorTable colors = PanelColorTable::builtin();
    for (int i = 0; i < runs; ++i) {
        QSet<QString> all;
        errors.clear();
        CpuTimer timer;
        timer.start();
        const QString file = syn->build(types, all, errors);
        const double build = timer.elapsedMs();
        if (file.isEmpty())
            fail(QStringLiteral("build failed: %1").arg(errors.join(QLatin1String("; "))));
        timer.start();
        if (!syn->writePanel(errors))
            fail(QStringLiteral("write failed: %1").arg(errors.join(QLatin1String("; "))));
        const double write = timer.elapsedMs();
        best.buildMs = std::min(best.buildMs, build);
        best.writeMs = std::min(best.writeMs, write);
        if (render) {
            timer.start();
            PanelDocument document;
            QString error;
            const QString panel = syn->getOutPanelPath() + QLatin1Char('/') + syn->getPanelFileName();
            if (!document.load(panel, error))
                fail(error);
            PanelRenderer renderer(document, colors);
            if (!renderer.writePng(panel + QLatin1String(".png"), error))
                fail(error);
            best.renderMs = std::min(best.renderMs, timer.elapsedMs());
        }
    }
    return best;
}

struct ScaleTimes {
    Times mainPart;
    Times range;
    double buildMs() const { return mainPart.buildMs + range.buildMs; }
    double writeMs() const { return mainPart.writeMs + range.writeMs; }
};

ScaleTimes measureScale(const QString &dir, const QString &panels, int runs, bool render = false)
{
    load(dir);
    ScaleTimes t;
    const int id = Synoptic::create(panels, 1, QStringLiteral("DejaVu Sans"), 10, 50);
    Synoptic *syn = Synoptic::find(id);
    MainPart *mp = largestMainPart();
    if (!mp)
        fail(QStringLiteral("no main part in %1").arg(dir));
    syn->setAreaMainPart(mp);
    t.mainPart = measureArea(syn, runs);
    Sector *first = nullptr, *last = nullptr;
    if (!circleRange(first, last))
        fail(QStringLiteral("no sectors on the circular line of %1").arg(dir));
    syn->setAreaSectors(first, last);
    t.range = measureArea(syn, runs, render);
    Synoptic::release(id);
    DataPool::getInstance().reset(true);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zoltSetUpOffscreenPlatform();
    QGuiApplication app(argc, argv);
    zoltSetUpOffscreenFont();
    QStringList args = app.arguments();
    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail(QStringLiteral("no temporary directory"));
    const QString panels = tmp.filePath(QStringLiteral("panels"));
    if (args.size() >= 3 && args.at(1) == QLatin1String("--build")) {
        const int n = args.size() >= 4 ? args.at(3).toInt() : 1;
        const ScaleTimes t = measureScale(args.at(2), panels, n);
        out << "build_ms: " << figure(t.buildMs()) << " (main part " << figure(t.mainPart.buildMs)
            << ", range " << figure(t.range.buildMs) << ")\nwrite_ms: " << figure(t.writeMs()) << "\n";
        return 0;
    }

    const QString dir1 = tmp.filePath(QStringLiteral("scale1"));
    const QString dir10 = tmp.filePath(QStringLiteral("scale10"));
    generate(GenConfigOptions::Lines, 1, dir1);
    const ScaleTimes t1 = measureScale(dir1, panels, 5, true);
    generate(GenConfigOptions::Lines, 10, dir10);
    const ScaleTimes t10 = measureScale(dir10, panels, 2);

    out << "synoptic_build_ms_scale1: " << figure(t1.buildMs()) << "\n";
    out << "synoptic_write_ms_scale1: " << figure(t1.writeMs()) << "\n";
    out << "synoptic_build_ms_scale10: " << figure(t10.buildMs()) << "\n";
    out << "synoptic_build_ratio_to_write: " << figure(t1.buildMs() / t1.writeMs()) << "\n";
    out << "synoptic_growth_1_to_10: " << figure(t10.buildMs() / t1.buildMs()) << "\n";
    out << "synoptic_render_ratio_to_build: " << figure(t1.range.renderMs / t1.range.buildMs) << "\n";
    return 0;
}
