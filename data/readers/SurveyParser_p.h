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
    // lines: the lines whose parts receive the elements. With surveyOnly, a
    // partition that no part names becomes a new line (see takeNewLines).
    // kyrFormat: the circular-machine format, where drawing coordinates are
    // optional.
    SurveyParser(bool surveyOnly, bool kyrFormat, const QList<BeamLine *> &lines);
    // The older form: the format is the data pool's, and the new lines are
    // appended to `lines` when the parser is destroyed.
    SurveyParser(bool surveyOnly, QList<BeamLine *> &lines);
    ~SurveyParser() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;

    // The lines made from partitions in file order, also after a failed read;
    // the caller owns them.
    QList<BeamLine *> takeNewLines();

protected:
    void onError() override { currentParts.clear(); }

private:
    bool processSurveyPartitionStart(const QXmlAttributes &atts);
    bool processEqpData(const QXmlAttributes &atts);

    QList<BeamLine *> newLines;              // owned until taken
    QList<BeamLine *> *newLinesTo = nullptr; // older form: where they go at the end
    bool surveyOnly;
    bool kyrFormat;
    bool partitionOpen = false;
    QList<BeamLinePart *> currentParts; // not owned
    // Parts by partition name, in line and part order; built once per file.
    QHash<QString, QList<BeamLinePart *>> partsByName;
};
