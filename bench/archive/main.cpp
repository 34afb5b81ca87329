// bench-archive: speed and memory of the state archive, each figure against a
// floor or a second size measured in the same run.
//   archive_process_ratio_to_sort  process() on 1 000 000 values (100 data
//                                  points x 10 elements x 1000 values, each
//                                  series fed out of time order) / sorting
//                                  1 000 000 64-bit integers
//   archive_process_in_order_ratio_to_sort
//                                  the same with every series fed in time order,
//                                  as archives deliver them
//   archive_query_us_<n>dp         median getValues() of a 10-element data point
//                                  at one of its recorded time stamps, stepping
//                                  through its history, for n and 10 n data points
//   archive_bytes_per_value        resident memory growth per stored value
#include "StateArchiveData.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

const qint64 DAY_START = 1767225600000; // 2026-01-01 00:00 UTC
const qint64 DAY_MS = 24 * 3600 * 1000;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long residentBytes()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : 0;
}

QVariant valueFor(unsigned r)
{
    switch (r % 3) {
    case 0:
        return QVariant(bool(r & 8));
    case 1:
        return QVariant(int(r >> 4));
    default:
        return QVariant(float(r) / 7.0f);
    }
}

// dps data points of 10 elements, perSeries values per element at random
// instants of one day. Shuffled: each series is fed out of time order.
StateArchiveData *fill(int dps, int perSeries, bool shuffled, std::mt19937_64 &rng)
{
    StateArchiveData *a = StateArchiveData::find(StateArchiveData::create());
    std::vector<qint64> ts(perSeries);
    for (int d = 0; d < dps; ++d) {
        const QString dpName = QString("VGR.%1.%2").arg(d / 100, 3, 10, QChar('0')).arg(d % 100);
        for (int e = 0; e < 10; ++e) {
            const QString dpeName = QString(".Elem%1").arg(e);
            for (qint64 &t : ts)
                t = DAY_START + qint64(rng() % DAY_MS);
            if (!shuffled)
                std::sort(ts.begin(), ts.end());
            ArchiveDpe *dpe = a->findOrAddDpe(dpName, dpeName);
            for (qint64 t : ts)
                dpe->addValue(t, valueFor(unsigned(rng())));
        }
    }
    return a;
}

std::vector<qint64> randomStamps(size_t n, std::mt19937_64 &rng)
{
    std::vector<qint64> v(n);
    for (qint64 &x : v)
        x = DAY_START + qint64(rng() % DAY_MS);
    return v;
}

// process() on 1 000 000 values over the floor of sorting as many 64-bit
// integers, measured back to back; the median of several pairs, so that the
// load of a shared machine weighs on both sides alike.
double processRatio(bool shuffled, std::mt19937_64 &rng)
{
    std::vector<double> ratios;
    for (int r = 0; r < 7; ++r) {
        StateArchiveData *a = fill(100, 1000, shuffled, rng);
        std::vector<qint64> v = randomStamps(1000000, rng);
        auto t0 = Clock::now();
        std::sort(v.begin(), v.end());
        const double floor = seconds(t0, Clock::now());
        t0 = Clock::now();
        a->process();
        ratios.push_back(seconds(t0, Clock::now()) / floor);
        StateArchiveData::remove(a->getId());
    }
    return median(ratios);
}

// A panel steps through the history of one data point: query each of its
// recorded time stamps in turn, for a sample of data points, and take the
// median of the single calls.
double queryMicros(int dps, std::mt19937_64 &rng)
{
    StateArchiveData *a = fill(dps, 20, false, rng);
    a->process();
    QStringList outNames;
    QVariantList outValues;
    std::vector<double> runs;
    for (int sample = 0; sample < 200; ++sample) {
        const ArchiveDp *dp = a->getDps().at(int(rng() % dps));
        const QString name = dp->getDpName(); // the caller's own copy, as from CTRL
        std::vector<qint64> stamps;
        for (const ArchiveDpe *dpe : dp->getDpes())
            stamps.insert(stamps.end(), dpe->getTimes().begin(), dpe->getTimes().end());
        std::sort(stamps.begin(), stamps.end());
        for (qint64 ts : stamps) {
            auto t0 = Clock::now();
            a->getValues(name, ts, outNames, outValues);
            runs.push_back(seconds(t0, Clock::now()) * 1e6);
        }
    }
    StateArchiveData::remove(a->getId());
    return median(runs);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::mt19937_64 rng(20261216);

    // Memory first, while the heap is fresh.
    const long before = residentBytes();
    StateArchiveData *big = fill(100, 1000, false, rng);
    big->process();
    const long after = residentBytes();
    const double bytesPerValue = double(after - before) / 1e6;
    StateArchiveData::remove(big->getId());

    const double shuffled = processRatio(true, rng);
    const double ordered = processRatio(false, rng);
    const double q1 = queryMicros(1000, rng);
    const double q10 = queryMicros(10000, rng);

    std::printf("archive_process_ratio_to_sort: %.2f\n", shuffled);
    std::printf("archive_process_in_order_ratio_to_sort: %.2f\n", ordered);
    std::printf("archive_query_us_1000dp: %.3f\n", q1);
    std::printf("archive_query_us_10000dp: %.3f\n", q10);
    std::printf("archive_bytes_per_value: %.1f\n", bytesPerValue);
    return 0;
}
