// The panel preview: hand-written panel files, read back and painted, checked
// by pixels at the shapes they hold; bad files; the colour table.
#include "PanelColorTable.h"
#include "PanelDocument.h"
#include "PanelRenderer.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace
{
// A panel as the generator writes one: a passive element, a red pipe over it,
// a sector border with its label, an outline rectangle, a pipe stub in an
// {r,g,b} colour and one colour no table knows.
const char *const smallPanel = R"(<?xml version="1.0" encoding="UTF-8"?>
<panel>
    <properties>
        <prop name="Size">200 100</prop>
        <prop name="BackColor">vacSynPanelBg</prop>
        <prop name="RefPoint">0 0</prop>
        <prop name="InitAndTermRef">True</prop>
        <prop name="SendClick">False</prop>
    </properties>
    <events>
        <script isEscaped="1" name="ScopeLib"><![CDATA[void ProcessMouseRight(string devName)
{
}]]></script>
    </events>
    <shapes>
        <shape shapeType="RECTANGLE" layerId="0" Name="RECTANGLE1">
            <properties>
                <prop name="serialId">1</prop>
                <prop name="RefPoint">45 54</prop>
                <prop name="Enable">True</prop>
                <prop name="Visible">True</prop>
                <prop name="ForeColor">vacSynPassiveLine</prop>
                <prop name="BackColor">vacSynPassiveFill</prop>
                <prop name="TabOrder">1</prop>
                <prop name="BorderStyle">Normal</prop>
                <prop name="DashBackColor">_Transparent</prop>
                <prop name="LineType">[solid,oneColor,JoinBevel,CapButt,1]</prop>
                <prop name="FillType">[solid]</prop>
                <prop name="Location">40 46</prop>
                <prop name="Size">10 9</prop>
                <prop name="ToolTipText">
                    <prop name="en_US.iso88591">QF.1</prop>
                </prop>
            </properties>
            <events>
                <script isEscaped="1" name="RightMousePressed"><![CDATA[main()
{
ProcessMouseRight("QF.1");
}]]></script>
            </events>
        </shape>
        <shape shapeType="LINE" layerId="0" Name="LINE2">
            <properties>
                <prop name="serialId">2</prop>
                <prop name="RefPoint">10 50</prop>
                <prop name="Enable">True</prop>
                <prop name="Visible">True</prop>
                <prop name="TransparentForMouse">True</prop>
                <prop name="ForeColor">vacSynRedPipe</prop>
                <prop name="BackColor">{255,255,255}</prop>
                <prop name="TabOrder">2</prop>
                <prop name="DashBackColor">_Transparent</prop>
                <prop name="LineType">[solid,oneColor,JoinBevel,CapButt,3]</prop>
                <prop name="Start">10 50</prop>
                <prop name="End">191 50</prop>
            </properties>
        </shape>
        <shape shapeType="LINE" layerId="0" Name="LINE3">
            <properties>
                <prop name="serialId">3</prop>
                <prop name="ForeColor">vacSynSector</prop>
                <prop name="LineType">[solid,oneColor,JoinBevel,CapButt,1]</prop>
                <prop name="Start">120 30</prop>
                <prop name="End">120 71</prop>
            </properties>
        </shape>
        <shape shapeType="PRIMITIVE_TEXT" layerId="0" Name="PRIMITIVE_TEXT14">
            <properties>
                <prop name="serialId">4</prop>
                <prop name="RefPoint">124 30</prop>
                <prop name="ForeColor">vacSynSector</prop>
                <prop name="BackColor">_Window</prop>
                <prop name="FillType">[outline]</prop>
                <prop name="Location">124 16</prop>
                <prop name="Font">
                    <prop name="en_US.iso88591">DejaVu Sans,9,-1,5,75,0,0,0,0,0</prop>
                </prop>
                <prop name="Text">
                    <prop name="en_US.iso88591">MMMM</prop>
                </prop>
            </properties>
        </shape>
        <shape shapeType="RECTANGLE" layerId="0" Name="RECTANGLE5">
            <properties>
                <prop name="serialId">5</prop>
                <prop name="ForeColor">vacSynPassiveFill</prop>
                <prop name="BackColor">_Transparent</prop>
                <prop name="FillType">[outline]</prop>
                <prop name="Location">150 70</prop>
                <prop name="Size">20 20</prop>
            </properties>
        </shape>
        <shape shapeType="LINE" layerId="0" Name="LINE6">
            <properties>
                <prop name="serialId">6</prop>
                <prop name="ForeColor">{0,200,0}</prop>
                <prop name="LineType">[solid,oneColor,JoinBevel,CapButt,3]</prop>
                <prop name="Start">60 50</prop>
                <prop name="End">60 81</prop>
            </properties>
        </shape>
        <shape shapeType="LINE" layerId="0" Name="LINE7">
            <properties>
                <prop name="serialId">7</prop>
                <prop name="ForeColor">vacSynMystery</prop>
                <prop name="Start">10 90</prop>
                <prop name="End">31 90</prop>
            </properties>
        </shape>
        <shape shapeType="LINE" layerId="0" Name="LINE8">
            <properties>
                <prop name="serialId">8</prop>
                <prop name="ForeColor">vacSynMystery</prop>
                <prop name="Start">10 95</prop>
                <prop name="End">31 95</prop>
            </properties>
        </shape>
    </shapes>
</panel>
)";

// Gives the builtin colour for a name, so that the pixel checks follow the table instead of
// repeating its values. A name the table lacks fails the test at this point, but the test goes on,
// since an ASSERT cannot be used in a function that returns a value.
QColor tableColor(const char *name)
{
    QColor c;
    EXPECT_TRUE(PanelColorTable::builtin().resolve(name, c)) << name;
    return c;
}

// Reads a panel that must be well formed. A read error is reported with its message and does not
// stop the caller, so tests that index into the shapes have to check their number first.
PanelDocument readPanel(const QByteArray &content)
{
    PanelDocument document;
    QBuffer buffer;
    // The data goes in before the open, because QBuffer ignores setData() while it is open.
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_TRUE(document.read(buffer, error)) << error.toStdString();
    return document;
}

// Paints the document into a new image, boxes of devices included, and returns it. Each call also
// checks that the renderer counts as many drawn shapes as the document holds, so a shape dropped
// in painting fails even where no pixel is looked at.
QImage render(const PanelDocument &document, const PanelColorTable &colors, double scale = 1.0,
              const QList<PanelDeviceBox> &devices = {}, QStringList *unknown = nullptr)
{
    PanelRenderer renderer(document, colors);
    // The scale must be set before getPictureSize() is asked for below, as the image is made to
    // that size: a 200 by 100 panel at scale 2 needs 400 by 200.
    renderer.setScale(scale);
    renderer.setDevices(devices);
    QImage image(renderer.getPictureSize(), QImage::Format_ARGB32_Premultiplied);
    // Black differs from the panel background, so an area the renderer fails to cover shows up in
    // the background checks.
    image.fill(Qt::black);
    QPainter painter(&image);
    renderer.paint(painter);
    // The painter has to let go of the image before its pixels are read and before it is returned.
    painter.end();
    EXPECT_EQ(renderer.getDrawnShapes(), document.getShapes().size());
    // The unknown names are asked for after painting, when every shape has had its colour looked
    // up.
    if (unknown)
        *unknown = renderer.getUnknownColors();
    return image;
}

// Sets the alpha byte to ff, because QColor::rgb() and qRgb() give opaque values and the
// comparison covers all four bytes.
QRgb rgb(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000u;
}

// Pixels inside the rectangle whose colour differs from the background.
int inkIn(const QImage &image, const QRect &rect, QRgb background)
{
    // bottom() and right() of a QRect are the last row and column inside it, hence the <= in both
    // loops. An empty rectangle gives 0.
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += rgb(image, x, y) != background;
    }
    return ink;
}
} // namespace

// Checks the values as read, before any painting, so a failure here points to the reader and not
// to the renderer.
TEST(PanelPreviewTest, ReadsEveryShapeWithItsGeometry)
{
    const PanelDocument document = readPanel(smallPanel);
    EXPECT_EQ(document.getSize(), QSize(200, 100));
    EXPECT_EQ(document.getBackColor(), "vacSynPanelBg");
    const QList<PanelShape> &shapes = document.getShapes();
    // The blank after "<shape" keeps the enclosing <shapes> element out of the count, which comes
    // to 8. This is an ASSERT because the lines below index up to shapes[6].
    ASSERT_EQ(shapes.size(), QByteArray(smallPanel).count("<shape "));
    EXPECT_EQ(shapes[0].kind, PanelShape::Rectangle);
    EXPECT_EQ(shapes[0].rect, QRect(40, 46, 10, 9));
    EXPECT_TRUE(shapes[0].filled);
    // A rectangle has no Text property; its text is the tooltip, taken from the language entry
    // nested in ToolTipText.
    EXPECT_EQ(shapes[0].text, "QF.1");
    EXPECT_EQ(shapes[1].kind, PanelShape::Line);
    EXPECT_EQ(shapes[1].start, QPoint(10, 50));
    // The end is kept as written, one past the last pixel. Taking that pixel off is left to the
    // painting, where the pipe stops at x 190.
    EXPECT_EQ(shapes[1].end, QPoint(191, 50));
    // The width is the last number in the LineType brackets.
    EXPECT_EQ(shapes[1].lineWidth, 3);
    EXPECT_EQ(shapes[1].foreColor, "vacSynRedPipe");
    EXPECT_EQ(shapes[3].kind, PanelShape::Text);
    // Only the corner is compared: the file gives a text no Size, and its extent depends on the
    // font.
    EXPECT_EQ(shapes[3].rect.topLeft(), QPoint(124, 16));
    EXPECT_EQ(shapes[3].text, "MMMM");
    EXPECT_EQ(shapes[3].font, "DejaVu Sans,9,-1,5,75,0,0,0,0,0");
    EXPECT_FALSE(shapes[4].filled);
    EXPECT_EQ(shapes[6].lineWidth, 1); // no LineType: one pixel
}

// Paints at scale 1, so that panel coordinates and image pixels are the same and the numbers below
// can be compared with the file directly.
TEST(PanelPreviewTest, PaintsShapesAtTheirPlacesInTheirColours)
{
    const PanelDocument document = readPanel(smallPanel);
    QStringList unknown;
    const QImage image = render(document, PanelColorTable::builtin(), 1.0, {}, &unknown);
    // Stops here on a wrong size, since the fixed coordinates below might then lie outside the
    // image.
    ASSERT_EQ(image.size(), QSize(200, 100));
    const QRgb bg = tableColor("vacSynPanelBg").rgb();
    const QRgb red = tableColor("vacSynRedPipe").rgb();

    EXPECT_EQ(rgb(image, 5, 5), bg);
    // The pipe covers x 10 to 190 (the written end is one past) and three rows.
    for (int x : {10, 39, 100, 190}) {
        // A width of 3 centred on y 50 gives the rows 49, 50 and 51. The column 39 lies just left
        // of the passive element, so the pipe is checked beside it as well as in the open.
        for (int y : {49, 50, 51})
            EXPECT_EQ(rgb(image, x, y), red) << x << "," << y;
    }
    // The nearest pixels beyond both ends, to catch a line cap that adds length or an end drawn
    // one pixel too far.
    EXPECT_EQ(rgb(image, 9, 50), bg);
    EXPECT_EQ(rgb(image, 191, 50), bg);
    EXPECT_EQ(rgb(image, 100, 47), bg);
    EXPECT_EQ(rgb(image, 100, 53), bg);

    // The passive element under the pipe: filled, outlined on its edge pixels.
    EXPECT_EQ(rgb(image, 44, 47), tableColor("vacSynPassiveFill").rgb());
    // Location 40 46 and Size 10 9 cover x 40 to 49 and y 46 to 54. The outline therefore lies
    // inside the size: its corners are (40,46) and (49,54), and x 50 is background again.
    EXPECT_EQ(rgb(image, 40, 46), tableColor("vacSynPassiveLine").rgb());
    EXPECT_EQ(rgb(image, 49, 54), tableColor("vacSynPassiveLine").rgb());
    EXPECT_EQ(rgb(image, 50, 54), bg);
    // This point is in both the element and the pipe. Shapes are painted in file order, so the
    // later one wins.
    EXPECT_EQ(rgb(image, 45, 50), red); // drawn after the element

    // The border: one pixel wide, from y 30 to 70.
    const QRgb sector = tableColor("vacSynSector").rgb();
    EXPECT_EQ(rgb(image, 120, 30), sector);
    EXPECT_EQ(rgb(image, 120, 70), sector);
    // End is 120 71 in the file, so 71 is the first row without the line.
    EXPECT_EQ(rgb(image, 120, 71), bg);
    EXPECT_EQ(rgb(image, 121, 40), bg);

    // The label is drawn in its box (top left at its location) and nowhere else.
    QFont font;
    // The same font string as in the panel, so that the box measured here fits the text painted
    // there.
    font.fromString("DejaVu Sans,9,-1,5,75,0,0,0,0,0");
    // Measuring against the image uses its resolution. With the resolution of a screen a size in
    // points could come out at another width.
    const QFontMetrics metrics(font, &image);
    const QRect textBox(124, 16, metrics.horizontalAdvance("MMMM"), metrics.height());
    // A lower limit and not an exact count, because the glyph pixels depend on the fonts
    // installed.
    EXPECT_GT(inkIn(image, textBox, bg), 20);
    // Rows 0 to 14 above the box. Text placed with its baseline at the location, and not its top,
    // would leave ink here.
    EXPECT_EQ(inkIn(image, QRect(124, 0, 76, 15), bg), 0);
    // Starts two columns past the measured box, so one column of glyph overhang is tolerated. The
    // height of 14 keeps to the rows 16 to 29.
    EXPECT_EQ(inkIn(image, QRect(textBox.right() + 2, 16, 199 - textBox.right() - 2, 14), bg), 0);

    // Outline rectangle: edge drawn, inside transparent.
    EXPECT_EQ(rgb(image, 150, 75), tableColor("vacSynPassiveFill").rgb());
    // The last corner of the outline: 150 + 20 - 1 = 169 and 70 + 20 - 1 = 89.
    EXPECT_EQ(rgb(image, 169, 89), tableColor("vacSynPassiveFill").rgb());
    EXPECT_EQ(rgb(image, 160, 80), bg);

    // A colour given as a value, and an unknown name in the fallback, listed once.
    EXPECT_EQ(rgb(image, 60, 70), qRgb(0, 200, 0));
    EXPECT_EQ(rgb(image, 60, 80), qRgb(0, 200, 0));
    EXPECT_EQ(rgb(image, 60, 81), bg);
    EXPECT_EQ(rgb(image, 20, 90), PanelColorTable::fallback().rgb());
    // LINE7 and LINE8 both use this name, so a list with one entry per shape would hold it twice.
    EXPECT_EQ(unknown, QStringList{"vacSynMystery"});
}

// Device boxes are given in panel coordinates and scaled with the shapes, which is why the checks
// below write 2 * in front of panel numbers.
TEST(PanelPreviewTest, ScaleAndDeviceBoxes)
{
    const PanelDocument document = readPanel(smallPanel);
    PanelDeviceBox valve;
    valve.rect = QRect(80, 43, 15, 15);
    valve.name = "VVS.1";
    // The joint is the point on the pipe that belongs to the device. For the valve it is inside
    // the box, at its middle.
    valve.joint = QPoint(87, 50);
    valve.hasJoint = true;
    PanelDeviceBox gauge;
    gauge.rect = QRect(182, 20, 11, 11);
    gauge.name = "VG.1";
    // The gauge box covers y 20 to 30, while its joint is on the pipe at y 50. The pipe is thus
    // below the box, and the name is expected above it.
    gauge.joint = QPoint(187, 50);
    gauge.hasJoint = true;
    const QImage image = render(document, PanelColorTable::builtin(), 2.0, {valve, gauge});
    ASSERT_EQ(image.size(), QSize(400, 200));
    const QRgb red = tableColor("vacSynRedPipe").rgb();
    const QRgb bg = tableColor("vacSynPanelBg").rgb();
    EXPECT_EQ(rgb(image, 40, 100), red);
    // Panel pixel (190,50) becomes columns 380 and 381, rows 100 and 101, so the last pipe pixel
    // is still red at double size.
    EXPECT_EQ(rgb(image, 380, 101), red);
    // The valve box sits on the pipe and hides it; its outline is dark.
    EXPECT_EQ(rgb(image, 2 * 87, 2 * 50), qRgb(255, 255, 255));
    // Panel x 80 is the left edge of the valve box. The pipe crosses this edge, so a box painted
    // before the pipe would show red here.
    EXPECT_EQ(rgb(image, 2 * 80, 2 * 50), qRgb(30, 30, 30));
    // Names go away from the pipe where there is room: below the valve,
    // above the gauge, and nowhere else.
    EXPECT_GT(inkIn(image, QRect(2 * 72, 2 * 58, 2 * 30, 2 * 12), bg), 10);
    // The same width above the valve must stay empty, which shows that the name was drawn on one
    // side only.
    EXPECT_EQ(inkIn(image, QRect(2 * 72, 2 * 30, 2 * 30, 2 * 12), bg), 0);
    EXPECT_GT(inkIn(image, QRect(2 * 176, 2 * 8, 2 * 23, 2 * 11), bg), 10);
    // The space between the gauge box and the pipe, panel rows 32 to 47. It must hold neither the
    // name nor a line from the box to its joint.
    EXPECT_EQ(inkIn(image, QRect(2 * 176, 2 * 32, 2 * 23, 2 * 16), bg), 0);
}

// Names are placed with an index of the areas drawn; shapes reaching far
// beyond the panel count only inside it, and a file whose shapes would fill
// too much of the index is painted without names instead of exhausting time
// and memory.
TEST(PanelPreviewTest, HugeShapesDoNotExhaustTheNamePlacement)
{
    // Builds a panel with one solid blue rectangle on white; size, location and extent are the
    // only parts that vary. In the first case the rectangle ends at -5000000 + 5000100 = 100, half
    // of the panel width.
    const auto panel = [](const char *size, const char *location, const char *extent) {
        // Starting with a QByteArray makes each + below a concatenation; two plain string pointers
        // cannot be added.
        return QByteArray("<panel><properties><prop name=\"Size\">") + size +
               "</prop><prop name=\"BackColor\">{255,255,255}</prop></properties><shapes>"
               "<shape shapeType=\"RECTANGLE\" Name=\"R\"><properties>"
               "<prop name=\"ForeColor\">{0,0,255}</prop><prop name=\"BackColor\">{0,0,255}</prop>"
               "<prop name=\"FillType\">[solid]</prop><prop name=\"Location\">" +
               location + "</prop><prop name=\"Size\">" + extent +
               "</prop></properties></shape></shapes></panel>";
    };
    PanelDeviceBox gauge;
    gauge.rect = QRect(150, 40, 10, 10);
    gauge.name = "VG.1";
    // The scale keeps the picture small even for the huge panel: 10000000 * 0.00002 gives 200
    // pixels a side. What is tested is the cost of placing names, not that of a large image.
    const struct {
        QByteArray content;
        double scale;
        bool namesLeftOut;
    } cases[] = {
        // Covers the left half of the panel, and billions of cells outside it.
        {panel("200 100", "-5000000 -5000000", "5000100 10000000"), 1.0, false},
        // A panel of ten million pixels square, filled by one rectangle.
        {panel("10000000 10000000", "0 0", "10000000 10000000"), 0.00002, true},
        // A small shape on that panel leaves room for the name.
        {panel("10000000 10000000", "0 0", "100 100"), 0.00002, false},
    };
    const PanelColorTable colors = PanelColorTable::builtin();
    for (const auto &c : cases) {
        // Adds the panel text to any failure inside the loop, so the case can be told from the
        // message.
        SCOPED_TRACE(c.content.constData());
        const PanelDocument document = readPanel(c.content);
        // Paints here and not through render(), because the renderer itself is needed afterwards
        // to ask whether names were left out.
        PanelRenderer renderer(document, colors);
        renderer.setScale(c.scale);
        renderer.setDevices({gauge});
        QImage image(renderer.getPictureSize(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(image.isNull());
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.paint(painter);
        painter.end();
        // The answer is valid only after paint(), where the names are placed.
        EXPECT_EQ(renderer.getNamesLeftOut(), c.namesLeftOut);
        // The other cases shrink the gauge to far less than a pixel (150 * 0.00002 = 0.003), so
        // there is no useful place to look for its name.
        if (c.scale == 1.0) {
            // The name goes below its box, on the free right half.
            EXPECT_GT(inkIn(image, QRect(140, 51, 30, 12), qRgb(255, 255, 255)), 10);
            // A rectangle that starts far outside the panel must still be painted where it reaches
            // into it.
            EXPECT_EQ(rgb(image, 10, 10), qRgb(0, 0, 255));
        }
    }
}

// Reads the written file back as XML instead of comparing text, so the order of attributes and the
// layout of the file do not matter.
TEST(PanelPreviewTest, SvgIsXmlAndHoldsThePipes)
{
    const PanelDocument document = readPanel(smallPanel);
    QTemporaryDir dir;
    const QString svg = dir.filePath("panel.svg");
    PanelColorTable colors = PanelColorTable::builtin();
    PanelRenderer renderer(document, colors);
    QString error;
    ASSERT_TRUE(renderer.writeSvg(svg, error)) << error.toStdString();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // QColor::name() gives the #rrggbb form, which is also how the stroke colour is written in the
    // SVG.
    const QString red = tableColor("vacSynRedPipe").name();
    int pipes = 0;
    QString root;
    // atEnd() is also true after a parse error, so broken XML ends the loop instead of hanging it.
    // The error is then caught by the hasError() check below.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root.isEmpty())
            root = xml.name().toString();
        // Colour and width together pick out the one red pipe: LINE6 has the same width but is
        // green. The count must be exactly 1, so a pipe painted twice fails too.
        if (xml.name() == QLatin1String("g") && xml.attributes().value("stroke") == red &&
            xml.attributes().value("stroke-width") == QLatin1String("3"))
            ++pipes;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, "svg");
    EXPECT_EQ(pipes, 1);
}

// Each bad input must be refused with a message a user can act on, naming the shape and its line
// where there is one.
TEST(PanelPreviewTest, BadPanelFilesGiveOneClearMessage)
{
    const char *const head = "<panel><properties><prop name=\"Size\">100 50</prop></properties><shapes>";
    // The message may be the beginning or a middle part of the error. Among the cases are 1e300, a
    // well-formed number that no int coordinate can hold, and a second root after a complete
    // panel, which shows that reading must go on past the first closing tag.
    const struct {
        QByteArray content;
        const char *message;
    } cases[] = {
        {"", "not an XML file: "},
        {"just text", "not an XML file: "},
        {"<panel><properties>", "not an XML file: Premature end of document"},
        {"<html><body/></html>", "not a panel file: the root element is <html>, not <panel>"},
        {"<panel><shapes/></panel>", "not a panel file: the panel has no Size"},
        {"<panel><properties><prop name=\"Size\">wide</prop></properties></panel>",
         "not a panel file: invalid panel Size \"wide\""},
        {"<panel><properties><prop name=\"Size\">0 10</prop></properties></panel>",
         "invalid panel Size \"0 10\""},
        {QByteArray(head) + "<shape shapeType=\"RECTANGLE\" Name=\"RECTANGLE1\"><properties>"
                            "<prop name=\"Location\">1 2</prop></properties></shape></shapes></panel>",
         "shape RECTANGLE1 (line 1) has no Size"},
        {QByteArray(head) + "<shape shapeType=\"RECTANGLE\" Name=\"R\"><properties>"
                            "<prop name=\"Location\">1 2</prop><prop name=\"Size\">-4 2</prop>"
                            "</properties></shape></shapes></panel>",
         "shape R (line 1): negative Size \"-4 2\""},
        {QByteArray(head) + "<shape shapeType=\"LINE\" Name=\"LINE1\"><properties>"
                            "<prop name=\"Start\">1 2</prop><prop name=\"End\">1e300 2</prop>"
                            "</properties></shape></shapes></panel>",
         "shape LINE1 (line 1): invalid End \"1e300 2\""},
        {QByteArray(head) + "<shape shapeType=\"PRIMITIVE_TEXT\" Name=\"T\"><properties/></shape>"
                            "</shapes></panel>",
         "shape T (line 1) has no Location"},
        {QByteArray(head) + "</shapes></panel><panel/>", "not an XML file: "},
    };
    for (const auto &c : cases) {
        // A new document for each case, so nothing left from a failed read can affect the next
        // one.
        PanelDocument document;
        QBuffer buffer;
        buffer.setData(c.content);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        EXPECT_FALSE(document.read(buffer, error)) << c.content.constData();
        EXPECT_TRUE(error.startsWith(c.message) || error.contains(c.message))
            << c.content.constData() << " -> " << error.toStdString();
        // Parser messages and values from the file go into the error, and it must still fit on one
        // line.
        EXPECT_FALSE(error.contains('\n')) << error.toStdString();
    }
    // Shapes this preview does not know are passed over and named.
    const PanelDocument other =
        readPanel(QByteArray(head) +
                  "<shape shapeType=\"ELLIPSE\" Name=\"E\"/><shape shapeType=\"ELLIPSE\" Name=\"F\"/>"
                  "</shapes></panel>");
    EXPECT_TRUE(other.getShapes().isEmpty());
    // Two ellipses give one entry: the list holds types, not shapes.
    EXPECT_EQ(other.getSkippedTypes(), QStringList{"ELLIPSE"});

    PanelDocument missing;
    QString error;
    EXPECT_FALSE(missing.load("/nonexistent/panel.xml", error));
    EXPECT_TRUE(error.startsWith("cannot read /nonexistent/panel.xml")) << error.toStdString();
}

// Covers the builtin names, colours written as values, and a user's table file, whose lines have
// the form: name, blank, {r,g,b}.
TEST(PanelPreviewTest, ColourTableFile)
{
    const PanelColorTable builtin = PanelColorTable::builtin();
    for (const char *name :
         {"vacSynPanelBg", "vacSynPipe", "vacSynRedPipe", "vacSynBluePipe", "vacSynCrossPipe",
          "vacSynWevPipe", "vacSynCryoPipe", "vacSynPassiveFill", "vacSynPassiveLine", "vacSynSector",
          "vacSynStartEndTag", "_Transparent", "_Window"}) {
        QColor c;
        EXPECT_TRUE(builtin.resolve(name, c)) << name;
    }
    // Reused by the checks below. After a resolve() that is expected to fail, its value is not
    // looked at.
    QColor c;
    EXPECT_TRUE(builtin.resolve("_Transparent", c));
    EXPECT_EQ(c.alpha(), 0);
    // Blanks inside the braces are accepted, and a fourth number is the alpha.
    EXPECT_TRUE(builtin.resolve("{1, 2, 3,4}", c));
    EXPECT_EQ(c, QColor(1, 2, 3, 4));
    // 256 is one above the largest colour value. It is refused, not cut down to 255.
    EXPECT_FALSE(builtin.resolve("{1,2,256}", c));
    // Qt itself knows "red" as a colour name, so this shows that names are not passed on to
    // QColor.
    EXPECT_FALSE(builtin.resolve("red", c));

    // Works on a copy, which parse() may replace while builtin stays as it was.
    PanelColorTable table = builtin;
    QString error;
    // The comment and the empty line are passed over and do not count as entries, so one colour is
    // left.
    EXPECT_TRUE(table.parse("# mine\n\nvacSynRedPipe {1,2,3}\n", "mine.txt", error));
    EXPECT_EQ(table.count(), 1);
    EXPECT_TRUE(table.resolve("vacSynRedPipe", c));
    EXPECT_EQ(c, QColor(1, 2, 3));
    EXPECT_FALSE(table.resolve("vacSynPipe", c)); // replaced, not merged

    const struct {
        QByteArray content;
        const char *message;
    } bad[] = {
        {"vacSynPipe\n", "mine.txt:1: expected a colour name and {r,g,b}"},
        {"\nvacSynPipe {1,2}\n", "mine.txt:2: "},
        {"vacSynPipe {1,2,300}\n", "found \"vacSynPipe {1,2,300}\""},
        {"vacSynPipe red\n", "mine.txt:1: "},
    };
    for (const auto &b : bad) {
        EXPECT_FALSE(table.parse(b.content, "mine.txt", error)) << b.content.constData();
        EXPECT_TRUE(error.startsWith(b.message) || error.contains(b.message)) << error.toStdString();
        // The table still holds the one colour from the good parse above. A bad file must not
        // leave it empty or half filled.
        EXPECT_EQ(table.count(), 1); // unchanged
    }
    EXPECT_FALSE(table.load("/nonexistent/colors.txt", error));
    EXPECT_TRUE(error.startsWith("cannot read /nonexistent/colors.txt")) << error.toStdString();
}

// Failed writes must return false with a message that names the path, for both picture formats.
TEST(PanelPreviewTest, PictureErrors)
{
    const PanelDocument document = readPanel(smallPanel);
    const PanelColorTable colors = PanelColorTable::builtin();
    PanelRenderer renderer(document, colors);
    QString error;
    EXPECT_FALSE(renderer.writePng("/nonexistent/dir/out.png", error));
    EXPECT_TRUE(error.startsWith("cannot write /nonexistent/dir/out.png")) << error.toStdString();
    EXPECT_FALSE(renderer.writeSvg("/nonexistent/dir/out.svg", error));
    EXPECT_TRUE(error.startsWith("cannot write /nonexistent/dir/out.svg")) << error.toStdString();

    // A panel without a shapes element is still readable, so this failure comes from the picture
    // and not from the document. At scale 1 it would need 9000000 * 9000000 = 81 million million
    // pixels.
    const PanelDocument huge = readPanel("<panel><properties><prop name=\"Size\">9000000 9000000</prop>"
                                         "</properties></panel>");
    PanelRenderer big(huge, colors);
    QTemporaryDir dir;
    EXPECT_FALSE(big.writePng(dir.filePath("big.png"), error));
    EXPECT_TRUE(error.contains("too large for a PNG preview")) << error.toStdString();
    // The refusal must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("big.png")));
}
