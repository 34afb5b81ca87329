#include "StateArchiveData.h"

#include <algorithm>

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

// Head of one series in the merge: ordered by time stamp, then by the series'
// position in the sequence (data points in order, their elements in order).
struct MergeHead {
    qint64 ts;
    int seq;
};

inline bool headBefore(const MergeHead &a, const MergeHead &b)
{
    return a.ts < b.ts || (a.ts == b.ts && a.seq < b.seq);
}

// Restores the min-heap below position i after heap[i] was replaced.
void siftDown(std::vector<MergeHead> &heap, size_t i)
{
    const size_t n = heap.size();
    const MergeHead moving = heap[i];
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= n)
            break;
        if (child + 1 < n && headBefore(heap[child + 1], heap[child]))
            ++child;
        if (!headBefore(heap[child], moving))
            break;
        heap[i] = heap[child];
        i = child;
    }
    heap[i] = moving;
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

    // k-way merge of the sorted series through a min-heap: N log(series)
    // instead of scanning every series for every value.
    std::vector<const ArchiveValue *> cursor;
    std::vector<const ArchiveValue *> end;
    std::vector<MergeHead> heap;
    size_t total = 0;
    for (ArchiveDp *dp : dps) {
        for (ArchiveDpe *dpe : dp->getDpes()) {
            dpe->sortValues();
            const std::vector<ArchiveValue> &values = dpe->getValues();
            if (values.empty())
                continue;
            heap.push_back({values.front().getTs(), int(cursor.size())});
            cursor.push_back(values.data());
            end.push_back(values.data() + values.size());
            total += values.size();
        }
    }
    if (heap.empty())
        return;
    for (size_t i = heap.size() / 2; i-- > 0;)
        siftDown(heap, i);

    tsTable.reserve(total);
    while (!heap.empty()) {
        MergeHead &top = heap.front();
        if (tsTable.empty() || tsTable.back() != top.ts)
            tsTable.push_back(top.ts);
        const ArchiveValue *next = ++cursor[top.seq];
        if (next != end[top.seq]) {
            top.ts = next->getTs();
        } else {
            top = heap.back();
            heap.pop_back();
            if (heap.empty())
                break;
        }
        siftDown(heap, 0);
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
    std::vector<int> unchanged;
    for (const ArchiveDpe *dpe : dpes) {
        names.append(dpe->getDpeName());
        if (const ArchiveValue *v = dpe->findExact(ts)) {
            values.append(v->getValue());
        } else {
            unchanged.push_back(values.size());
            values.append(QVariant(int(0)));
        }
    }
    if (unchanged.size() == size_t(dpes.size()))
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
