/*
 * Runs a SAX parse for the configuration readers and gives them shared error reporting and
 * attribute helpers. parseFile() obtains an open device and passes it to parse(), which checks the
 * size and connects the reader to this handler: content events go through a DepthGuard, parse
 * errors come here directly. Errors are put into errorText with their position, and onError() then
 * lets the derived reader discard partial results. Failures before parsing starts set errorText
 * without calling onError().
 */
#include "ZoltXmlHandler_p.h"

#include "AttributeTable_p.h"
#include "ConfigFile_p.h"

#include <QXmlInputSource>
#include <QXmlSimpleReader>

namespace
{
// The SAX reader descends one level of recursion per nesting level, so a file
// of deeply nested elements could exhaust the stack. The configuration files
// nest a few levels only; anything deeper is refused before it gets that far.
const int maxDepth = 256;

// Sits between the reader and the real content handler and counts the depth.
class DepthGuard : public QXmlContentHandler
{
public:
    explicit DepthGuard(QXmlContentHandler *target) : target(target) {}

    void setDocumentLocator(QXmlLocator *locator) override { target->setDocumentLocator(locator); }
    bool startDocument() override { return target->startDocument(); }
    bool endDocument() override { return target->endDocument(); }
    bool startPrefixMapping(const QString &prefix, const QString &uri) override
    {
        return target->startPrefixMapping(prefix, uri);
    }
    bool endPrefixMapping(const QString &prefix) override { return target->endPrefixMapping(prefix); }
    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override
    {
        // The root is at depth 1, so 256 nested levels pass and the 257th is refused before the
        // target sees it.
        if (++depth > maxDepth) {
            tooDeep = true;
            return false;
        }
        return target->startElement(namespaceURI, localName, qName, atts);
    }
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override
    {
        depth--;
        return target->endElement(namespaceURI, localName, qName);
    }
    bool characters(const QString &ch) override { return target->characters(ch); }
    bool ignorableWhitespace(const QString &ch) override { return target->ignorableWhitespace(ch); }
    bool processingInstruction(const QString &name, const QString &data) override
    {
        return target->processingInstruction(name, data);
    }
    bool skippedEntity(const QString &name) override { return target->skippedEntity(name); }
    QString errorString() const override
    {
        // The reader asks its content handler, which is the guard, for the text of a refusal.
        return tooDeep ? QString("Elements nested deeper than %1 levels").arg(maxDepth)
                       : target->errorString();
    }

private:
    QXmlContentHandler *target;
    int depth = 0;
    bool tooDeep = false;
};

QString describe(const char *format, const QXmlParseException &exception)
{
    return QString(format).arg(QString::number(exception.lineNumber()),
                               QString::number(exception.columnNumber()), exception.message());
}
} // namespace

bool ZoltXmlHandler::warning(const QXmlParseException &exception)
{
    errorText = describe("Warning in line %1 column %2: %3", exception);
    // Parsing goes on after a warning, so a filled errorText does not by itself mean failure.
    return true;
}

bool ZoltXmlHandler::error(const QXmlParseException &exception)
{
    errorText = describe("Error in line %1 column %2: %3", exception);
    onError();
    return false;
}

bool ZoltXmlHandler::fatalError(const QXmlParseException &exception)
{
    errorText = describe("Fatal error in line %1 column %2: %3", exception);
    onError();
    return false;
}

bool ZoltXmlHandler::parseFile(const QString &fileName)
{
    ConfigFile file(fileName);
    return parseFile(file);
}

bool ZoltXmlHandler::parseFile(ConfigFile &file)
{
    QIODevice *device = file.getDevice();
    if (!device) {
        errorText = file.getError();
        return false;
    }
    return parse(*device);
}

bool ZoltXmlHandler::parse(QIODevice &device)
{
    // A sequential device has no known total size, so the limit is not applied to it.
    if (!device.isSequential() && device.size() > maxDocumentSize) {
        errorText = QString("File of %1 bytes is larger than the limit of %2 bytes")
                        .arg(QString::number(device.size()), QString::number(maxDocumentSize));
        return false;
    }
    QXmlInputSource source(&device);
    QXmlSimpleReader reader;
    DepthGuard guard(this);
    reader.setContentHandler(&guard);
    reader.setErrorHandler(this);
    return reader.parse(&source, false);
}

bool ZoltXmlHandler::readSoleAttribute(const QXmlAttributes &atts, const char *attrName, QString &value)
{
    // read() succeeds on an element without attributes, so absence is caught here. After true,
    // value is set and not empty.
    if (atts.count() == 0) {
        errorText = QString("'%1' attribute is missing").arg(QLatin1String(attrName));
        return false;
    }
    const AttributeRule<QString> rules[] = {{attrName, AttributeTable::value}};
    return AttributeTable::read(atts, rules, AttributeWording::angled, value, errorText);
}

QString ZoltXmlHandler::readNamedAttribute(const QXmlAttributes &atts, const char *attrName)
{
    QString value;
    const AttributeRule<QString> rules[] = {{attrName, AttributeTable::value}};
    // The result can be ignored: with tableOnly no shared check is made and
    // AttributeTable::value() does not fail, so errorText is untouched. Absent and empty
    // attributes both give an empty string.
    AttributeTable::read(atts, rules, AttributeWording::tableOnly, value, errorText);
    return value;
}
