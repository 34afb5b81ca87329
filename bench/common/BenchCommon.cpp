/*
 * Shared groundwork of the benchmark programs: a load or generation that fails ends the process
 * through fail(), so callers check no result. load() works on the single DataPool instance and
 * resets it first, so each call replaces the model loaded before.
 */
#include "BenchCommon.h"

#include <DataPool.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdlib>
#include <ctime>

namespace ZoltBench
{
QTextStream out(stdout);

QString figure(double v)
{
    // The limit is tested before rounding: 12.34 gives "12.3", but 9.9996 gives "10.000".
    return QString::number(v, 'f', v < 10 ? 3 : 1);
}

void fail(const QString &text)
{
    // The stream is buffered; without this flush the error could appear ahead of figures already
    // written.
    out.flush();
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("bench");
    QTextStream(stderr) << program << ": " << text << "\n";
    std::exit(1);
}

namespace
{
double clockMs(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    // 2 s and 500000 ns give 2000.5 ms.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
} // namespace

double threadCpuMs()
{
    return clockMs(CLOCK_THREAD_CPUTIME_ID);
}

double processCpuMs()
{
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

void load(const QString &dir)
{
    DataPool &pool = DataPool::getInstance();
    pool.reset(true);
    QStringList messages;
    const int passive = pool.initPassive(false, dir.toUtf8(), messages);
    const int active = pool.initActive(dir.toUtf8(), messages);
    // Messages alone do not fail the load; they only explain a bad return value.
    if (passive <= 0 || active != 1)
        fail(QString("load of %1 failed: %2").arg(dir, messages.join(QLatin1String("; "))));
}

GenConfigSummary generate(GenConfigOptions::Format format, double scale, const QString &dir)
{
    GenConfigOptions o;
    o.format = format;
    o.scale = scale;
    o.seed = 1;
    o.outDir = dir;
    GenConfigSummary summary;
    QString error;
    if (!GenConfig::generate(o, &summary, &error))
        fail(QString("cannot generate a machine in %1: %2").arg(dir, error));
    return summary;
}
} // namespace ZoltBench
