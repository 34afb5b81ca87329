#include "PanelDocument.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QVector>
#include <QXmlStreamReader>

#include <cmath>

namespace
{
// Coordinates far beyond any real panel are refused rather than overflowing later.
constexpr double maxCoordinate = 10000000.0;

using Properties = QHash<QString, QString>;

// The value of the current <prop>: its text, or the text of its language
// entry (English preferred) for properties such as Text and Font.
QString readPropValue(QXmlStreamReader &xml)
{
    QString text;
    QString languageText;
    bool haveLanguage = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("prop")) {
                const bool english = xml.attributes().value("name") == QLatin1String("en_US.iso88591");
                const QString value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (!haveLanguage || english)
                    languageText = value;
                haveLanguage = true;
            } else {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
    }
    return haveLanguage ? languageText : text.trimmed();
}

void readProperties(QXmlStreamReader &xml, Properties &properties)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("prop")) {
            const QString name = xml.attributes().value("name").toString();
            properties.insert(name, readPropValue(xml));
        } else {
            xml.skipCurrentElement();
        }
    }
}

bool parseNumber(const QStringRef &text, int &value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > maxCoordinate)
        return false;
    value = int(std::lround(v));
    return true;
}

// "X Y": two numbers separated by white space.
bool parsePair(const QString &text, int &a, int &b)
{
    const QString simple = text.simplified();
    const QVector<QStringRef> parts = simple.splitRef(QLatin1Char(' '));
    return parts.size() == 2 && parseNumber(parts[0], a) && parseNumber(parts[1], b);
}

// "[solid,oneColor,JoinBevel,CapButt,3]": the width is the last field.
int lineWidthOf(const QString &lineType)
{
    QString inner = lineType.trimmed();
    if (inner.startsWith('['))
        inner.remove(0, 1);
    if (inner.endsWith(']'))
        inner.chop(1);
    int width = 1;
    const QString last = inner.section(',', -1).trimmed();
    if (!parseNumber(QStringRef(&last), width) || width < 0)
        return 1;
    return qMin(width, 1000);
}

class ShapeReader
{
public:
    ShapeReader(const Properties &properties, PanelShape &shape, QString &error)
        : properties(properties), shape(shape), error(error)
    {
    }

    bool pair(const char *name, int &a, int &b)
    {
        const auto it = properties.constFind(QLatin1String(name));
        if (it == properties.constEnd()) {
            error = QString("shape %1 (line %2) has no %3")
                        .arg(shape.name, QString::number(shape.lineNumber), QLatin1String(name));
            return false;
        }
        if (!parsePair(*it, a, b)) {
            error = QString("shape %1 (line %2): invalid %3 \"%4\"")
                        .arg(shape.name, QString::number(shape.lineNumber), QLatin1String(name), *it);
            return false;
        }
        return true;
    }

private:
    const Properties &properties;
    PanelShape &shape;
    QString &error;
};

// Fills the shape from its properties; false with error when its geometry is missing.
bool makeShape(const QString &type, const Properties &properties, PanelShape &shape, QString &error)
{
    ShapeReader reader(properties, shape, error);
    shape.foreColor = properties.value("ForeColor");
    shape.backColor = properties.value("BackColor");
    shape.lineWidth = lineWidthOf(properties.value("LineType"));
    int x = 0, y = 0;
    if (type == QLatin1String("RECTANGLE")) {
        shape.kind = PanelShape::Rectangle;
        int w = 0, h = 0;
        if (!reader.pair("Location", x, y) || !reader.pair("Size", w, h))
            return false;
        if (w < 0 || h < 0) {
            error = QString("shape %1 (line %2): negative Size \"%3\"")
                        .arg(shape.name, QString::number(shape.lineNumber), properties.value("Size"));
            return false;
        }
        shape.rect = QRect(x, y, w, h);
        shape.filled = properties.value("FillType").startsWith(QLatin1String("[solid"));
        shape.text = properties.value("ToolTipText");
        return true;
    }
    if (type == QLatin1String("LINE")) {
        shape.kind = PanelShape::Line;
        int x2 = 0, y2 = 0;
        if (!reader.pair("Start", x, y) || !reader.pair("End", x2, y2))
            return false;
        shape.start = QPoint(x, y);
        shape.end = QPoint(x2, y2);
        return true;
    }
    shape.kind = PanelShape::Text;
    if (!reader.pair("Location", x, y))
        return false;
    shape.rect = QRect(x, y, 0, 0);
    shape.font = properties.value("Font");
    shape.text = properties.value("Text");
    return true;
}
} // namespace

bool PanelDocument::load(const QString &fileName, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    // Parsed from memory: the reader works through a file in small chunks,
    // which costs a third more on the panel of a whole circular line.
    QBuffer buffer;
    buffer.setData(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        error = QString("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    buffer.open(QIODevice::ReadOnly);
    if (!read(buffer, error)) {
        error = QString("%1: %2").arg(fileName, error);
        return false;
    }
    return true;
}

bool PanelDocument::read(QIODevice &device, QString &error)
{
    size = QSize();
    backColor.clear();
    shapes.clear();
    skippedTypes.clear();

    QXmlStreamReader xml(&device);
    auto xmlError = [&]() {
        error = QString("not an XML file: %1 (line %2, column %3)")
                    .arg(xml.errorString(), QString::number(xml.lineNumber()),
                         QString::number(xml.columnNumber()));
        return false;
    };
    if (!xml.readNextStartElement())
        return xml.hasError() ? xmlError() : (error = "not an XML file: no element", false);
    if (xml.name() != QLatin1String("panel")) {
        error = QString("not a panel file: the root element is <%1>, not <panel>").arg(xml.name().toString());
        return false;
    }
    bool haveProperties = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("properties") && !haveProperties) {
            haveProperties = true;
            Properties properties;
            readProperties(xml, properties);
            if (xml.hasError())
                return xmlError();
            const QString sizeText = properties.value("Size");
            int w = 0, h = 0;
            if (!parsePair(sizeText, w, h) || w <= 0 || h <= 0) {
                error = sizeText.isEmpty()
                            ? QString("not a panel file: the panel has no Size")
                            : QString("not a panel file: invalid panel Size \"%1\"").arg(sizeText);
                return false;
            }
            size = QSize(w, h);
            backColor = properties.value("BackColor");
        } else if (xml.name() == QLatin1String("shapes")) {
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("shape")) {
                    xml.skipCurrentElement();
                    continue;
                }
                const QString type = xml.attributes().value("shapeType").toString();
                PanelShape shape;
                shape.name = xml.attributes().value("Name").toString();
                shape.lineNumber = int(xml.lineNumber());
                Properties properties;
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("properties"))
                        readProperties(xml, properties);
                    else
                        xml.skipCurrentElement();
                }
                if (xml.hasError())
                    break;
                if (type != QLatin1String("RECTANGLE") && type != QLatin1String("LINE") &&
                    type != QLatin1String("PRIMITIVE_TEXT")) {
                    if (!skippedTypes.contains(type))
                        skippedTypes.append(type);
                    continue;
                }
                if (!makeShape(type, properties, shape, error))
                    return false;
                shapes.append(shape);
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // Anything after the root element must still be well-formed.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        return xmlError();
    if (!haveProperties) {
        error = "not a panel file: the panel has no Size";
        return false;
    }
    return true;
}
