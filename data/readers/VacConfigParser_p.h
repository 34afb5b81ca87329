#pragma once
// Reader of the vacuum common configuration file of the circular machine:
// ring length, interaction points, arcs and beam locations.
#include "ZoltXmlHandler_p.h"

#include <QList>

class KyrRegion;

class VacConfigParser : public ZoltXmlHandler
{
public:
    // Regions are appended to the given lists (owned by the caller) as they are read.
    VacConfigParser(QList<KyrRegion *> &ipRegions, QList<KyrRegion *> &arcRegions,
                    QList<KyrRegion *> &beamRegions);

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;

    float getKyrRingLength() const { return ringLength; }

private:
    bool processKyrRingLength(const QXmlAttributes &atts);
    bool processIp(const QXmlAttributes &atts);
    bool processArc(const QXmlAttributes &atts);
    bool processBeamLocation(const QXmlAttributes &atts);
    bool processRange(const QXmlAttributes &atts, bool withType);
    bool postParseCheck();

    float ringLength = 0;
    QList<KyrRegion *> &ipRegions;
    QList<KyrRegion *> &arcRegions;
    QList<KyrRegion *> &beamRegions;
    bool configStarted = false;
};
