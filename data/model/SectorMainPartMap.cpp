/*
 * Holds one sector's link to a main part with its domain text and prints it, writing null for an
 * unset pointer; destroying the link leaves the main part alone.
 */
#include "SectorMainPartMap.h"

#include "MainPart.h"

#include <QTextStream>

SectorMainPartMap::SectorMainPartMap(MainPart *mainPart, const QString &domain)
    : mainPart(mainPart), domain(domain)
{
}

SectorMainPartMap::~SectorMainPartMap() = default;

void SectorMainPartMap::dump(QTextStream &stream, int index) const
{
    stream << QString("%1: main part %2 domain %3\n")
                  .arg(QString::number(index).rightJustified(10, ' '),
                       mainPart ? mainPart->getName() : QString("null"), domain);
}
