/*
 * Reads a panel's XML into its size, its background colour and a list of shapes: rectangles, lines
 * and texts. It goes through the XML once as a stream, gathers the wanted properties of an element
 * as strings, and then turns them into numbers and geometry. Colours and fonts stay strings for
 * the caller to resolve. Each helper that reads an element must leave the reader at that element's
 * end, or the loops around it would lose their place. Shape types it does not handle are noted and
 * passed over, while broken XML or missing geometry fails the whole read.
 */
#include "PanelDocument.h"

#include <QBuffer>
#include <QFile>
#include <QVector>
#include <QXmlStreamReader>

#include <cmath>

namespace
{
// A piece of a string without a copy: QStringRef in Qt 5, whose QStringView
// cannot convert to numbers; QStringView in Qt 6, which has no QStringRef.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
using TextPiece = QStringRef;
TextPiece piece(const QString &text, int position, int length = -1)
{
    return text.midRef(position, length);
}
#else
using TextPiece = QStringView;
TextPiece piece(const QString &text, qsizetype position, qsizetype length = -1)
{
    return QStringView(text).mid(position, length);
}
#endif

// Coordinates far beyond any real panel are refused rather than overflowing later.
constexpr double maxCoordinate = 10000000.0;

// The properties this reader uses; a panel file holds many more, which are
// skipped without building their text (most of a generated file's bytes).
enum Property {
    // The values index propertyNames and the arrays of Properties, so a new one goes before
    // PropertyCount, with its name at the same position in propertyNames.
    SizeProp,
    BackColorProp,
    ForeColorProp,
    LineTypeProp,
    FillTypeProp,
    LocationProp,
    StartProp,
    EndProp,
    FontProp,
    TextProp,
    ToolTipTextProp,
    PropertyCount
};

const char *const propertyNames[PropertyCount] = {"Size",     "BackColor", "ForeColor",  "LineType",
                                                  "FillType", "Location",  "Start",      "End",
                                                  "Font",     "Text",      "ToolTipText"};

// Gives the Property index of a name, or -1 for one that is not used. Case matters.
int propertyOf(QStringView name)
{
    for (int i = 0; i < PropertyCount; ++i) {
        if (name == QLatin1String(propertyNames[i]))
            return i;
    }
    return -1;
}

// The values of one <properties> element; a property given twice keeps its last value.
class Properties
{
public:
    // Tells a property that is absent from one that is present but empty; value() gives an empty
    // string for both.
    bool has(Property p) const { return present[p]; }
    const QString &value(Property p) const { return values[p]; }
    void set(int p, const QString &v)
    {
        values[p] = v;
        present[p] = true;
    }

private:
    QString values[PropertyCount];
    bool present[PropertyCount] = {};
};

// The value of the current <prop>: its text, or the text of its language
// entry (English preferred) for properties such as Text and Font.
QString readPropValue(QXmlStreamReader &xml)
{
    QString text;
    QString languageText;
    bool haveLanguage = false;
    // Expects the reader on the start of the <prop> and leaves it on its end.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            // The reader may deliver one text in several pieces, so they are joined.
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("prop")) {
                const bool english = xml.attributes().value("name") == QLatin1String("en_US.iso88591");
                const QString value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                // The first language entry is kept until an English one comes, and only another
                // English one replaces that. German then English gives English, and so does
                // English then German.
                if (!haveLanguage || english)
                    languageText = value;
                haveLanguage = true;
            } else {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Nested elements have been read to their own ends above, so this end tag is that of
            // the outer <prop>.
            break;
        }
    }
    // Text outside a language entry is trimmed of the file's indentation; a language entry keeps
    // its blanks, which may be part of what is shown.
    return haveLanguage ? languageText : text.trimmed();
}

void readProperties(QXmlStreamReader &xml, Properties &properties)
{
    // Ends at the closing tag of <properties>. Both branches consume the whole child element,
    // which this loop relies on.
    while (xml.readNextStartElement()) {
        const int p = xml.name() == QLatin1String("prop") ? propertyOf(xml.attributes().value("name")) : -1;
        if (p >= 0)
            properties.set(p, readPropValue(xml));
        else
            xml.skipCurrentElement();
    }
}

// Accepts fractions and rounds them to the nearest whole number, halves away from zero: 2.5 gives
// 3 and -2.5 gives -3. On failure value is unchanged.
bool parseNumber(const TextPiece &text, int &value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The range must be checked before rounding, as a larger number might not fit an int. The
    // limit also leaves room for sums: a position and a size at the limit add up to 20000000.
    if (!ok || !std::isfinite(v) || std::fabs(v) > maxCoordinate)
        return false;
    value = int(std::lround(v));
    return true;
}

// "X Y": two numbers separated by white space.
bool parsePair(const QString &text, int &a, int &b)
{
    // Runs of blanks and line breaks become one space and the ends are trimmed, so a valid pair
    // holds exactly one space. An empty text has none and is refused.
    const QString simple = text.simplified();
    const auto space = simple.indexOf(QLatin1Char(' '));
    if (space < 0 || simple.indexOf(QLatin1Char(' '), space + 1) >= 0)
        return false;
    // When only the second number is bad, a has already been written, so callers must not use
    // either after a failure.
    return parseNumber(piece(simple, 0, space), a) && parseNumber(piece(simple, space + 1), b);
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
    // Without a comma this is the whole text, so a missing LineType or one such as [solid] is not
    // a number and gives width 1.
    const QString last = inner.section(',', -1).trimmed();
    if (!parseNumber(piece(last, 0), width) || width < 0)
        return 1;
    // A width of 0 is kept as it is; only large ones are cut.
    return qMin(width, 1000);
}

// Reads number pairs for one shape and words the errors. It holds references only, so it must not
// outlive what it was given, and the shape's name and line must be set before it is used.
class ShapeReader
{
public:
    ShapeReader(const Properties &properties, PanelShape &shape, QString &error)
        : properties(properties), shape(shape), error(error)
    {
    }

    bool pair(Property p, int &a, int &b)
    {
        const QLatin1String name(propertyNames[p]);
        // An absent property gets its own message, so that it is not reported as an invalid empty
        // value.
        if (!properties.has(p)) {
            error = QString("shape %1 (line %2) has no %3")
                        .arg(shape.name, QString::number(shape.lineNumber), name);
            return false;
        }
        if (!parsePair(properties.value(p), a, b)) {
            error = QString("shape %1 (line %2): invalid %3 \"%4\"")
                        .arg(shape.name, QString::number(shape.lineNumber), name, properties.value(p));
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
    // Properties that are absent give empty strings here and are no error; only the geometry below
    // is required.
    shape.foreColor = properties.value(ForeColorProp);
    shape.backColor = properties.value(BackColorProp);
    shape.lineWidth = lineWidthOf(properties.value(LineTypeProp));
    int x = 0, y = 0;
    if (type == QLatin1String("RECTANGLE")) {
        shape.kind = PanelShape::Rectangle;
        int w = 0, h = 0;
        // The checks stop at the first failure, so the error names Location when both are missing.
        if (!reader.pair(LocationProp, x, y) || !reader.pair(SizeProp, w, h))
            return false;
        // A size of zero is accepted.
        if (w < 0 || h < 0) {
            error = QString("shape %1 (line %2): negative Size \"%3\"")
                        .arg(shape.name, QString::number(shape.lineNumber), properties.value(SizeProp));
            return false;
        }
        shape.rect = QRect(x, y, w, h);
        // Only the start is compared, so whatever follows the word solid in the fill type makes no
        // difference.
        shape.filled = properties.value(FillTypeProp).startsWith(QLatin1String("[solid"));
        // A rectangle has no text of its own, so this field carries its tool tip.
        shape.text = properties.value(ToolTipTextProp);
        return true;
    }
    if (type == QLatin1String("LINE")) {
        shape.kind = PanelShape::Line;
        int x2 = 0, y2 = 0;
        if (!reader.pair(StartProp, x, y) || !reader.pair(EndProp, x2, y2))
            return false;
        shape.start = QPoint(x, y);
        shape.end = QPoint(x2, y2);
        return true;
    }
    // Reached for any type other than the two above; read() lets only PRIMITIVE_TEXT through to
    // here.
    shape.kind = PanelShape::Text;
    if (!reader.pair(LocationProp, x, y))
        return false;
    // Only the position is known: the extent of a text depends on its font, so the box is left
    // without a size.
    shape.rect = QRect(x, y, 0, 0);
    shape.font = properties.value(FontProp);
    shape.text = properties.value(TextProp);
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
    // Parsed from memory through a buffer: the reader works through a file in
    // small chunks, which costs a third more on the panel of a whole circular
    // line, and handed the whole content at once it decodes it all first,
    // which costs as much again.
    QBuffer buffer;
    buffer.setData(file.readAll());
    // readAll() returns what it got before a failure, so without this check a read error would
    // show up as broken XML.
    if (file.error() != QFileDevice::NoError) {
        error = QString("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    buffer.open(QIODevice::ReadOnly);
    if (!read(buffer, error)) {
        // read() knows no file name, so it is put in front of its message here.
        error = QString("%1: %2").arg(fileName, error);
        return false;
    }
    return true;
}

bool PanelDocument::read(QIODevice &device, QString &error)
{
    // Results of an earlier read are dropped first. After a failure the members may hold what was
    // read up to that point, so they count only when this returns true.
    size = QSize();
    backColor.clear();
    shapes.clear();
    skippedTypes.clear();

    QXmlStreamReader xml(&device);
    // Takes the position from the reader when called, so it must be called before the reader moves
    // on.
    auto xmlError = [&]() {
        error = QString("not an XML file: %1 (line %2, column %3)")
                    .arg(xml.errorString(), QString::number(xml.lineNumber()),
                         QString::number(xml.columnNumber()));
        return false;
    };
    if (!xml.readNextStartElement())
        return xml.hasError() ? xmlError() : (error = "not an XML file: no element", false);
    // Other well-formed XML is told apart here, before any of its content is read.
    if (xml.name() != QLatin1String("panel")) {
        error = QString("not a panel file: the root element is <%1>, not <panel>").arg(xml.name().toString());
        return false;
    }
    bool haveProperties = false;
    while (xml.readNextStartElement()) {
        // Only the first <properties> directly under the root describes the panel; a later one
        // falls to the last branch and is skipped.
        if (xml.name() == QLatin1String("properties") && !haveProperties) {
            haveProperties = true;
            Properties properties;
            readProperties(xml, properties);
            // Checked before Size, since broken XML can end the properties early and would
            // otherwise be reported as a missing Size.
            if (xml.hasError())
                return xmlError();
            const QString sizeText = properties.value(SizeProp);
            int w = 0, h = 0;
            // Unlike a rectangle, the panel must have a width and a height above zero.
            if (!parsePair(sizeText, w, h) || w <= 0 || h <= 0) {
                error = sizeText.isEmpty()
                            ? QString("not a panel file: the panel has no Size")
                            : QString("not a panel file: invalid panel Size \"%1\"").arg(sizeText);
                return false;
            }
            size = QSize(w, h);
            backColor = properties.value(BackColorProp);
        } else if (xml.name() == QLatin1String("shapes")) {
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("shape")) {
                    xml.skipCurrentElement();
                    continue;
                }
                const QString type = xml.attributes().value("shapeType").toString();
                PanelShape shape;
                shape.name = xml.attributes().value("Name").toString();
                // Taken before the children are read, while the reader still stands at the shape's
                // start tag, so messages point there.
                shape.lineNumber = int(xml.lineNumber());
                Properties properties;
                // Several <properties> in one shape are merged, and for a property given again the
                // last value wins.
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("properties"))
                        readProperties(xml, properties);
                    else
                        xml.skipCurrentElement();
                }
                // Leaves only the inner loop. The reader gives no further elements after an error,
                // so the outer loop ends too and the check after it reports the error; the
                // half-read shape is not added.
                if (xml.hasError())
                    break;
                // The type is checked only now because the shape's children have to be consumed in
                // any case. Each unhandled type is listed once, however many shapes have it.
                if (type != QLatin1String("RECTANGLE") && type != QLatin1String("LINE") &&
                    type != QLatin1String("PRIMITIVE_TEXT")) {
                    if (!skippedTypes.contains(type))
                        skippedTypes.append(type);
                    continue;
                }
                if (!makeShape(type, properties, shape, error))
                    return false;
                // Shapes stay in the order of the file.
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
    // Reached when the panel has no <properties> at all; one without a usable Size has already
    // failed above.
    if (!haveProperties) {
        error = "not a panel file: the panel has no Size";
        return false;
    }
    return true;
}
