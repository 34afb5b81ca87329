#pragma once
// The loaded lines by name and by partition. The data pool builds it once the
// lines are complete (start of the passive post-processing) and keeps it until
// its reset; the loading steps that look a line up at every connection marker
// are given it.
#include <QHash>
#include <QList>
#include <QString>

class BeamLine;
class BeamLinePart;

class LineIndex
{
public:
    explicit LineIndex(const QList<BeamLine *> &lines);
    LineIndex(const LineIndex &) = delete;
    LineIndex &operator=(const LineIndex &) = delete;

    // The first line of that name in the pool's order, or null.
    BeamLine *findLine(const QString &name) const;
    // The first part of that partition whose range holds the position, over
    // the lines in the pool's order (circular lines only with circularOnly);
    // null when there is none.
    BeamLinePart *findPartAt(const QString &partition, float position, bool circularOnly) const;

private:
    QHash<QString, BeamLine *> byName;
    // For each partition the lines having a part of it, in the pool's order.
    QHash<QString, QList<BeamLine *>> byPartition;
};
