#pragma once
// Reader of the vacuum common configuration file of the circular machine:
// ring length, interaction points, arcs and beam locations.
#include "ZoltXmlHandler_p.h"

#include <QList>

class KyrRegion;

class VacConfigParser : public ZoltXmlHandler
{
public:
    VacConfigParser() = default;
    // The older form: the regions are appended to the given lists when the
    // parser is destroyed.
    VacConfigParser(QList<KyrRegion *> &ipTo, QList<KyrRegion *> &arcTo, QList<KyrRegion *> &beamTo);
    ~VacConfigParser() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;

    float getKyrRingLength() const { return ringLength; }
    // Appends the regions read so far, also after a failed read, to the
    // caller's lists, which own them from then on.
    void takeRegions(QList<KyrRegion *> &ip, QList<KyrRegion *> &arc, QList<KyrRegion *> &beam);

private:
    bool processKyrRingLength(const QXmlAttributes &atts);
    bool processIp(const QXmlAttributes &atts);
    bool processArc(const QXmlAttributes &atts);
    bool processBeamLocation(const QXmlAttributes &atts);
    bool processRange(const QXmlAttributes &atts, bool withType);
    bool postParseCheck();

    float ringLength = 0;
    QList<KyrRegion *> ipRegions; // the three lists are owned until taken
    QList<KyrRegion *> arcRegions;
    QList<KyrRegion *> beamRegions;
    bool configStarted = false;
    QList<KyrRegion *> *ipTo = nullptr; // older form: where the regions go at the end
    QList<KyrRegion *> *arcTo = nullptr;
    QList<KyrRegion *> *beamTo = nullptr;
};
