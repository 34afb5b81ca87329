#pragma once
// One recorded value change of a data point element.
#include <QVariant>
#include <QtGlobal>

class ArchiveValue
{
public:
    ArchiveValue() = default;
    ArchiveValue(qint64 ts, const QVariant &value) : ts(ts), value(value) {}

    // Instant of the change, milliseconds since the epoch (UTC): comparing
    // instants this way is exact and immune to local-time ambiguities.
    qint64 getTs() const { return ts; }
    void setTs(qint64 newTs) { ts = newTs; }

    const QVariant &getValue() const { return value; }
    void setValue(const QVariant &newValue) { value = newValue; }

private:
    qint64 ts = 0;
    QVariant value;
};
