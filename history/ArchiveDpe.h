#pragma once
// The recorded values of one data point element: time stamps and values in
// two parallel arrays, held inline (no allocation per value; a day of a whole
// machine is millions of them). Merging and searching read the time stamps
// only, densely packed.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <vector>

class ArchiveDpe
{
public:
    explicit ArchiveDpe(const QString &dpeName) : dpeName(dpeName) {}
    ArchiveDpe(const ArchiveDpe &) = delete;
    ArchiveDpe &operator=(const ArchiveDpe &) = delete;

    const QString &getDpeName() const { return dpeName; }

    // In the order added until sortValues(); ascending by time stamp after it.
    int getCount() const { return int(times.size()); }
    // Time stamps in milliseconds since the epoch (UTC): instants compare
    // exactly, whatever the local time does.
    const std::vector<qint64> &getTimes() const { return times; }
    qint64 getTs(int index) const { return times[size_t(index)]; }
    const QVariant &getValue(int index) const { return values[size_t(index)]; }

    void addValue(qint64 ts, const QVariant &value)
    {
        times.push_back(ts);
        values.push_back(value);
    }

    // Ascending by time stamp; values sharing a time stamp keep the order in
    // which they were added, so findExact() gives the one added last.
    void sortValues();

    // Indexes into the values, -1 when there is no such value. They expect
    // sorted values; on unsorted ones they answer without fault but not meaningfully.
    // Last value strictly earlier than ts.
    int lastBefore(qint64 ts) const;
    // First value strictly later than ts.
    int firstAfter(qint64 ts) const;
    // Last value (in sorted order) exactly at ts.
    int findExact(qint64 ts) const;

private:
    QString dpeName;
    std::vector<qint64> times;
    std::vector<QVariant> values;
};
