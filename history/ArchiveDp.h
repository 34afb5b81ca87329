#pragma once
// One data point of a state archive: its elements in order of their first value.
#include "ArchiveDpe.h"

#include <QHash>
#include <QList>
#include <QString>

class ArchiveDp
{
public:
    explicit ArchiveDp(const QString &dpName) : dpName(dpName) {}
    ~ArchiveDp();
    ArchiveDp(const ArchiveDp &) = delete;
    ArchiveDp &operator=(const ArchiveDp &) = delete;

    const QString &getDpName() const { return dpName; }
    // Owned.
    const QList<ArchiveDpe *> &getDpes() const { return dpes; }

    // Exact, case-sensitive name; null when absent.
    ArchiveDpe *findDpe(const QString &dpeName) const { return dpeIndex.value(dpeName, nullptr); }
    // The element with that name, appended when it does not exist yet.
    ArchiveDpe *findOrAddDpe(const QString &dpeName);

private:
    QString dpName;
    QList<ArchiveDpe *> dpes;
    QHash<QString, ArchiveDpe *> dpeIndex;
};
