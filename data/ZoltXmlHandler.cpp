/*
 * Runs a file through Qt's SAX parser with this object as both content and error handler, and
 * keeps the latest problem as text in errorText.
 */
#include "ZoltXmlHandler_p.h"

#include <QFile>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

namespace {
QString describe(const char *format, const QXmlParseException &exception)
{
    // The three-argument form replaces all markers in one pass, so a '%' sequence in the parser's
    // message is not expanded.
    return QString(format).arg(QString::number(exception.lineNumber()),
                               QString::number(exception.columnNumber()), exception.message());
}
} // namespace

bool ZoltXmlHandler::warning(const QXmlParseException &exception)
{
    errorText = describe("Warning in line %1 column %2: %3", exception);
    // Returning true lets parsing go on, so errorText can be set after a successful parse.
    return true;
}

bool ZoltXmlHandler::error(const QXmlParseException &exception)
{
    errorText = describe("Error in line %1 column %2: %3", exception);
    // Called after errorText is set, so onError can already read it.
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = QString("Cannot open file: %1").arg(file.errorString());
        return false;
    }
    QXmlInputSource source(&file);
    QXmlSimpleReader reader;
    reader.setContentHandler(this);
    reader.setErrorHandler(this);
    return reader.parse(&source, false);
}
