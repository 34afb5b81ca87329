#pragma once
// Lines by name for the topology steps of the active load, which look a line
// up at every connection marker. While an index is alive lookups are hashed;
// otherwise they fall back to DataPool::findLine.
#include <QHash>
#include <QList>
#include <QString>

class BeamLine;

class LineIndex
{
public:
    explicit LineIndex(const QList<BeamLine *> &lines);
    ~LineIndex();
    LineIndex(const LineIndex &) = delete;
    LineIndex &operator=(const LineIndex &) = delete;

    // The first line of that name, or null.
    static BeamLine *find(const QString &name);

private:
    QHash<QString, BeamLine *> byName;
    LineIndex *previous;
};
