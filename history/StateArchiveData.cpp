#include "StateArchiveData.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace {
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

// Head of one series in the merge, ordered by time stamp, then by rank: the
// series' position in the sequence (data points in order, their elements in
// order), or that position plus the leaf count once the series is exhausted,
// so an exhausted series loses against every live one.
struct MergeHead {
    qint64 ts;
    qint64 rank;
};

inline bool headBefore(const MergeHead &a, const MergeHead &b)
{
    return a.ts < b.ts || (a.ts == b.ts && a.rank < b.rank);
}
} // namespace

Registry::~Registry() { qDeleteAll(archives); }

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

const QList<StateArchiveData *> &StateArchiveData::getArchives() { return registry().archives; }

StateArchiveData::~StateArchiveData() { qDeleteAll(dps); }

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

    std::vector<const ArchiveValue *> cursor;
    std::vector<const ArchiveValue *> end;
    size_t total = 0;
    for (ArchiveDp *dp : dps) {
        for (ArchiveDpe *dpe : dp->getDpes()) {
            dpe->sortValues();
            const std::vector<ArchiveValue> &values = dpe->getValues();
            if (values.empty())
                continue;
            cursor.push_back(values.data());
            end.push_back(values.data() + values.size());
            total += values.size();
        }
    }
    if (total == 0)
        return;

    // k-way merge of the sorted series through a tournament (loser) tree:
    // log2(series) comparisons per value instead of a scan of every series.
    const qint64 series = qint64(cursor.size());
    qint64 leaves = 1;
    while (leaves < series)
        leaves <<= 1;
    std::vector<MergeHead> loser(static_cast<size_t>(leaves));
    MergeHead winner;
    {
        std::vector<MergeHead> win(static_cast<size_t>(2 * leaves));
        for (qint64 i = 0; i < leaves; ++i)
            win[size_t(leaves + i)] = i < series ? MergeHead{cursor[size_t(i)]->getTs(), i}
                                                 : MergeHead{std::numeric_limits<qint64>::max(), leaves + i};
        for (qint64 n = leaves - 1; n >= 1; --n) {
            const MergeHead &a = win[size_t(2 * n)];
            const MergeHead &b = win[size_t(2 * n + 1)];
            const bool aWins = headBefore(a, b);
            win[size_t(n)] = aWins ? a : b;
            loser[size_t(n)] = aWins ? b : a;
        }
        winner = win[1];
    }

    tsTable.reserve(total);
    while (winner.rank < leaves) {
        if (tsTable.empty() || tsTable.back() != winner.ts)
            tsTable.push_back(winner.ts);
        const size_t s = size_t(winner.rank);
        const ArchiveValue *next = ++cursor[s];
        if (next != end[s]) {
            // A series comes round again only after the others moved on: fetch
            // its coming values now so that its next turn does not wait for memory.
            if (end[s] - next > 4)
                __builtin_prefetch(next + 4);
            winner.ts = next->getTs();
        } else {
            winner = MergeHead{std::numeric_limits<qint64>::max(), leaves + winner.rank};
        }
        for (size_t n = size_t(leaves + qint64(s)) >> 1; n >= 1; n >>= 1) {
            const MergeHead l = loser[n];
            const bool lWins = headBefore(l, winner);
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
        if (const ArchiveValue *v = dpe->findExact(ts)) {
            values.append(v->getValue());
        } else {
            unchanged.push_back(values.size());
            values.append(QVariant(int(0)));
        }
    }
    if (unchanged.size() == dpes.size())
        return false;
    for (int i : unchanged) {
        if (const ArchiveValue *v = dpes.at(i)->lastBefore(ts))
            values[i] = v->getValue();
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
        const ArchiveValue *v = dpe->lastBefore(ts);
        if (v && (!found || v->getTs() > prevTs)) {
            prevTs = v->getTs();
            found = true;
        }
    }
    return found;
}

bool StateArchiveData::nextTs(const ArchiveDp *dp, qint64 ts, qint64 &nextTs) const
{
    bool found = false;
    for (const ArchiveDpe *dpe : dp->getDpes()) {
        const ArchiveValue *v = dpe->firstAfter(ts);
        if (v && (!found || v->getTs() < nextTs)) {
            nextTs = v->getTs();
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
