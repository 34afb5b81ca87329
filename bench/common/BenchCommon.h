// What every benchmark program does the same way: print its figures, give up
// with a reason, read the CPU clocks, load a configuration that must load
// cleanly and generate a synthetic machine.
#pragma once

#include "GenConfig.h"

#include <QString>
#include <QTextStream>

namespace ZoltBench
{
// The figures, one "name: value" line each.
extern QTextStream out;

// A figure as printed: three decimals below 10, one from there on.
QString figure(double v);

// Prints "PROGRAM: text" on standard error, after what was printed so far,
// and exits with status 1: a figure from a run that went wrong means nothing.
[[noreturn]] void fail(const QString &text);

// CPU time of the calling thread, and of the whole process (every thread).
// On a machine shared with other jobs, the wall-clock time of single-threaded
// work mostly measures those jobs.
double threadCpuMs();
double processCpuMs();

// Thread CPU time since start().
class CpuTimer
{
public:
    void start() { begin = threadCpuMs(); }
    double elapsedMs() const { return threadCpuMs() - begin; }

private:
    double begin = 0;
};

// A reset of the pool, then the passive and the active load of `dir`; fails
// unless both succeed.
void load(const QString &dir);

// A synthetic machine of the format and scale (seed 1) in `dir`.
GenConfigSummary generate(GenConfigOptions::Format format, double scale, const QString &dir);
} // namespace ZoltBench
