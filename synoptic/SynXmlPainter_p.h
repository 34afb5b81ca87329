#pragma once
// Writes a panel file of the platform (XML): the panel header, then one shape per
// drawing call, numbered 1, 2, 3 ... in file order. Lives for one write.
#include "ZoltDataExport.h"

#include <QFile>
#include <QRect>
#include <QString>
#include <QXmlStreamWriter>

class ZOLTDATA_EXPORT SynXmlPainter
{
public:
    SynXmlPainter();
    // Closes the file if it is still open.
    virtual ~SynXmlPainter();
    SynXmlPainter(const SynXmlPainter &) = delete;
    SynXmlPainter &operator=(const SynXmlPainter &) = delete;

    // Opens the file for writing in text mode (truncating); false when it cannot be opened.
    bool open(const QString &fileName);
    // XML declaration, <panel>, its properties and the ScopeLib script.
    void writeHeader(int width, int height, const QString &backColour);
    void writeProp(const QString &name, const QString &value);
    // The <shapes> element around the drawing calls.
    void beginShapes();
    void endShapes();
    void drawOutlineRect(const QRect &rect, const QString &colour, const QString &text);
    void drawFilledRect(const QRect &rect, const QString &fillColour, const QString &lineColour,
                        const QString &text);
    void drawLine(int x1, int y1, int x2, int y2, const QString &colour, int width);
    // (x, y) is the lower left corner of the text.
    // fontText: the font as the panel describes it (SynFont::panelText).
    void drawText(int x, int y, const QString &text, const QString &fontText, const QString &colour,
                  int height);
    // Ends the panel and the document and closes the file. False when anything
    // written since open did not reach the file (disk full, device error).
    bool finish();

    // Number of shapes written since open.
    int getSerial() const { return serial; }
    // A CTRL string literal's content for the text: backslash, double quote and
    // line breaks escaped, so that the text cannot end the literal.
    static QString ctrlStringContent(const QString &text);

    // Colour names the panels use; the application's colour database defines them.
    static const QString colorPanelBg;
    static const QString colorPipe;
    static const QString colorRedPipe;
    static const QString colorBluePipe;
    static const QString colorCrossPipe;
    static const QString colorWevPipe;
    static const QString colorCryoPipe;
    static const QString colorPassiveFill;
    static const QString colorPassiveLine;
    static const QString colorSector;
    static const QString colorStartEndTag;

private:
    void beginShape(const char *shapeType, const QString &name);
    void writeLangProp(const QString &name, const QString &value);
    void writeScript(const QString &name, const QString &text);
    void writeRect(const QRect &rect, const QString &foreColour, const QString &backColour,
                   const char *fillType, const QString &text, bool outline);
    static QString pair(int a, int b);

    QXmlStreamWriter writer;
    QFile file;
    int serial = 0;
};
