#pragma once
// The arrangement of the lines of one build relative to each other: pipe
// colours taken from parent lines, connections to lines outside the synoptic
// dropped, each line that starts or ends on another placed above or below it
// and shifted to its junction, overlapping lines pushed apart, lines without
// any junction given rows of their own below, and everything moved into the
// panel margins. Lives for one layout; the lines stay the instance's.
#include "SynGeometry_p.h"
#include "SynLine_p.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSize>
#include <QString>

class SynLayout
{
public:
    // Horizontal gap between a junction marker on the parent and the end of
    // the line that joins there, and between lines pushed apart.
    static constexpr int junctionGap = 10;

    // The lines must have their items: they are indexed by name and by the
    // child markers they hold.
    SynLayout(const QList<SynLine *> &lines, const SynGeometry &geometry);
    SynLayout(const SynLayout &) = delete;
    SynLayout &operator=(const SynLayout &) = delete;

    // Before the lines are laid out: a line without colour of its own takes
    // its parent's; a connection whose parent is not drawn is dropped.
    void borrowPipeColor();
    void dropUnknownConnections();
    // After: the arrangement, ending in the margins; the panel size.
    QSize connectLines();

private:
    void buildVertRelations();
    void buildHorRelations();
    // Joins the line's end to its parent; false while the parent is not placed yet.
    bool connectToParent(SynLine *line, SynLine *parent, int markerIndex);
    void checkForOverlap();
    void stackLinesWithoutJunction();
    void moveLineAndChildren(SynLine *line, SynLine *origin, int index, int distance,
                             QSet<const SynLine *> &moved);
    void moveChildren(SynLine *line, int distance, const SynChildLineList &children,
                      QSet<const SynLine *> &moved);
    // The line holding the child marker of the line's connection marker, with
    // the marker's index; null when none.
    SynLine *parentOf(const SynLine *line, const Eqp *connEqp, int &markerIndex);
    // First line in list order other than `except` holding a child marker of
    // that line name and type, with the marker's index; null when none.
    SynLine *findParent(const SynLine *except, const QString &lineName, int markerType, int &markerIndex);
    // First line in list order other than `except` drawing that beam line, or null.
    SynLine *findLineByName(const QString &name, const SynLine *except) const;

    const QList<SynLine *> &lines;
    const SynGeometry geometry;
    // Lines by beam line name, and the lines holding a child marker of each
    // (line name, marker type), both in list order.
    QHash<QString, QList<SynLine *>> linesByName;
    QHash<QPair<QString, int>, QList<SynLine *>> linesByMarker;
};
