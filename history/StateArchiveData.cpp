#include "StateArchiveData.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace
{
// Owns the instances for the life of the library.
struct Registry {
    QList<StateArchiveData *> archives;
    ~Registry();
};

Registry &registry()
{
    static Registry r;
    return r;
}

// The merge uses two compiler builtins where the compiler has them, each with
// a portable fallback (MSVC has neither); ZOLT_NO_BUILTINS builds the
// fallbacks anyway, so that the tests check them here too.
#if defined(__SIZEOF_INT128__) && !defined(ZOLT_NO_BUILTINS)
#define ZOLT_MERGE_INT128 1
#endif

// Head of one series in the merge, ordered by time stamp, then by rank: the
// series' position in the sequence (data points in order, their elements in
// order), or that position plus the leaf count once the series is exhausted,
// so that an exhausted series loses against every live one.
#ifdef ZOLT_MERGE_INT128
// Packed into one unsigned 128-bit key (time stamp with its sign bit flipped
// above the rank): one branch-free comparison per tree level. Buys
// archive_process_ratio_to_sort 1.75 -> 1.26 (fed in time order 1.09 -> 0.59).
using MergeHead = unsigned __int128;
const quint64 signBit = quint64(1) << 63;
inline MergeHead makeHead(qint64 ts, quint64 rank)
{
    return (MergeHead(quint64(ts) ^ signBit) << 64) | rank;
}
inline qint64 headTs(MergeHead h)
{
    return qint64(quint64(h >> 64) ^ signBit);
}
inline quint64 headRank(MergeHead h)
{
    return quint64(h);
}
#else
// Compared field by field (written branch-free it is no faster).
struct MergeHead {
    qint64 ts;
    quint64 rank;
    bool operator<(const MergeHead &o) const { return ts < o.ts || (ts == o.ts && rank < o.rank); }
};
inline MergeHead makeHead(qint64 ts, quint64 rank)
{
    return MergeHead{ts, rank};
}
inline qint64 headTs(const MergeHead &h)
{
    return h.ts;
}
inline quint64 headRank(const MergeHead &h)
{
    return h.rank;
}
#endif

// A series comes round again only after the others moved on: fetching its
// coming time stamps ahead means its next turn does not wait for memory.
// Buys archive_process_ratio_to_sort 1.48 -> 1.26 (fed in time order 0.86 -> 0.59).
inline void prefetch(const qint64 *address)
{
#if defined(__GNUC__) && !defined(ZOLT_NO_BUILTINS) // GCC and clang
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}
} // namespace

Registry::~Registry()
{
    qDeleteAll(archives);
}

int StateArchiveData::create()
{
    QList<StateArchiveData *> &archives = registry().archives;
    int maxId = 0;
    for (const StateArchiveData *a : archives)
        maxId = std::max(maxId, a->id);
    archives.append(new StateArchiveData(maxId + 1));
    return maxId + 1;
}

StateArchiveData *StateArchiveData::find(int id)
{
    for (StateArchiveData *a : registry().archives) {
        if (a->id == id)
            return a;
    }
    return nullptr;
}

bool StateArchiveData::remove(int id)
{
    StateArchiveData *a = find(id);
    if (!a)
        return false;
    registry().archives.removeOne(a);
    delete a;
    return true;
}

const QList<StateArchiveData *> &StateArchiveData::getArchives()
{
    return registry().archives;
}

StateArchiveData::~StateArchiveData()
{
    qDeleteAll(dps);
}

ArchiveDpe *StateArchiveData::findOrAddDpe(const QString &dpName, const QString &dpeName)
{
    ArchiveDp *&slot = dpIndex[dpName];
    if (!slot) {
        slot = new ArchiveDp(dpName);
        dps.append(slot);
    }
    return slot->findOrAddDpe(dpeName);
}

void StateArchiveData::addValue(const QString &dpName, const QString &dpeName, qint64 ts,
                                const QVariant &value)
{
    findOrAddDpe(dpName, dpeName)->addValue(ts, value);
}

void StateArchiveData::process()
{
    std::vector<qint64>().swap(tsTable);

    std::vector<const qint64 *> cursor;
    std::vector<const qint64 *> end;
    size_t total = 0;
    for (ArchiveDp *dp : dps) {
        for (ArchiveDpe *dpe : dp->getDpes()) {
            dpe->sortValues();
            const std::vector<qint64> &times = dpe->getTimes();
            if (times.empty())
                continue;
            cursor.push_back(times.data());
            end.push_back(times.data() + times.size());
            total += times.size();
        }
    }
    if (total == 0)
        return;

    // k-way merge of the sorted series through a tournament (loser) tree:
    // log2(series) comparisons per value instead of a scan of every series.
    const quint64 series = cursor.size();
    const qint64 never = std::numeric_limits<qint64>::max();
    quint64 leaves = 1;
    while (leaves < series)
        leaves <<= 1;
    std::vector<MergeHead> loser(leaves);
    MergeHead winner;
    {
        std::vector<MergeHead> win(2 * leaves);
        for (quint64 i = 0; i < leaves; ++i)
            win[leaves + i] = i < series ? makeHead(*cursor[i], i) : makeHead(never, leaves + i);
        for (quint64 n = leaves - 1; n >= 1; --n) {
            const MergeHead a = win[2 * n];
            const MergeHead b = win[2 * n + 1];
            win[n] = a < b ? a : b;
            loser[n] = a < b ? b : a;
        }
        winner = win[1];
    }

    tsTable.reserve(total);
    for (;;) {
        const quint64 s = headRank(winner);
        if (s >= leaves)
            break;
        const qint64 ts = headTs(winner);
        if (tsTable.empty() || tsTable.back() != ts)
            tsTable.push_back(ts);
        const qint64 *next = ++cursor[s];
        if (next != end[s]) {
            if (end[s] - next > 8)
                prefetch(next + 8);
            winner = makeHead(*next, s);
        } else {
            winner = makeHead(never, leaves + s);
        }
        for (quint64 n = (leaves + s) >> 1; n >= 1; n >>= 1) {
            const MergeHead l = loser[n];
            const bool lWins = l < winner;
            loser[n] = lWins ? winner : l;
            winner = lWins ? l : winner;
        }
    }
    tsTable.shrink_to_fit();
}

void StateArchiveData::clear()
{
    qDeleteAll(dps);
    dps.clear();
    dpIndex.clear();
    std::vector<qint64>().swap(tsTable);
}

int StateArchiveData::tsIndex(qint64 ts) const
{
    auto it = std::lower_bound(tsTable.begin(), tsTable.end(), ts);
    if (it == tsTable.end() || *it != ts)
        return 0;
    return int(it - tsTable.begin()) + 1;
}

bool StateArchiveData::getValues(const QString &dpName, qint64 ts, QStringList &names,
                                 QVariantList &values) const
{
    names.clear();
    values.clear();
    const ArchiveDp *dp = findDp(dpName);
    if (!dp)
        return false;
    const QList<ArchiveDpe *> &dpes = dp->getDpes();
    names.reserve(dpes.size());
    values.reserve(dpes.size());
    QVarLengthArray<int, 32> unchanged;
    for (const ArchiveDpe *dpe : dpes) {
        names.append(dpe->getDpeName());
        const int exact = dpe->findExact(ts);
        if (exact >= 0) {
            values.append(dpe->getValue(exact));
        } else {
            unchanged.push_back(values.size());
            values.append(QVariant(int(0)));
        }
    }
    if (unchanged.size() == dpes.size())
        return false;
    for (int i : unchanged) {
        const ArchiveDpe *dpe = dpes.at(i);
        const int before = dpe->lastBefore(ts);
        if (before >= 0)
            values[i] = dpe->getValue(before);
    }
    return true;
}

QString StateArchiveData::dpNotFound(const QString &dpName)
{
    return QString("DP <%1> not found in state archive pool").arg(dpName);
}

bool StateArchiveData::previousTs(const ArchiveDp *dp, qint64 ts, qint64 &prevTs) const
{
    bool found = false;
    for (const ArchiveDpe *dpe : dp->getDpes()) {
        const int i = dpe->lastBefore(ts);
        if (i >= 0 && (!found || dpe->getTs(i) > prevTs)) {
            prevTs = dpe->getTs(i);
            found = true;
        }
    }
    return found;
}

bool StateArchiveData::nextTs(const ArchiveDp *dp, qint64 ts, qint64 &nextTs) const
{
    bool found = false;
    for (const ArchiveDpe *dpe : dp->getDpes()) {
        const int i = dpe->firstAfter(ts);
        if (i >= 0 && (!found || dpe->getTs(i) < nextTs)) {
            nextTs = dpe->getTs(i);
            found = true;
        }
    }
    return found;
}

int StateArchiveData::getPreviousTs(const QString &dpName, qint64 ts, qint64 &prevTs,
                                    QString &errorText) const
{
    const ArchiveDp *dp = findDp(dpName);
    if (!dp) {
        errorText = dpNotFound(dpName);
        return -1;
    }
    qint64 found = 0;
    if (!previousTs(dp, ts, found))
        return 0;
    prevTs = found;
    return 1;
}

int StateArchiveData::getNextTs(const QString &dpName, qint64 ts, qint64 &nextTs, QString &errorText) const
{
    const ArchiveDp *dp = findDp(dpName);
    if (!dp) {
        errorText = dpNotFound(dpName);
        return -1;
    }
    qint64 found = 0;
    if (!this->nextTs(dp, ts, found))
        return 0;
    nextTs = found;
    return 1;
}

int StateArchiveData::getNeighbourIndexes(const QString &dpName, qint64 ts, int &prevIdx, int &nextIdx,
                                          QString &errorText) const
{
    const ArchiveDp *dp = findDp(dpName);
    if (!dp) {
        errorText = dpNotFound(dpName);
        return -1;
    }
    qint64 found = 0;
    prevIdx = previousTs(dp, ts, found) ? tsIndex(found) : 0;
    nextIdx = nextTs(dp, ts, found) ? tsIndex(found) : 0;
    return (prevIdx != 0) + (nextIdx != 0);
}
