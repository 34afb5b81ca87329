// bench-load: time and memory of the full configuration load (passive and
// active) of synthetic ring machines, against the time the Qt SAX reader
// alone takes to read the same files with a handler that does nothing.
//
//   bench-load                 all figures, as "name: value" lines
//   bench-load --load DIR [N]  loads DIR N times and prints each time (for profiling)
//   bench-load --rss-child DIR internal: memory of one load in a fresh process
#include "BenchCommon.h"

#include <DataPool.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include <algorithm>

namespace
{
using namespace ZoltBench;

struct LoadTimes {
    double passiveMs = 0;
    double totalMs = 0;
};

// One full load from a reset pool. The reset of the previous model is not
// part of the time; a load that fails or reports anything aborts the run, as
// its time would mean nothing.
LoadTimes loadOnce(const QString &dir)
{
    DataPool &pool = DataPool::getInstance();
    pool.reset(true);
    QStringList messages;
    CpuTimer timer;
    timer.start();
    int passive = pool.initPassive(false, dir.toUtf8(), messages);
    LoadTimes t;
    t.passiveMs = timer.elapsedMs();
    int active = pool.initActive(dir.toUtf8(), messages);
    t.totalMs = timer.elapsedMs();
    if (passive <= 0 || active != 1 || !messages.isEmpty())
        fail(QStringLiteral("load of %1 gave %2 and %3: %4")
                 .arg(dir, QString::number(passive), QString::number(active),
                      messages.join(QLatin1String("; "))));
    return t;
}

// The floor: the same files through the same reader, nothing done with them.
double saxOnce(const QStringList &files)
{
    CpuTimer timer;
    timer.start();
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot open %1").arg(name));
        QXmlInputSource source(&file);
        QXmlSimpleReader reader;
        QXmlDefaultHandler handler;
        reader.setContentHandler(&handler);
        reader.setErrorHandler(&handler);
        if (!reader.parse(&source, false))
            fail(QStringLiteral("cannot read %1").arg(name));
    }
    return timer.elapsedMs();
}

struct Best {
    LoadTimes load{1e300, 1e300};
    double sax = 1e300;
};

// Best of several, load and reader alternating so that both see the same
// load of the (shared) machine.
Best measure(const GenConfigSummary &machine, const QString &dir, int runs)
{
    Best best;
    for (int i = 0; i < runs; ++i) {
        LoadTimes t = loadOnce(dir);
        best.load.passiveMs = std::min(best.load.passiveMs, t.passiveMs);
        best.load.totalMs = std::min(best.load.totalMs, t.totalMs);
        best.sax = std::min(best.sax, saxOnce(machine.files));
    }
    DataPool::getInstance().reset(true);
    return best;
}

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int rssChild(const QString &dir)
{
    // Nothing has been loaded in this process yet: the growth is the load's.
    qint64 before = statusKb("VmRSS");
    DataPool &pool = DataPool::getInstance();
    QStringList messages;
    int passive = pool.initPassive(false, dir.toUtf8(), messages);
    int active = pool.initActive(dir.toUtf8(), messages);
    if (passive <= 0 || active != 1 || !messages.isEmpty())
        fail(QStringLiteral("load of %1 failed: %2").arg(dir, messages.join(QLatin1String("; "))));
    out << "rss_before_kb " << before << "\nrss_peak_kb " << statusKb("VmHWM") << "\nrss_after_kb "
        << statusKb("VmRSS") << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--rss-child"))
        return rssChild(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("--load")) {
        int n = args.size() >= 4 ? args.at(3).toInt() : 1;
        for (int i = 0; i < n; ++i) {
            LoadTimes t = loadOnce(args.at(2));
            out << "load_ms: " << figure(t.totalMs) << " (passive " << figure(t.passiveMs) << ")\n";
        }
        return 0;
    }

    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail(QStringLiteral("no temporary directory"));
    const QString dir1 = tmp.filePath(QStringLiteral("scale1"));
    const QString dir10 = tmp.filePath(QStringLiteral("scale10"));
    GenConfigSummary m1 = generate(GenConfigOptions::Ring, 1, dir1);

    // Memory first, in a fresh process, before anything else is loaded.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rss-child"), dir1});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        fail(QStringLiteral("memory run failed: %1")
                 .arg(QString::fromLocal8Bit(child.readAllStandardError())));
    qint64 before = -1, peak = -1, after = -1;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        QList<QByteArray> kv = line.split(' ');
        if (kv.size() != 2)
            continue;
        if (kv[0] == "rss_before_kb")
            before = kv[1].toLongLong();
        else if (kv[0] == "rss_peak_kb")
            peak = kv[1].toLongLong();
        else if (kv[0] == "rss_after_kb")
            after = kv[1].toLongLong();
    }
    if (before < 0 || peak < 0 || after < 0)
        fail(QStringLiteral("memory run gave no figures"));

    Best b1 = measure(m1, dir1, 7);
    out << "load_scale1_ms: " << figure(b1.load.totalMs) << "\n";
    out << "load_scale1_passive_ms: " << figure(b1.load.passiveMs) << "\n";
    out << "sax_scale1_ms: " << figure(b1.sax) << "\n";
    out << "load_ratio_scale1: " << figure(b1.load.totalMs / b1.sax) << "\n";
    out.flush();

    GenConfigSummary m10 = generate(GenConfigOptions::Ring, 10, dir10);
    Best b10 = measure(m10, dir10, 4);
    out << "load_scale10_ms: " << figure(b10.load.totalMs) << "\n";
    out << "sax_scale10_ms: " << figure(b10.sax) << "\n";
    out << "load_ratio_scale10: " << figure(b10.load.totalMs / b10.sax) << "\n";
    out << "load_growth_1_to_10: " << figure(b10.load.totalMs / b1.load.totalMs) << "\n";

    // Peak growth: what the load needs at its worst, not what it keeps.
    const double mb = 1024.0 * 1024.0;
    out << "input_scale1_mb: " << figure(double(m1.bytes) / mb) << "\n";
    out << "load_rss_peak_growth_scale1_mb: " << figure(double(peak - before) * 1024.0 / mb) << "\n";
    out << "load_rss_kept_growth_scale1_mb: " << figure(double(after - before) * 1024.0 / mb) << "\n";
    out << "load_rss_over_input: " << figure(double(peak - before) * 1024.0 / double(m1.bytes)) << "\n";
    return 0;
}
