#pragma once
// Membership of a sector in one main part, tagged with a domain text.
#include "ZoltDataExport.h"

#include <QString>

class MainPart;
class QTextStream;

class ZOLTDATA_EXPORT SectorMainPartMap
{
public:
    // The main part is not owned (it lives in the main-part registry).
    SectorMainPartMap(MainPart *mainPart, const QString &domain);
    virtual ~SectorMainPartMap();

    MainPart *getMainPart() const { return mainPart; }
    const QString &getDomain() const { return domain; }

    void dump(QTextStream &stream, int index) const;

private:
    MainPart *mainPart;
    QString domain;
};
