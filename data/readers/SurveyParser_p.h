#pragma once
// Reader of the survey files: every surveyed element becomes a passive item in
// each line part of its partition whose range it touches.
#include "ZoltXmlHandler_p.h"

#include <QHash>
#include <QList>

class BeamLine;
class BeamLinePart;

class SurveyParser : public ZoltXmlHandler
{
public:
    // lines: the data pool's lines; extended with one line per unknown
    // partition when surveyOnly is set.
    SurveyParser(bool surveyOnly, QList<BeamLine *> &lines);

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;

protected:
    void onError() override { currentParts.clear(); }

private:
    bool processSurveyPartitionStart(const QXmlAttributes &atts);
    bool processEqpData(const QXmlAttributes &atts);

    QList<BeamLine *> &lines;
    bool surveyOnly;
    bool partitionOpen = false;
    QList<BeamLinePart *> currentParts; // not owned
    // Parts by partition name, in line and part order; built once per file.
    QHash<QString, QList<BeamLinePart *>> partsByName;
};
