#pragma once
// Walks the equipment of one beam line in line order over a snapshot list of
// items. Must not outlive the model it was built from.
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QList>
#include <QString>

class BeamLine;
class Eqp;
class MainPart;
class Sector;

class ZOLTDATA_EXPORT BeamLineEqpIterator
{
public:
    // Every item of the line.
    explicit BeamLineEqpIterator(BeamLine *line);
    // Partner marker: the line holding the marker of `type` (EqpOtherLineStart
    // or EqpOtherLineEnd) where `line` starts or ends, cursor on that marker.
    BeamLineEqpIterator(BeamLine *line, ZoltDef::EqpType type);
    // Stretch of a main part on the line.
    BeamLineEqpIterator(BeamLine *line, MainPart *mainPart);
    // Stretch from one sector to another on the line; empty unless both are given.
    BeamLineEqpIterator(BeamLine *line, Sector *firstSector, Sector *lastSector);
    BeamLineEqpIterator(const BeamLineEqpIterator &other) = default;
    BeamLineEqpIterator &operator=(const BeamLineEqpIterator &other) = default;

    BeamLine *getBeamLine() const { return line; }
    const QList<Eqp *> &getEqpList() const { return items; }

    Eqp *first();
    Eqp *last();
    Eqp *next();
    Eqp *previous();
    Eqp *current() const;
    Eqp *locate(const Eqp *eqp);
    // On a circular line the first item (what follows the last one); null otherwise.
    Eqp *firstAsNext() const;

    // Labels drawn before the first and after the last item. They move the cursor.
    const QString &getLabelBeforeFirst();
    const QString &getLabelAfterLast();

    static const QString emptyString;

protected:
    void buildEqpList();
    void buildEqpList(MainPart *mainPart);
    void buildEqpList(Sector *firstSector, Sector *lastSector);
    void buildEqpListOnCircleLIne(Sector *firstSector, Sector *lastSector);
    void buildEqpListOnStrainghtLine(Sector *firstSector, Sector *lastSector);

    BeamLine *line;
    QList<Eqp *> items;
    int index = -1;
};
