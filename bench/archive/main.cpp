// bench-archive: speed and memory of the state archive, each figure against a
// floor or a second size measured in the same run.
//   archive_process_ratio_to_sort  process() on 1 000 000 values (100 data
//                                  points x 10 elements x 1000 values, fed out
//                                  of order) / sorting 1 000 000 64-bit integers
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

namespace {
using Clock = std::chrono::steady_clock;

const qint64 DAY_START = 1767225600000; // 2026-01-01 00:00 UTC
const qint64 DAY_MS = 24 * 3600 * 1000;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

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

double sortFloor(int n, std::mt19937_64 &rng)
{
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        std::vector<qint64> v(n);
        for (qint64 &x : v)
            x = DAY_START + qint64(rng() % DAY_MS);
        auto t0 = Clock::now();
        std::sort(v.begin(), v.end());
        runs.push_back(seconds(t0, Clock::now()));
    }
    return median(runs);
}

double processTime(bool shuffled, std::mt19937_64 &rng)
{
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        StateArchiveData *a = fill(100, 1000, shuffled, rng);
        auto t0 = Clock::now();
        a->process();
        runs.push_back(seconds(t0, Clock::now()));
        StateArchiveData::remove(a->getId());
    }
    return median(runs);
}

// A panel steps through the history of one data point: query each of its
// recorded time stamps in turn, for a sample of data points, and take the
// median of the single calls.
double queryMicros(int dps, std::mt19937_64 &rng)
{
    StateArchiveData *a = fill(dps, 100, false, rng);
    a->process();
    QStringList outNames;
    QVariantList outValues;
    std::vector<double> runs;
    for (int sample = 0; sample < 200; ++sample) {
        const ArchiveDp *dp = a->getDps().at(int(rng() % dps));
        const QString name = dp->getDpName(); // the caller's own copy, as from CTRL
        std::vector<qint64> stamps;
        for (const ArchiveDpe *dpe : dp->getDpes()) {
            for (const ArchiveValue &v : dpe->getValues())
                stamps.push_back(v.getTs());
        }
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

    const double floor = sortFloor(1000000, rng);
    const double shuffled = processTime(true, rng);
    const double ordered = processTime(false, rng);
    const double q1 = queryMicros(1000, rng);
    const double q10 = queryMicros(10000, rng);

    std::fprintf(stderr, "sort %.1f ms, process %.1f / %.1f ms\n", floor * 1e3, shuffled * 1e3, ordered * 1e3);
    std::printf("archive_process_ratio_to_sort: %.2f\n", shuffled / floor);
    std::printf("archive_process_in_order_ratio_to_sort: %.2f\n", ordered / floor);
    std::printf("archive_query_us_1000dp: %.3f\n", q1);
    std::printf("archive_query_us_10000dp: %.3f\n", q10);
    std::printf("archive_bytes_per_value: %.1f\n", bytesPerValue);
    return 0;
}
