#pragma once
// Reader of the machine configuration file: machine parameters, functional-type
// wildcards and the beam lines with their parts and connections.
#include "ZoltXmlHandler_p.h"

#include <QList>
#include <QSet>

class BeamLine;

class ConfigParser : public ZoltXmlHandler
{
public:
    // dataPart: the data part the process works on; lines of another one are
    // loaded hidden. Empty: every line is loaded as it is.
    explicit ConfigParser(const QString &dataPart = QString()) : dataPart(dataPart) {}
    ~ConfigParser() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;

    // Completed lines in file order; owned by the parser until parsingSuccessful().
    const QList<BeamLine *> &getLineList() const { return lineList; }
    // The caller has taken the lines over.
    void parsingSuccessful();

    const QString &getMachineName() const { return machineName; }
    float getMinVisibleWidth() const { return minVisibleWidth; }
    int getMinDistanceBetweenSectorPCOs() const { return minDistanceBetweenSectorPCOs; }
    bool isKyrFormat() const { return kyrFormat; }

protected:
    void onError() override { deleteLines(); }

private:
    void deleteLines();
    bool processValueElement(const QString &qName, const QXmlAttributes &atts);
    bool processFunctionalType(int type, const QXmlAttributes &atts);

    QString dataPart;
    QList<BeamLine *> lineList;
    QSet<QString> lineNames;
    QString machineName;
    BeamLine *currentLine = nullptr;
    float minVisibleWidth = 0;
    int minDistanceBetweenSectorPCOs = 20;
    bool kyrFormat = false;
};
