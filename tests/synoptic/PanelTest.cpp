// The panel file: shapes, their properties, the escaping of names
// in the scripts and write failures.
#include "SynopticTestUtil.h"

#include <DataPool.h>
#include <DebugCtl.h>
#include <MainPart.h>
#include <SynEqpItem_p.h>
#include <SynLine_p.h>
#include <SynXmlPainter_p.h>
#include <Synoptic.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <unistd.h>

namespace
{

// One shape of a panel file: its attributes, properties (language entries
// flattened) and scripts.
struct Shape {
    // Both maps are keyed by the name attribute. A property whose text is empty or only white
    // space gets no entry, so contains() is false for it just as for an absent one.
    QString type;
    QString name;
    QMap<QString, QString> props;
    QMap<QString, QString> scripts;
};

// Holds what parsePanel() read: props and scripts here belong to the panel itself, those of a
// shape sit in its entry of shapes, which keeps the order of the file. ok is false until the whole
// document was read without an XML error.
struct Panel {
    bool ok = false;
    QString error;
    QMap<QString, QString> props;
    QMap<QString, QString> scripts;
    QList<Shape> shapes;
};

// Walks the XML once with a stack of the open element names, whose last entry tells what a piece
// of text belongs to. The EXPECT checks inside report a wrong attribute but do not stop the
// parsing, so callers still get a panel to look at.
Panel parsePanel(const QByteArray &data)
{
    Panel panel;
    QXmlStreamReader xml(data);
    QStringList stack;
    QString propName, outerProp, scriptName;
    // Points to the shape being read and is null outside one, which decides whether text goes to
    // the shape or to the panel. An append may move the list's elements, so the pointer is taken
    // anew after each append and dropped at the end tag.
    Shape *shape = nullptr;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            stack.append(name);
            if (name == "shape") {
                panel.shapes.append(Shape());
                shape = &panel.shapes.last();
                shape->type = xml.attributes().value("shapeType").toString();
                shape->name = xml.attributes().value("Name").toString();
                const QXmlStreamAttributes attrs = xml.attributes();
                EXPECT_EQ(attrs.size(), 3);
                EXPECT_EQ(attrs.at(0).name(), QLatin1String("shapeType"));
                EXPECT_EQ(attrs.at(1).name(), QLatin1String("layerId"));
                EXPECT_EQ(attrs.at(1).value(), QLatin1String("0"));
            } else if (name == "prop") {
                const QString n = xml.attributes().value("name").toString();
                // The stack already ends with this prop, so its parent is one entry further down.
                // With a prop inside the prop Text, propName stays Text and the inner name is
                // ignored.
                if (stack.size() >= 2 && stack.at(stack.size() - 2) == "prop")
                    propName = outerProp; // a language entry stands for its property
                else
                    outerProp = propName = n;
            } else if (name == "script") {
                scriptName = xml.attributes().value("name").toString();
                EXPECT_EQ(xml.attributes().value("isEscaped"), QLatin1String("1"));
            }
        } else if (t == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            // The reader may hand over one text in several pieces, for instance when a script is
            // split into two CDATA sections around "]]>". The pieces are therefore appended; an
            // assignment would keep just the last one.
            const QString text = xml.text().toString();
            if (stack.last() == "prop")
                (shape ? shape->props : panel.props)[propName] += text;
            else if (stack.last() == "script")
                (shape ? shape->scripts : panel.scripts)[scriptName] += text;
        } else if (t == QXmlStreamReader::EndElement) {
            // Without this, a property that follows the shape would be stored in the shape instead
            // of the panel.
            if (stack.last() == "shape")
                shape = nullptr;
            stack.removeLast();
        }
    }
    // The loop also ends on malformed XML, because atEnd() is true after an error; what was read
    // until then stays in the panel, and only ok tells the two endings apart.
    panel.ok = !xml.hasError();
    panel.error = xml.errorString();
    return panel;
}

// Tests of the painter alone, with no synoptic behind it. SetUp() opens the file and writes the
// header, the test draws its shapes, and finish() closes the file and returns it parsed; nothing
// may be drawn after finish().
class PainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = tmp.filePath("panel.xml");
        ASSERT_TRUE(painter.open(path));
        painter.writeHeader(100, 50, SynXmlPainter::colorPanelBg);
        painter.beginShapes();
    }
    Panel finish()
    {
        painter.endShapes();
        // The painter has to finish before the file is read, otherwise the parser could see an
        // incomplete document.
        EXPECT_TRUE(painter.finish());
        Panel panel = parsePanel(readFile(path));
        EXPECT_TRUE(panel.ok) << panel.error.toStdString();
        return panel;
    }

    // Declared before the painter, so it is destroyed after it: the directory outlives the object
    // that writes into it.
    QTemporaryDir tmp;
    QString path;
    SynXmlPainter painter;
};

TEST_F(PainterTest, HeaderAndScopeLibrary)
{
    const Panel panel = finish();
    EXPECT_EQ(panel.props.value("Size"), "100 50");
    EXPECT_EQ(panel.props.value("BackColor"), "vacSynPanelBg");
    EXPECT_EQ(panel.props.value("RefPoint"), "0 0");
    EXPECT_EQ(panel.props.value("InitAndTermRef"), "True");
    EXPECT_EQ(panel.props.value("SendClick"), "False");
    // QMap returns its keys sorted, hence the alphabetical list. Comparing all keys also catches a
    // property added to the header, which the single checks above would miss.
    EXPECT_EQ(panel.props.keys(),
              (QStringList{"BackColor", "InitAndTermRef", "RefPoint", "SendClick", "Size"}));
    const QString lib = panel.scripts.value("ScopeLib");
    EXPECT_EQ(lib.size(), 214);
    EXPECT_TRUE(lib.startsWith("void ProcessMouseRight(string devName)\n{\n"));
    const QByteArray raw = readFile(path);
    EXPECT_TRUE(raw.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<panel>\n    <properties>\n"));
}

// A horizontal or vertical line gets one pixel more at its end, an oblique one does not: 10,20 to
// 30,20 ends at 31 20, 10,20 to 10,40 ends at 10 41, and 10,20 to 30,40 stays at 30 40. The line
// of zero length counts as vertical and ends at 10 21.
TEST_F(PainterTest, LineEndsOnePixelFurther)
{
    painter.drawLine(10, 20, 30, 20, "vacSynPipe", 3);
    painter.drawLine(10, 20, 10, 40, "vacSynPipe", 3);
    painter.drawLine(10, 20, 10, 20, "vacSynPipe", 3);
    painter.drawLine(10, 20, 30, 40, "vacSynRedPipe", 1);
    const Panel panel = finish();
    ASSERT_EQ(panel.shapes.size(), 4);
    EXPECT_EQ(panel.shapes[0].props.value("Start"), "10 20");
    EXPECT_EQ(panel.shapes[0].props.value("End"), "31 20");
    EXPECT_EQ(panel.shapes[1].props.value("End"), "10 41");
    EXPECT_EQ(panel.shapes[2].props.value("End"), "10 21");
    EXPECT_EQ(panel.shapes[3].props.value("End"), "30 40");
    EXPECT_EQ(panel.shapes[0].type, "LINE");
    // The number in the name is the serial number of the shape in the panel, so the fourth line is
    // LINE4 with serialId and TabOrder 4.
    EXPECT_EQ(panel.shapes[0].name, "LINE1");
    EXPECT_EQ(panel.shapes[3].name, "LINE4");
    EXPECT_EQ(panel.shapes[0].props.value("LineType"), "[solid,oneColor,JoinBevel,CapButt,3]");
    EXPECT_EQ(panel.shapes[3].props.value("ForeColor"), "vacSynRedPipe");
    EXPECT_EQ(panel.shapes[3].props.value("BackColor"), "{255,255,255}");
    EXPECT_EQ(panel.shapes[3].props.value("TransparentForMouse"), "True");
    EXPECT_EQ(panel.shapes[3].props.value("serialId"), "4");
    EXPECT_EQ(panel.shapes[3].props.value("TabOrder"), "4");
    EXPECT_TRUE(panel.shapes[0].scripts.isEmpty());
}

// Mixes the three kinds of shape in one panel to show that they share one serial number: the text
// takes 1, the filled rectangle 2 and the outline 3.
TEST_F(PainterTest, RectanglesAndTexts)
{
    const QString font = "DejaVu Sans,10,-1,5,50,0,0,0,0,0";
    painter.drawText(5, 30, "Tag", font, SynXmlPainter::colorStartEndTag, 17);
    painter.drawFilledRect(QRect(10, 20, 5, 9), SynXmlPainter::colorPassiveFill,
                           SynXmlPainter::colorPassiveLine, "");
    painter.drawOutlineRect(QRect(11, 21, 4, 6), SynXmlPainter::colorPassiveFill, "VG.1");
    const Panel panel = finish();
    ASSERT_EQ(panel.shapes.size(), 3);
    const Shape &text = panel.shapes[0];
    EXPECT_EQ(text.type, "PRIMITIVE_TEXT");
    EXPECT_EQ(text.name, "PRIMITIVE_TEXT11");
    EXPECT_EQ(text.props.value("serialId"), "1");
    EXPECT_EQ(text.props.value("TabOrder"), "1");
    // The last argument of drawText() is taken off the y coordinate: 30 - 17 = 13. RefPoint keeps
    // the point that was passed in.
    EXPECT_EQ(text.props.value("Location"), "5 13");
    EXPECT_EQ(text.props.value("RefPoint"), "5 30");
    EXPECT_EQ(text.props.value("Text"), "Tag");
    EXPECT_EQ(text.props.value("Font"), font);
    EXPECT_EQ(text.props.value("BackColor"), "_Window");
    EXPECT_EQ(text.props.value("TextFormat"), "[0s,,,ALIGNMENT_BEGINNING]");
    const Shape &filled = panel.shapes[1];
    EXPECT_EQ(filled.name, "RECTANGLE2");
    // The reference point is the middle of the rectangle in whole pixels: 10 + 5 / 2 = 12 and 20 +
    // 9 / 2 = 24.
    EXPECT_EQ(filled.props.value("RefPoint"), "12 24");
    EXPECT_EQ(filled.props.value("Location"), "10 20");
    EXPECT_EQ(filled.props.value("Size"), "5 9");
    EXPECT_EQ(filled.props.value("FillType"), "[solid]");
    EXPECT_EQ(filled.props.value("ForeColor"), "vacSynPassiveLine");
    EXPECT_EQ(filled.props.value("BackColor"), "vacSynPassiveFill");
    // Without a text: no tool tip and no script.
    EXPECT_FALSE(filled.props.contains("ToolTipText"));
    EXPECT_TRUE(filled.scripts.isEmpty());
    const Shape &outline = panel.shapes[2];
    EXPECT_EQ(outline.props.value("FillType"), "[outline]");
    EXPECT_EQ(outline.props.value("BackColor"), "_Transparent");
    EXPECT_EQ(outline.props.value("ToolTipText"), "VG.1");
    // The outline's script indents its call by two spaces, the filled rectangle's does not; the
    // next test compares both forms exactly.
    EXPECT_EQ(outline.scripts.value("RightMousePressed"), "main()\n{\n  ProcessMouseRight(\"VG.1\");\n}");
}

// A name becomes a CTRL string literal: it can neither end the string
// nor add statements, and the CDATA section stays well-formed.
TEST_F(PainterTest, NamesAreCtrlStringLiteralsInTheScripts)
{
    // Holds each character that matters: a quote, a backslash, the end of a CDATA section, a line
    // feed, and text that would close the call and open a new main().
    const QString name = "a\"b\\c]]>d\");\nmain(){";
    painter.drawFilledRect(QRect(1, 1, 5, 5), "f", "l", name);
    painter.drawOutlineRect(QRect(1, 1, 5, 5), "f", name);
    const Panel panel = finish();
    ASSERT_EQ(panel.shapes.size(), 2);
    // Quote, backslash and line feed each become a two-character escape, while "]]>" reads back as
    // it was, since splitting it is a matter of the XML and not of the CTRL string.
    const QString literal = "a\\\"b\\\\c]]>d\\\");\\nmain(){";
    EXPECT_EQ(panel.shapes[0].scripts.value("RightMousePressed"),
              QString("main()\n{\nProcessMouseRight(\"%1\");\n}").arg(literal));
    EXPECT_EQ(panel.shapes[1].scripts.value("RightMousePressed"),
              QString("main()\n{\n  ProcessMouseRight(\"%1\");\n}").arg(literal));
    // The tool tip is plain property text and no CTRL code, so the name comes back without
    // escapes.
    EXPECT_EQ(panel.shapes[0].props.value("ToolTipText"), name);
    EXPECT_EQ(SynXmlPainter::ctrlStringContent("plain"), "plain");
}

// Tests of whole builds: create() loads a configuration and picks the area, build() writes a panel
// file, and the test parses that file. The pool and the debug switch are shared by the whole
// process, so TearDown() puts them back for the next test.
class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    void TearDown() override
    {
        // The pointer is still null when create() stopped at a failed load, and then there is
        // nothing to release.
        if (syn)
            Synoptic::release(syn->getId());
        DebugCtl::setSynoptic(false);
        DataPool::getInstance().reset(true);
    }
    void create(const QString &dir, const char *mainPart)
    {
        ASSERT_EQ(loadConfig(dir), QStringList());
        // The 4 given here returns in the file names, as AutoSyn_4_<id>_<n>.xml, where n counts
        // the builds of this synoptic.
        syn = Synoptic::find(Synoptic::create(tmp.filePath("panels"), 4, "DejaVu Sans", 10, 50));
        syn->setAreaMainPart(MainPart::find(mainPart));
    }
    // Builds with a fixed set of types and drops the set of all types met. The result is a bare
    // file name, to be joined to getOutPanelPath(), or empty on failure with the reason in errors.
    QString build(QStringList &errors)
    {
        QSet<QString> all;
        return syn->build({"VG", "VV", "VGP", "VVS", "VGR"}, all, errors);
    }

    QTemporaryDir tmp;
    Synoptic *syn = nullptr;
};

// The shapes of each line in order: passive elements, the pipe and its
// junctions, tags, then borders, device connections and groups.
TEST_F(PanelTest, ShapesOfTheLinesInOrder)
{
    create(synFixture("layout"), "MP");
    QStringList errors;
    const QString file = build(errors);
    ASSERT_FALSE(file.isEmpty()) << errors.join("; ").toStdString();
    const Panel panel = parsePanel(readFile(syn->getOutPanelPath() + "/" + file));
    ASSERT_TRUE(panel.ok) << panel.error.toStdString();
    EXPECT_EQ(panel.props.value("Size"),
              QString("%1 %2").arg(syn->getTotalWidth()).arg(syn->getTotalHeight()));
    QStringList kinds;
    // Anything that is neither a rectangle nor a line becomes T; the expected string has none, so
    // a stray text would show up as a mismatch.
    for (const Shape &s : panel.shapes)
        kinds.append(s.type == "RECTANGLE" ? "R" : s.type == "LINE" ? "L" : "T");
    // M: 3 elements, pipe, 5 gauge stubs of which 2 grouped (one group: 2
    // lines), the valve has none; U, R, D: element, pipe, junction; B: 2
    // elements, pipe, 2 junctions.
    EXPECT_EQ(kinds.join(""), "RRRL"
                              "LLLLLLL"
                              "RLL"
                              "RLL"
                              "RLL"
                              "RRLLL");
    // Serial numbers run through the whole panel and do not start again at each beam line, so the
    // shape at index i has number i + 1.
    for (int i = 0; i < panel.shapes.size(); ++i) {
        EXPECT_EQ(panel.shapes[i].props.value("serialId"), QString::number(i + 1));
        EXPECT_TRUE(panel.shapes[i].name.endsWith(QString::number(i + 1)));
    }
    const SynLine *m = synLine(syn, "M");
    // Index 3 is the first L of the expected string, after the three passive elements of M. Its
    // end is one pixel beyond getEndXBeamLine(), as for every horizontal line the painter draws.
    const Shape &pipe = panel.shapes[3];
    EXPECT_EQ(pipe.props.value("Start"), QString("%1 %2").arg(m->getStartXBeamLine()).arg(m->getY()));
    EXPECT_EQ(pipe.props.value("End"), QString("%1 %2").arg(m->getEndXBeamLine() + 1).arg(m->getY()));
    EXPECT_EQ(pipe.props.value("ForeColor"), "vacSynPipe");
    EXPECT_EQ(panel.shapes[0].props.value("ToolTipText"), "M.A");
}

TEST_F(PanelTest, DebugModeAddsAnOutlinePerDevice)
{
    create(synFixture("layout"), "MP");
    QStringList errors;
    // The plain panel has to be built before the debug switch is set, since it is the reference
    // with no outline at all.
    const QByteArray plain = readFile(syn->getOutPanelPath() + "/" + build(errors));
    DebugCtl::setSynoptic(true);
    // Sends the debug files into the temporary directory, where they are removed with it.
    DebugCtl::setDataPath(tmp.filePath("debug"));
    const QByteArray debug = readFile(syn->getOutPanelPath() + "/" + build(errors));
    EXPECT_EQ(plain.count("[outline]"), 0);
    // The plain panel has no outline rectangle, so these six all come from debug mode. The whole
    // property is matched here, the bare word above, which makes the zero the stricter check.
    EXPECT_EQ(debug.count("<prop name=\"FillType\">[outline]</prop>"), 6);
    EXPECT_TRUE(QFile::exists(tmp.filePath("debug/debug_info/SynInit.txt")));
    EXPECT_TRUE(QFile::exists(tmp.filePath("debug/debug_info/SynConnect.txt")));
    EXPECT_TRUE(QFile::exists(tmp.filePath("debug/debug_info/Syn_M_BeforeExtent.txt")));
    EXPECT_TRUE(QFile::exists(tmp.filePath("debug/debug_info/Syn_B_AfterExtent.txt")));
}

// Through the whole build: an element named with a quote, a backslash
// and the end of a CDATA section is read back unchanged.
TEST_F(PanelTest, HostileElementNameReadBack)
{
    // The survey is changed in a copy, so the fixture stays intact for the other tests.
    const QString dir = tmp.filePath("config");
    ASSERT_TRUE(copyDir(synFixture("layout"), dir));
    QByteArray survey = readFile(dir + "/zoltGeoSurvey.xml");
    // The entities are needed to keep the survey valid XML; the loader sees the name M."Z\]]><x,
    // which is the text compared below.
    survey.replace("name=\"M.Z\"", "name=\"M.&quot;Z\\]]&gt;&lt;x\"");
    ASSERT_TRUE(writeFile(dir + "/zoltGeoSurvey.xml", survey));
    create(dir, "MP");
    QStringList errors;
    const QString file = build(errors);
    ASSERT_FALSE(file.isEmpty());
    const Panel panel = parsePanel(readFile(syn->getOutPanelPath() + "/" + file));
    ASSERT_TRUE(panel.ok) << panel.error.toStdString();
    const QString name = "M.\"Z\\]]><x";
    int found = 0;
    for (const Shape &s : panel.shapes) {
        if (s.props.value("ToolTipText") != name)
            continue;
        ++found;
        EXPECT_EQ(s.scripts.value("RightMousePressed"),
                  "main()\n{\nProcessMouseRight(\"M.\\\"Z\\\\]]><x\");\n}");
    }
    // Guards the loop: if no tool tip matched, the script check would never run and the test would
    // pass without testing anything.
    EXPECT_EQ(found, 1);
}

// A stream that fails once the file is open (here a full device) is
// reported like a failed open, leaves no file and no file name; the layout stays.
TEST_F(PanelTest, WriteFailureLeavesNoFile)
{
    // The device exists on Linux but not on every Unix. Opening it succeeds and writing to it
    // fails for lack of space, which is the failure this test needs.
    if (!QFileInfo("/dev/full").exists())
        GTEST_SKIP() << "no /dev/full";
    create(synFixture("layout"), "MP");
    const QString panels = syn->getOutPanelPath();
    ASSERT_TRUE(QDir().mkpath(panels));
    // The name must be known before the build, because the link has to be in place when the file
    // is opened. It ends in 1 as this is the first build of the synoptic.
    const QString path = panels + QString("/AutoSyn_4_%1_1.xml").arg(syn->getId());
    ASSERT_EQ(symlink("/dev/full", path.toLocal8Bit().constData()), 0);
    QStringList errors;
    EXPECT_TRUE(build(errors).isEmpty());
    EXPECT_EQ(errors, QStringList{QString("Failed to write file %1").arg(path)});
    EXPECT_TRUE(syn->getPanelFileName().isEmpty());
    // Both questions are needed: exists() follows the link to its target, so for a link left
    // behind with its target gone it would be false, while isSymLink() looks at the link itself.
    EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
    // Without the System filter the listing would leave out a link to a device, and the directory
    // would look empty even if it were still there.
    EXPECT_TRUE(QDir(panels).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    // The layout stays: the view area works on it.
    EXPECT_FALSE(syn->getLines().isEmpty());
    EXPECT_FALSE(syn->setViewArea(QRect(0, 0, 1000, 1000)).isEmpty());
    // The next build writes the next file.
    errors.clear();
    // The failed build has used up number 1, so the next file gets number 2.
    EXPECT_EQ(build(errors), QString("AutoSyn_4_%1_2.xml").arg(syn->getId()));
}

TEST_F(PanelTest, OpenAndDirectoryFailures)
{
    create(synFixture("layout"), "MP");
    const QString panels = syn->getOutPanelPath();
    // A directory takes the place of the panel file, so creating the output directory succeeds and
    // opening the file fails.
    ASSERT_TRUE(QDir().mkpath(panels + QString("/AutoSyn_4_%1_1.xml").arg(syn->getId())));
    QStringList errors;
    EXPECT_TRUE(build(errors).isEmpty());
    EXPECT_EQ(
        errors,
        QStringList{QString("Failed to open file %1/AutoSyn_4_%2_1.xml").arg(panels).arg(syn->getId())});
    EXPECT_TRUE(syn->getPanelFileName().isEmpty());
    // The number is used up once the build gets as far as opening the file. When the output
    // directory cannot be created, as below, the counter stays at 0.
    EXPECT_EQ(syn->getBuildCounter(), 1);

    // A directory below a plain file cannot be created.
    const QString blocker = tmp.filePath("blocker");
    ASSERT_TRUE(writeFile(blocker, "x"));
    const int id = Synoptic::create(blocker + "/panels", 4, "DejaVu Sans", 10, 50);
    Synoptic *other = Synoptic::find(id);
    other->setAreaMainPart(MainPart::find("MP"));
    QSet<QString> all;
    errors.clear();
    EXPECT_TRUE(other->build({"VG"}, all, errors).isEmpty());
    EXPECT_EQ(errors, QStringList{QString("Failed to create directory %1/panels").arg(blocker)});
    EXPECT_EQ(other->getBuildCounter(), 0);
    // The lines were laid out before the directory failed, so they stay usable although no file
    // was written.
    EXPECT_FALSE(other->getLines().isEmpty());
    // TearDown() releases only the synoptic held in syn, so this second one is released here.
    Synoptic::release(id);
}

} // namespace
