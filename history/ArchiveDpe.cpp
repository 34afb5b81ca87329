#include "ArchiveDpe.h"

#include <algorithm>

namespace {
bool tsLess(const ArchiveValue &a, const ArchiveValue &b) { return a.getTs() < b.getTs(); }
bool valueBefore(const ArchiveValue &v, qint64 ts) { return v.getTs() < ts; }
bool tsBeforeValue(qint64 ts, const ArchiveValue &v) { return ts < v.getTs(); }
} // namespace

void ArchiveDpe::sortValues()
{
    // Archives deliver values in time order almost always: checking is cheaper
    // than sorting.
    if (!std::is_sorted(values.begin(), values.end(), tsLess))
        std::stable_sort(values.begin(), values.end(), tsLess);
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
