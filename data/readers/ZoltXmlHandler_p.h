#pragma once
// Common base of the configuration file readers: a Qt SAX handler that keeps
// one error text and reports reader errors in the system's wording.
#include <QString>
#include <QXmlDefaultHandler>

class QIODevice;
class QXmlAttributes;

class ZoltXmlHandler : public QXmlDefaultHandler
{
public:
    bool warning(const QXmlParseException &exception) override;
    bool error(const QXmlParseException &exception) override;
    bool fatalError(const QXmlParseException &exception) override;
    QString errorString() const override { return errorText; }

    // Reads a document from an open device with a Qt SAX reader, this handler
    // acting as content and error handler. False when the read fails. Files
    // and in-memory documents go through this same code.
    bool parse(QIODevice &device);
    // Opens the file and reads it with parse(). False when the file cannot be
    // opened or the read fails.
    bool parseFile(const QString &fileName);

protected:
    // Reads an element whose only allowed attribute is attrName into value.
    // False, with the reader's error text, when it is missing, empty or joined
    // by another attribute.
    bool readSoleAttribute(const QXmlAttributes &atts, const QString &attrName, QString &value);

    // Extra clean-up of a reader after error() or fatalError().
    virtual void onError() {}

    QString errorText;
};
