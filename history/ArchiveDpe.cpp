#include "ArchiveDpe.h"

#include <algorithm>
#include <utility>

namespace {
bool tsLess(const ArchiveValue &a, const ArchiveValue &b) { return a.getTs() < b.getTs(); }
bool valueBefore(const ArchiveValue &v, qint64 ts) { return v.getTs() < ts; }
bool tsBeforeValue(qint64 ts, const ArchiveValue &v) { return ts < v.getTs(); }
} // namespace

void ArchiveDpe::sortValues()
{
    // Archives deliver values in time order almost always: checking is cheaper
    // than sorting.
    if (std::is_sorted(values.begin(), values.end(), tsLess))
        return;
    // Sort plain (time stamp, position) keys, then move the values once: the
    // position keeps equal time stamps in the order added.
    std::vector<std::pair<qint64, size_t>> keys;
    keys.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        keys.emplace_back(values[i].getTs(), i);
    std::sort(keys.begin(), keys.end());
    std::vector<ArchiveValue> sorted;
    sorted.reserve(values.size());
    for (const auto &k : keys)
        sorted.push_back(std::move(values[k.second]));
    values.swap(sorted);
}

const ArchiveValue *ArchiveDpe::lastBefore(qint64 ts) const
{
    auto it = std::lower_bound(values.begin(), values.end(), ts, valueBefore);
    return it == values.begin() ? nullptr : &*(it - 1);
}

const ArchiveValue *ArchiveDpe::firstAfter(qint64 ts) const
{
    auto it = std::upper_bound(values.begin(), values.end(), ts, tsBeforeValue);
    return it == values.end() ? nullptr : &*it;
}

const ArchiveValue *ArchiveDpe::findExact(qint64 ts) const
{
    auto it = std::upper_bound(values.begin(), values.end(), ts, tsBeforeValue);
    if (it == values.begin() || (it - 1)->getTs() != ts)
        return nullptr;
    return &*(it - 1);
}
