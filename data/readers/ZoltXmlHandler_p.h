#pragma once
// Common base of the configuration file readers: a Qt SAX handler that keeps
// one error text and reports reader errors in the system's wording.
#include <QString>
#include <QXmlDefaultHandler>

class ConfigFile;
class QIODevice;
class QXmlAttributes;

class ZoltXmlHandler : public QXmlDefaultHandler
{
public:
    // Documents larger than this are refused before they are read: the reader
    // keeps whole comments and texts in memory, at several bytes per byte of
    // input. The largest real machine has about 6 MB of configuration in all,
    // a generated scale-20 machine 130 MB over five files.
    static constexpr qint64 maxDocumentSize = 256 * 1024 * 1024;

    bool warning(const QXmlParseException &exception) override;
    bool error(const QXmlParseException &exception) override;
    bool fatalError(const QXmlParseException &exception) override;
    QString errorString() const override { return errorText; }

    // Reads a document from an open device with a Qt SAX reader, this handler
    // acting as content and error handler. False when the read fails or the
    // document is too large. Files and in-memory documents go through this
    // same code.
    bool parse(QIODevice &device);
    // Reads an opened configuration file with parse(); false when it could not
    // be opened.
    bool parseFile(ConfigFile &file);
    // Opens the file and reads it.
    bool parseFile(const QString &fileName);

protected:
    // Reads an element whose only allowed attribute is attrName into value.
    // False, with the reader's error text, when it is missing, empty or joined
    // by another attribute.
    bool readSoleAttribute(const QXmlAttributes &atts, const char *attrName, QString &value);
    // The value of attrName, empty when it is missing; other attributes are ignored.
    QString readNamedAttribute(const QXmlAttributes &atts, const char *attrName);

    // Extra clean-up of a reader after error() or fatalError().
    virtual void onError() {}

    QString errorText;
};
