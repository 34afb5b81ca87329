#pragma once
// A state archive: value changes of data point elements, merged into one
// ascending table of time stamps, answering what the state of a data point was
// at a recorded time stamp and which recorded time stamps surround a time.
//
// Time stamps are milliseconds since the epoch (UTC). Instances live in a
// process-wide registry, identified by ids of 1 or more; the registry owns them.
// No locks: callers use the archives one call at a time.
#include "ArchiveDp.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class StateArchiveData
{
public:
    // Registry. create() gives the largest existing id plus 1 (1 when none).
    static int create();
    static StateArchiveData *find(int id);
    // Destroys the instance and all its data; false when there is none.
    static bool remove(int id);
    // In creation order.
    static const QList<StateArchiveData *> &getArchives();

    // Only the registry destroys instances (remove(), library unload).
    ~StateArchiveData();
    StateArchiveData(const StateArchiveData &) = delete;
    StateArchiveData &operator=(const StateArchiveData &) = delete;

    int getId() const { return id; }
    // Owned, in order of the first value added for each data point.
    const QList<ArchiveDp *> &getDps() const { return dps; }
    // Exact, case-sensitive name; null when absent.
    ArchiveDp *findDp(const QString &dpName) const { return dpIndex.value(dpName, nullptr); }
    // The element, creating the data point and the element when absent.
    ArchiveDpe *findOrAddDpe(const QString &dpName, const QString &dpeName);

    // Appends to the element's series; nothing is sorted or merged until process().
    void addValue(const QString &dpName, const QString &dpeName, qint64 ts, const QVariant &value);
    // Sorts every series and rebuilds the table of time stamps.
    void process();
    // Destroys all data points and values; the instance keeps its id.
    void clear();

    // Every distinct time stamp of all values, ascending, as of the last process().
    const std::vector<qint64> &getTsTable() const { return tsTable; }
    // 1-based position of ts in the table, 0 when absent.
    int tsIndex(qint64 ts) const;

    // State of the data point at ts: one entry per element, in element order.
    // Elements that did not change at ts carry their last earlier value forward
    // (int 0 when there is none). False, with the lists as filled, when no
    // element changed exactly at ts; false with empty lists for an unknown data point.
    bool getValues(const QString &dpName, qint64 ts, QStringList &names, QVariantList &values) const;
    // 1 found (written to prevTs / nextTs), 0 none, -1 unknown data point (errorText set).
    int getPreviousTs(const QString &dpName, qint64 ts, qint64 &prevTs, QString &errorText) const;
    int getNextTs(const QString &dpName, qint64 ts, qint64 &nextTs, QString &errorText) const;
    // Table positions of the data point's previous and next time stamps around
    // ts (0 for none). Returns how many are non-zero, or -1 for an unknown data
    // point (indexes untouched, errorText set).
    int getNeighbourIndexes(const QString &dpName, qint64 ts, int &prevIdx, int &nextIdx,
                            QString &errorText) const;

private:
    explicit StateArchiveData(int id) : id(id) {}

    static QString dpNotFound(const QString &dpName);
    bool previousTs(const ArchiveDp *dp, qint64 ts, qint64 &prevTs) const;
    bool nextTs(const ArchiveDp *dp, qint64 ts, qint64 &nextTs) const;

    int id;
    QList<ArchiveDp *> dps;
    QHash<QString, ArchiveDp *> dpIndex;
    std::vector<qint64> tsTable;
};
