/*
 * Turns drawing calls into the XML of a panel file, streamed to disk by one XML writer. The calls
 * follow the nesting of the document: open, writeHeader, beginShapes, the drawing calls,
 * endShapes, finish; writeHeader leaves the panel element open for finish to close. Each shape
 * takes the next serial, which becomes its serialId, its TabOrder and the end of its name. Drawing
 * calls report nothing, so whether the content reached the file is known only from the result of
 * finish.
 */
#include "SynXmlPainter_p.h"

// A colour given to a drawing call goes unchanged into a ForeColor or BackColor property as a
// name, so changing one of these strings needs the same change in the colour database.
const QString SynXmlPainter::colorPanelBg = QStringLiteral("vacSynPanelBg");
const QString SynXmlPainter::colorPipe = QStringLiteral("vacSynPipe");
const QString SynXmlPainter::colorRedPipe = QStringLiteral("vacSynRedPipe");
const QString SynXmlPainter::colorBluePipe = QStringLiteral("vacSynBluePipe");
const QString SynXmlPainter::colorCrossPipe = QStringLiteral("vacSynCrossPipe");
const QString SynXmlPainter::colorWevPipe = QStringLiteral("vacSynWevPipe");
const QString SynXmlPainter::colorCryoPipe = QStringLiteral("vacSynCryoPipe");
const QString SynXmlPainter::colorPassiveFill = QStringLiteral("vacSynPassiveFill");
const QString SynXmlPainter::colorPassiveLine = QStringLiteral("vacSynPassiveLine");
const QString SynXmlPainter::colorSector = QStringLiteral("vacSynSector");
const QString SynXmlPainter::colorStartEndTag = QStringLiteral("vacSynStartEndTag");

namespace
{
// The panel's library script: the right-click popup of the rectangles.
const char scopeLib[] = "void ProcessMouseRight(string devName)\n"
                        "{\n"
                        "  dyn_string popup = makeDynString(\"PUSH_BUTTON,\" + devName + \", 1, 1\");\n"
                        "  int answer;\n"
                        "  popupMenu(popup, answer);\n"
                        "  if(answer == 1)\n"
                        "  {\n"
                        "    setClipboardText(devName);\n"
                        "  }\n"
                        "}";
// Name of the inner prop in which writeLangProp puts a font, a text or a tooltip; these are
// written for this one language only.
const QString langKey = QStringLiteral("en_US.iso88591");
} // namespace

SynXmlPainter::SynXmlPainter()
{
    writer.setAutoFormatting(true);
}

SynXmlPainter::~SynXmlPainter()
{
    if (file.isOpen())
        file.close();
}

bool SynXmlPainter::open(const QString &fileName)
{
    file.setFileName(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    writer.setDevice(&file);
    serial = 0;
    return true;
}

QString SynXmlPainter::pair(int a, int b)
{
    return QString("%1 %2").arg(QString::number(a), QString::number(b));
}

QString SynXmlPainter::ctrlStringContent(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void SynXmlPainter::writeProp(const QString &name, const QString &value)
{
    writer.writeStartElement(QStringLiteral("prop"));
    writer.writeAttribute(QStringLiteral("name"), name);
    // writeCharacters escapes the characters XML reserves, so callers pass plain text; text
    // escaped beforehand would be escaped twice.
    writer.writeCharacters(value);
    writer.writeEndElement();
}

// Nests a prop named by the language inside the prop named by the caller, the form used here for
// Font, Text and ToolTipText.
void SynXmlPainter::writeLangProp(const QString &name, const QString &value)
{
    writer.writeStartElement(QStringLiteral("prop"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writeProp(langKey, value);
    writer.writeEndElement();
}

void SynXmlPainter::writeScript(const QString &name, const QString &text)
{
    writer.writeStartElement(QStringLiteral("script"));
    writer.writeAttribute(QStringLiteral("isEscaped"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("name"), name);
    // The writer splits a "]]>" inside the text over two sections, so the
    // section stays well-formed whatever a name holds.
    writer.writeCDATA(text);
    writer.writeEndElement();
}

// Closes properties and events but not the panel element, so the shapes that follow become its
// children.
void SynXmlPainter::writeHeader(int width, int height, const QString &backColour)
{
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("panel"));
    writer.writeStartElement(QStringLiteral("properties"));
    writeProp(QStringLiteral("Size"), pair(width, height));
    writeProp(QStringLiteral("BackColor"), backColour);
    writeProp(QStringLiteral("RefPoint"), QStringLiteral("0 0"));
    writeProp(QStringLiteral("InitAndTermRef"), QStringLiteral("True"));
    writeProp(QStringLiteral("SendClick"), QStringLiteral("False"));
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("events"));
    writeScript(QStringLiteral("ScopeLib"), QLatin1String(scopeLib));
    writer.writeEndElement();
}

void SynXmlPainter::beginShapes()
{
    writer.writeStartElement(QStringLiteral("shapes"));
}

void SynXmlPainter::endShapes()
{
    writer.writeEndElement();
}

// Leaves two elements open, the shape and its properties. A caller writes its properties, closes
// the first, may then add events beside it, and closes the shape.
void SynXmlPainter::beginShape(const char *shapeType, const QString &name)
{
    writer.writeStartElement(QStringLiteral("shape"));
    writer.writeAttribute(QStringLiteral("shapeType"), QLatin1String(shapeType));
    writer.writeAttribute(QStringLiteral("layerId"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("Name"), name);
    writer.writeStartElement(QStringLiteral("properties"));
}

// Common body of both rectangle calls. A text adds a tooltip and a right-click script to the
// rectangle; without one neither is written. The outline flag changes only the indentation inside
// that script, while the look comes from fillType and the colours.
void SynXmlPainter::writeRect(const QRect &rect, const QString &foreColour, const QString &backColour,
                              const char *fillType, const QString &text, bool outline)
{
    ++serial;
    const QString serialText = QString::number(serial);
    beginShape("RECTANGLE", QLatin1String("RECTANGLE") + serialText);
    writeProp(QStringLiteral("serialId"), serialText);
    // RefPoint is the middle of the rectangle. QRect's right and bottom are the last pixels inside
    // it, so a rectangle at 10, 20 of 5 by 7 pixels has right 14 and bottom 26, giving 12 23 here,
    // while Size below is 5 7.
    writeProp(QStringLiteral("RefPoint"),
              pair((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2));
    writeProp(QStringLiteral("Enable"), QStringLiteral("True"));
    writeProp(QStringLiteral("Visible"), QStringLiteral("True"));
    writeProp(QStringLiteral("ForeColor"), foreColour);
    writeProp(QStringLiteral("BackColor"), backColour);
    writeProp(QStringLiteral("TabOrder"), serialText);
    writeProp(QStringLiteral("BorderStyle"), QStringLiteral("Normal"));
    writeProp(QStringLiteral("DashBackColor"), QStringLiteral("_Transparent"));
    writeProp(QStringLiteral("LineType"), QStringLiteral("[solid,oneColor,JoinBevel,CapButt,1]"));
    writeProp(QStringLiteral("FillType"), QLatin1String(fillType));
    writeProp(QStringLiteral("Location"), pair(rect.left(), rect.top()));
    writeProp(QStringLiteral("Size"), pair(rect.width(), rect.height()));
    if (!text.isEmpty())
        writeLangProp(QStringLiteral("ToolTipText"), text);
    writer.writeEndElement(); // properties
    if (!text.isEmpty()) {
        writer.writeStartElement(QStringLiteral("events"));
        // The text ends up inside a string literal of a CTRL script, which needs its own escaping;
        // the tooltip above is plain XML text and takes it as it is.
        const QString literal = ctrlStringContent(text);
        writeScript(QStringLiteral("RightMousePressed"),
                    outline ? QString("main()\n{\n  ProcessMouseRight(\"%1\");\n}").arg(literal)
                            : QString("main()\n{\nProcessMouseRight(\"%1\");\n}").arg(literal));
        writer.writeEndElement();
    }
    writer.writeEndElement(); // shape
}

void SynXmlPainter::drawOutlineRect(const QRect &rect, const QString &colour, const QString &text)
{
    writeRect(rect, colour, QStringLiteral("_Transparent"), "[outline]", text, true);
}

void SynXmlPainter::drawFilledRect(const QRect &rect, const QString &fillColour, const QString &lineColour,
                                   const QString &text)
{
    writeRect(rect, lineColour, fillColour, "[solid]", text, false);
}

void SynXmlPainter::drawLine(int x1, int y1, int x2, int y2, const QString &colour, int width)
{
    ++serial;
    const QString serialText = QString::number(serial);
    beginShape("LINE", QLatin1String("LINE") + serialText);
    writeProp(QStringLiteral("serialId"), serialText);
    writeProp(QStringLiteral("RefPoint"), pair(x1, y1));
    writeProp(QStringLiteral("Enable"), QStringLiteral("True"));
    writeProp(QStringLiteral("Visible"), QStringLiteral("True"));
    writeProp(QStringLiteral("TransparentForMouse"), QStringLiteral("True"));
    writeProp(QStringLiteral("ForeColor"), colour);
    writeProp(QStringLiteral("BackColor"), QStringLiteral("{255,255,255}"));
    writeProp(QStringLiteral("TabOrder"), serialText);
    writeProp(QStringLiteral("DashBackColor"), QStringLiteral("_Transparent"));
    writeProp(QStringLiteral("LineType"),
              QString("[solid,oneColor,JoinBevel,CapButt,%1]").arg(QString::number(width)));
    writeProp(QStringLiteral("Start"), pair(x1, y1));
    // The platform draws a line up to, not including, its end point.
    int endX = x2, endY = y2;
    // Moves the end one pixel further along the line: a horizontal line from 10 to 20 is written
    // with end 21 and so covers pixel 20. A single point counts as vertical, and a slanted line
    // keeps its end as given.
    if (x1 == x2)
        ++endY;
    else if (y1 == y2)
        ++endX;
    writeProp(QStringLiteral("End"), pair(endX, endY));
    writer.writeEndElement(); // properties
    writer.writeEndElement(); // shape
}

void SynXmlPainter::drawText(int x, int y, const QString &text, const QString &fontText,
                             const QString &colour, int height)
{
    ++serial;
    const QString serialText = QString::number(serial);
    beginShape("PRIMITIVE_TEXT", QLatin1String("PRIMITIVE_TEXT1") + serialText);
    writeProp(QStringLiteral("serialId"), serialText);
    writeProp(QStringLiteral("RefPoint"), pair(x, y));
    writeProp(QStringLiteral("Enable"), QStringLiteral("True"));
    writeProp(QStringLiteral("Visible"), QStringLiteral("True"));
    writeProp(QStringLiteral("ForeColor"), colour);
    writeProp(QStringLiteral("BackColor"), QStringLiteral("_Window"));
    writeProp(QStringLiteral("TabOrder"), serialText);
    writeProp(QStringLiteral("DashBackColor"), QStringLiteral("_Transparent"));
    writeProp(QStringLiteral("LineType"), QStringLiteral("[solid,oneColor,JoinBevel,CapButt,1]"));
    writeProp(QStringLiteral("FillType"), QStringLiteral("[outline]"));
    // Location is the upper left corner while y is the lower edge: y 100 with height 12 gives 88.
    // RefPoint above keeps the lower left corner.
    writeProp(QStringLiteral("Location"), pair(x, y - height));
    writeLangProp(QStringLiteral("Font"), fontText);
    writeLangProp(QStringLiteral("Text"), text);
    writeProp(QStringLiteral("Distance"), QStringLiteral("2"));
    writeProp(QStringLiteral("BorderOffset"), QStringLiteral("2"));
    writeProp(QStringLiteral("Bordered"), QStringLiteral("False"));
    writeProp(QStringLiteral("Fit"), QStringLiteral("True"));
    writeProp(QStringLiteral("TextFormat"), QStringLiteral("[0s,,,ALIGNMENT_BEGINNING]"));
    writer.writeEndElement(); // properties
    writer.writeEndElement(); // shape
}

bool SynXmlPainter::finish()
{
    // Needs endShapes to have run, because writeEndElement closes whatever element is innermost.
    writer.writeEndElement(); // panel
    writer.writeEndDocument();
    // From here ok can only turn false, so a failure found early is not hidden by a later step
    // that succeeds.
    bool ok = !writer.hasError();
    // The writer hands its output to QFile, which buffers it; a full disk may show only when the
    // buffer is pushed out.
    if (!file.flush())
        ok = false;
    // Read before close, which can replace the error state of the file.
    if (file.error() != QFileDevice::NoError)
        ok = false;
    file.close();
    if (file.error() != QFileDevice::NoError)
        ok = false;
    return ok;
}
