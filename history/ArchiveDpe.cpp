#include "ArchiveDpe.h"

#include <algorithm>
#include <utility>

void ArchiveDpe::sortValues()
{
    // Archives deliver values in time order almost always: checking is cheaper
    // than sorting.
    if (std::is_sorted(times.begin(), times.end()))
        return;
    // Sort plain (time stamp, position) keys, then move the values once: the
    // position keeps equal time stamps in the order added.
    std::vector<std::pair<qint64, size_t>> keys;
    keys.reserve(times.size());
    for (size_t i = 0; i < times.size(); ++i)
        keys.emplace_back(times[i], i);
    std::sort(keys.begin(), keys.end());
    std::vector<QVariant> sorted;
    sorted.reserve(values.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        times[i] = keys[i].first;
        sorted.push_back(std::move(values[keys[i].second]));
    }
    values.swap(sorted);
}

int ArchiveDpe::lastBefore(qint64 ts) const
{
    auto it = std::lower_bound(times.begin(), times.end(), ts);
    return it == times.begin() ? -1 : int(it - times.begin()) - 1;
}

int ArchiveDpe::firstAfter(qint64 ts) const
{
    auto it = std::upper_bound(times.begin(), times.end(), ts);
    return it == times.end() ? -1 : int(it - times.begin());
}

int ArchiveDpe::findExact(qint64 ts) const
{
    auto it = std::upper_bound(times.begin(), times.end(), ts);
    if (it == times.begin() || *(it - 1) != ts)
        return -1;
    return int(it - times.begin()) - 1;
}
