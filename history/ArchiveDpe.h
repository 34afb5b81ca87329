#pragma once
// The recorded values of one data point element.
#include "ArchiveValue.h"

#include <QString>

#include <vector>

class ArchiveDpe
{
public:
    explicit ArchiveDpe(const QString &dpeName) : dpeName(dpeName) {}
    ArchiveDpe(const ArchiveDpe &) = delete;
    ArchiveDpe &operator=(const ArchiveDpe &) = delete;

    const QString &getDpeName() const { return dpeName; }

    // In the order added until sortValues(); ascending by time stamp after it.
    // Values are held inline (no allocation per value): a day of a whole
    // machine is millions of them.
    const std::vector<ArchiveValue> &getValues() const { return values; }

    void addValue(qint64 ts, const QVariant &value) { values.emplace_back(ts, value); }

    // Ascending by time stamp; values sharing a time stamp keep the order in
    // which they were added, so findExact() gives the one added last.
    void sortValues();

    // The searches below expect sorted values; on unsorted ones they answer
    // without fault but not meaningfully. Null when there is no such value.
    // Last value strictly earlier than ts.
    const ArchiveValue *lastBefore(qint64 ts) const;
    // First value strictly later than ts.
    const ArchiveValue *firstAfter(qint64 ts) const;
    // Last value (in sorted order) exactly at ts.
    const ArchiveValue *findExact(qint64 ts) const;

private:
    QString dpeName;
    std::vector<ArchiveValue> values;
};
