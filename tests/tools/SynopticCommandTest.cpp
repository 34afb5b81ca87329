// zolt synoptic on the shipped examples, run as a user runs it: the panel
// file, its preview by pixels and as SVG, the widget rows, and the failures.
#include "../atlas/AtlasPageData.h"
#include "PanelColorTable.h"
#include "PanelDocument.h"
#include "PanelRenderer.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace
{
// The build passes this directory in as a macro that expands to a string, and the tests below
// append an example's name to it, such as "/lines" or "/ring".
const QString examples = ZOLT_EXAMPLES_DIR;

// A name the table lacks is reported but does not end the test: ASSERT macros return without a
// value, so a helper that returns one has to use EXPECT.
QColor tableColor(const char *name)
{
    QColor c;
    EXPECT_TRUE(PanelColorTable::builtin().resolve(name, c)) << name;
    return c;
}

// The whole standard output has to be one JSON document. The parser reports text after the closing
// brace as an error, so a stray line printed beside the document fails here too.
QJsonObject jsonOf(const ToolRun &run)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return doc.object();
}

// Loads through PanelDocument, the reader the preview checks rely on, and returns the result by
// value. A failed load is recorded with the reader's own message and the test goes on with what
// was read.
PanelDocument readPanel(const QString &path)
{
    PanelDocument document;
    QString error;
    EXPECT_TRUE(document.load(path, error)) << error.toStdString();
    return document;
}

// Counts raw bytes without parsing the XML, which gives a figure independent of PanelDocument.
// Callers search for the shape tag with its trailing space, so that an element whose name merely
// begins with the same letters is not counted.
int countIn(const QString &path, const QByteArray &what)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().count(what);
}
} // namespace

// The main part of the straight lines that shows the most: a transfer line
// joined to the ring, a child line joined to it, borders, devices.
TEST(SynopticCommandTest, MainPartOfTheLinesWithPreviews)
{
    QTemporaryDir tmp;
    // Neither "out" nor "out/panels" exists yet, so the run has to create both levels.
    const QString out = tmp.filePath("out/panels");
    const QString png = tmp.filePath("rb2.png");
    const QString svg = tmp.filePath("rb2.svg");
    const QStringList args{"synoptic",    examples + "/lines",
                           "--main-part", "RB2",
                           "--out",       out,
                           "--png",       png,
                           "--svg",       svg,
                           "--scale",     "2"};
    const ToolRun run = runZolt(args);
    ASSERT_EQ(run.status, 0) << describe(args, run);
    // The pattern is anchored at both ends, so an extra line of output fails it. A dot does not
    // match a line break, which keeps each path on its own line. Other natures may stand before or
    // between VGP and VVS, but VGP has to come first and VVS last, as in a sorted list.
    const QRegularExpressionMatch m =
        QRegularExpression("^panel: (.*/AutoSyn_1_1_\\d+\\.xml)\nnatures: (\\w+, )*VGP, (\\w+, )*VVS\npng: "
                           "(.*)\nsvg: (.*)\n$")
            .match(run.out);
    ASSERT_TRUE(m.hasMatch()) << describe(args, run);
    const QString panel = m.captured(1);
    EXPECT_EQ(QFileInfo(panel).absolutePath(), QFileInfo(out).absoluteFilePath());
    EXPECT_TRUE(run.err.isEmpty()) << describe(args, run);
    // Only the panel file stays in the output directory.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(panel).fileName()});

    // Every shape of the generated file is read and drawn.
    const PanelDocument document = readPanel(panel);
    // The reader's count is compared with the raw count of the file, so a shape the reader skips
    // shows up as a difference.
    EXPECT_EQ(document.getShapes().size(), countIn(panel, "<shape "));
    const PanelColorTable colors = PanelColorTable::builtin();
    PanelRenderer renderer(document, colors);
    // The pixels of this image are never looked at. It only gives the renderer something to paint
    // on, because the drawn shapes and unknown colours are asked for after paint() has run.
    QImage check(renderer.getPictureSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&check);
    renderer.paint(painter);
    painter.end();
    EXPECT_EQ(renderer.getDrawnShapes(), countIn(panel, "<shape "));
    EXPECT_TRUE(renderer.getUnknownColors().isEmpty()) << renderer.getUnknownColors().join(' ').toStdString();

    // The picture: the pipes in their colour along their lines (boxes and
    // texts may hide a few pixels), sector borders, passive elements.
    const QImage image(png);
    // With --scale 2 a panel position p lands at 2p in the picture, and the pixel checks below
    // count on it. A picture of another size stops the test here, before a pixel outside it is
    // read.
    ASSERT_EQ(image.size(), document.getSize() * 2);
    // QColor::rgb() returns an opaque value, so the pixels below get their alpha bits set before
    // they are compared.
    const QRgb pipe = tableColor("vacSynPipe").rgb();
    int pipes = 0, onPipe = 0, samples = 0;
    int borders = 0;
    for (const PanelShape &s : document.getShapes()) {
        // Only horizontal pipes are sampled, since the loop walks along x at a fixed y.
        if (s.kind == PanelShape::Line && s.foreColor == "vacSynPipe" && s.start.y() == s.end.y()) {
            ++pipes;
            // Takes every third panel position, at the second pixel of its 2 x 2 block. A line
            // from x 10 to 20 gives the positions 10, 13, 16 and 19, read in picture columns 21,
            // 27, 33 and 39.
            for (int x = s.start.x(); x < s.end.x(); x += 3, ++samples)
                onPipe += (image.pixel(2 * x + 1, 2 * s.start.y() + 1) | 0xff000000u) == pipe;
        }
        if (s.kind == PanelShape::Line && s.foreColor == "vacSynSector") {
            ++borders;
            // Read one panel unit below the start of the border, off its very end: a start at y 40
            // is read in picture row 82.
            EXPECT_EQ(image.pixel(2 * s.start.x(), 2 * (s.start.y() + 1)) | 0xff000000u,
                      tableColor("vacSynSector").rgb());
        }
        // The sample lies one panel unit in from the top left corner, past the outline. A
        // rectangle of two units or less has no such inner point, so it is left out.
        if (s.kind == PanelShape::Rectangle && s.filled && s.rect.width() > 2 && s.rect.height() > 2) {
            EXPECT_EQ(image.pixel(2 * s.rect.left() + 2, 2 * s.rect.top() + 2) | 0xff000000u,
                      tableColor("vacSynPassiveFill").rgb())
                << s.name.toStdString();
        }
    }
    EXPECT_GE(pipes, 3); // the ring, the transfer line and the dump line
    EXPECT_GE(borders, 5);
    // Multiplying before dividing keeps the integer limit close to 80 percent: of 101 samples the
    // limit is 80, so 81 have to match. With no samples at all, 0 is not greater than 0 and the
    // check fails as well.
    EXPECT_GT(onPipe, samples * 8 / 10) << onPipe << " of " << samples;

    // The SVG is XML and holds every line drawn in the pipe colour.
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svgFile);
    const QString pipeName = tableColor("vacSynPipe").name();
    // The depth is 1 inside the root element. While pipeDepth is -1 the reader is outside a group
    // stroked in the pipe colour, otherwise it holds that group's depth.
    int depth = 0, pipeDepth = -1, pipeLines = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            // QColor::name() gives the form #rrggbb, which the stroke attribute has to match
            // exactly. Only polylines directly inside the group count: for a group at depth 2
            // these are the ones at depth 3.
            if (xml.name() == QLatin1String("g") && xml.attributes().value("stroke") == pipeName)
                pipeDepth = depth;
            else if (pipeDepth > 0 && depth == pipeDepth + 1 && xml.name() == QLatin1String("polyline"))
                ++pipeLines;
        } else if (t == QXmlStreamReader::EndElement) {
            // Compared before the depth goes down, because an end tag belongs to the same depth as
            // its start tag.
            if (depth == pipeDepth)
                pipeDepth = -1;
            --depth;
        }
    }
    // atEnd() also becomes true at a parse error, so the loop ends quietly on a broken or
    // truncated file. The error has to be asked for afterwards.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    int pipeShapes = 0;
    // Pipe lines of any direction count here, unlike the horizontal ones sampled in the picture,
    // since the SVG holds them all.
    for (const PanelShape &s : document.getShapes())
        pipeShapes += s.kind == PanelShape::Line && s.foreColor == "vacSynPipe";
    EXPECT_EQ(pipeLines, pipeShapes);
}

// The widget rows of a rectangle, as the panel would get them, and the
// device boxes of the preview where the rows place the widgets.
TEST(SynopticCommandTest, ViewRowsAndDeviceBoxes)
{
    QTemporaryDir tmp;
    const QString png = tmp.filePath("xt.png");
    // No --scale is given, and the checks below use the x and y of a row directly as picture
    // coordinates.
    const QStringList args{"synoptic", examples + "/lines", "--main-part", "XT", "--out", tmp.path(),
                           "--view",   "0,0,10000,10000",   "--png",       png,  "--json"};
    const ToolRun run = runZolt(args);
    ASSERT_EQ(run.status, 0) << describe(args, run);
    const QJsonObject doc = jsonOf(run);
    EXPECT_EQ(doc["status"].toInt(), 0);
    EXPECT_EQ(doc["mainPart"].toString(), "XT");
    EXPECT_EQ(doc["natures"].toArray(), QJsonArray({"VGP", "VVS"}));
    EXPECT_TRUE(QFile::exists(doc["panel"].toString()));
    const QJsonArray rows = doc["view"].toArray();
    // Without this an empty view would skip the loop below and its checks.
    ASSERT_FALSE(rows.isEmpty());
    const QImage image(png);
    QStringList valves;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        EXPECT_TRUE(row["visible"].toBool());
        EXPECT_TRUE(row["widget"].toString().startsWith("EqpWidget_"));
        EXPECT_EQ(row["pipeColor"].toString(), "vacSynPipe");
        if (row["panel"].toString() == "objects/VVS_Normal.pnl") {
            // A 15 x 15 valve box centred on its pipe, white inside, dark edge.
            const int x = row["x"].toInt(), y = row["y"].toInt();
            // Offsets 0 to 14 cover the 15 pixels of the box, so 7 is the middle. A row at x 100
            // has its centre in column 107 and its left edge in column 100.
            EXPECT_EQ(image.pixel(x + 7, y + 7) | 0xff000000u, qRgb(255, 255, 255)) << x << "," << y;
            EXPECT_EQ(image.pixel(x, y + 7) | 0xff000000u, qRgb(30, 30, 30));
            valves.append(row["eqp"].toString());
        }
    }
    EXPECT_EQ(valves.size(), 3) << valves.join(' ').toStdString();

    // A rectangle away from every widget: no row.
    const ToolRun empty = runZolt({"synoptic", examples + "/lines", "--main-part", "XT", "--out", tmp.path(),
                                   "--view", "-500,-500,10,10"});
    EXPECT_EQ(empty.status, 0);
    // In text mode the rows come last, after a "view:" line, and an empty result is still printed
    // as a JSON array. Finding no widget is a valid answer, hence the exit status 0 above.
    EXPECT_TRUE(empty.out.endsWith("view:\n[]\n")) << empty.out.toStdString();
}

// The circular machine: only its transfer lines have equipment for a synoptic.
TEST(SynopticCommandTest, RingExampleAndSectorRanges)
{
    QTemporaryDir tmp;
    // The text is looked for in the standard output when the expected status is 0, and in the
    // error output otherwise.
    const struct {
        QStringList area;
        int status;
        const char *text;
    } cases[] = {
        {{"--main-part", "TX6"}, 0, "natures: VGP, VVS\n"},
        {{"--sectors", "S.TL2A", "S.TL2B"}, 0, "natures: VGP, VVS\n"},
        {{"--main-part", "IR1"},
         1,
         "zolt synoptic: Failed to build synoptic for main part <IR1>: no equipment?\n"},
    };
    for (const auto &c : cases) {
        const QString png = tmp.filePath("ring.png");
        // The cases share one picture name. A picture left by an earlier case would make the
        // failing one look as if it had written its own.
        QFile::remove(png);
        const QStringList args = QStringList{"synoptic", examples + "/ring"} + c.area +
                                 QStringList{"--out", tmp.path(), "--png", png};
        const ToolRun run = runZolt(args);
        EXPECT_EQ(run.status, c.status) << describe(args, run);
        EXPECT_TRUE((c.status ? run.err : run.out).contains(c.text)) << describe(args, run);
        EXPECT_EQ(QFile::exists(png), c.status == 0);
    }
    // The range starts in one main part and ends in another, and asks for VVS only. The natures
    // line is still expected to name VGP.
    const ToolRun range = runZolt({"synoptic", examples + "/lines", "--sectors", "S.RB2.1", "S.XT.2", "--out",
                                   tmp.path(), "--types", "VVS"});
    EXPECT_EQ(range.status, 0) << range.err.toStdString();
    // The natures found, whatever was asked for.
    const QString natures = QRegularExpression("natures: ([^\n]*)\n").match(range.out).captured(1);
    // Splitting first compares whole names, so a longer name that merely contains VGP would not
    // pass.
    EXPECT_TRUE(natures.split(", ").contains("VGP")) << range.out.toStdString();
    EXPECT_TRUE(natures.split(", ").contains("VVS")) << range.out.toStdString();
}

TEST(SynopticCommandTest, ColourTables)
{
    QTemporaryDir tmp;
    const QString colors = tmp.filePath("colors.txt");
    QFile file(colors);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The table given replaces the built-in one instead of adding to it: vacSynPipe, which the
    // built-in table knows, is expected to be unknown below.
    file.write("# only the background\nvacSynPanelBg {0,0,0}\n");
    file.close();
    const QString png = tmp.filePath("xt.png");
    const QStringList args{"synoptic", examples + "/lines", "--main-part", "XT", "--out", tmp.path(), "--png",
                           png,        "--colors",          colors};
    const ToolRun run = runZolt(args);
    // Unknown colours are only warned about. The picture is still drawn and the run succeeds.
    EXPECT_EQ(run.status, 0) << describe(args, run);
    // Each unknown name once, however often it is drawn.
    EXPECT_EQ(run.err.count("zolt synoptic: unknown colour vacSynPipe, drawn in {255,0,255}\n"), 1)
        << describe(args, run);
    EXPECT_EQ(run.err.count("unknown colour vacSynSector,"), 1) << describe(args, run);
    const QImage image(png);
    EXPECT_EQ(image.pixel(0, 0) | 0xff000000u, qRgb(0, 0, 0));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("vacSynPipe grey\n");
    file.close();
    const ToolRun bad = runZolt({"synoptic", examples + "/lines", "--main-part", "XT", "--out", tmp.path(),
                                 "--png", png, "--colors", colors});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains(colors + ":1: expected a colour name")) << bad.err.toStdString();
}

// Each failure: one clear line, exit 1, nothing half-written.
TEST(SynopticCommandTest, FailuresGiveOneClearLine)
{
    QTemporaryDir tmp;
    // A plain file stands where the cases below need a directory. Creating something beneath it
    // fails for every user, root included, which permission bits would not ensure.
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString lines = examples + "/lines";
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"synoptic", "/nonexistent/config", "--main-part", "XT", "--out", tmp.path()},
         "zolt synoptic: cannot load /nonexistent/config (passive -1, active -1): /nonexistent/config does "
         "not "
         "exist: a configuration directory holds "},
        {{"synoptic", lines, "--main-part", "XT", "--out", blocker.fileName() + "/panels"},
         QString("zolt synoptic: cannot write to the output directory %1/panels\n").arg(blocker.fileName())},
        {{"synoptic", lines, "--main-part", "XT", "--out", tmp.path(), "--png",
          blocker.fileName() + "/x.png"},
         QString("zolt synoptic: cannot write %1/x.png").arg(blocker.fileName())},
        {{"synoptic", lines, "--main-part", "XT", "--out", tmp.path(), "--colors", tmp.filePath("none.txt")},
         QString("zolt synoptic: cannot read %1").arg(tmp.filePath("none.txt"))},
    };
    for (const auto &c : cases) {
        const ToolRun run = runZolt(c.args);
        EXPECT_EQ(run.status, 1) << describe(c.args, run);
        // Even when only the picture cannot be written, no panel path may be printed.
        EXPECT_TRUE(run.out.isEmpty()) << describe(c.args, run);
        EXPECT_TRUE(run.err.contains(c.message)) << describe(c.args, run);
        // The check above accepts the message among other text. Counting the prefix makes sure
        // that no second line of the tool's own comes with it.
        EXPECT_EQ(run.err.count("zolt synoptic:"), 1) << describe(c.args, run);
    }
}

// Without --out the panel file goes to a folder of its own in the temporary
// folder, which stays; the pictures' folders are made as --out's is.
TEST(SynopticCommandTest, PanelFolderOfItsOwnAndPictureFolders)
{
    QTemporaryDir tmp;
    // Starts from the current environment and changes TMPDIR alone, so whatever else the tool
    // needs to start is kept.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    // Serves as the current directory of the run. It is apart from the temporary folder, so a file
    // dropped in the wrong place can be told from one meant to be there.
    QTemporaryDir work;
    const QString png = tmp.filePath("new/png/xt.png");
    const QString svg = tmp.filePath("new/svg/xt.svg");
    const QStringList args{"synoptic", examples + "/lines", "--main-part", "XT", "--png", png, "--svg", svg};
    const ToolRun run = runZolt(args, env, work.path());
    ASSERT_EQ(run.status, 0) << describe(args, run);
    const QString panel = QRegularExpression("^panel: ([^\n]*)\n").match(run.out).captured(1);
    const QFileInfo panelFile(panel);
    EXPECT_TRUE(panelFile.isFile()) << describe(args, run);
    // The fixed part of the folder name is 14 characters long, and what follows it differs from
    // run to run.
    EXPECT_EQ(panelFile.dir().dirName().left(14), "zolt-synoptic-") << panel.toStdString();
    // The inner call drops the file name and the outer one the folder name, which leaves the
    // temporary folder set through TMPDIR.
    EXPECT_EQ(QFileInfo(panelFile.absolutePath()).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
    EXPECT_EQ(panelFile.dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{panelFile.fileName()});
    EXPECT_TRUE(QDir(work.path()).isEmpty()); // nothing in the current directory
    // Loading the picture proves more than that the file exists: an unreadable one gives a null
    // image.
    EXPECT_FALSE(QImage(png).isNull());
    EXPECT_GT(QFileInfo(svg).size(), 0);

    // A failed run leaves no folder of its own behind.
    const QStringList failing{"synoptic", examples + "/lines", "--main-part", "NOPE"};
    const ToolRun failed = runZolt(failing, env, work.path());
    EXPECT_EQ(failed.status, 1) << describe(failing, failed);
    // The one folder left is that of the successful run above, so this also shows that the second
    // run did not remove it.
    EXPECT_EQ(QDir(tmp.path()).entryList({"zolt-synoptic-*"}, QDir::Dirs).size(), 1);
}

// --html writes the atlas's page of the area built: the panel file the
// functions wrote and every widget the view rows give for the whole panel.
TEST(SynopticCommandTest, PageOfTheAreaBuilt)
{
    QTemporaryDir tmp;
    const QString html = tmp.filePath("new/pages/range.html");
    // The view rectangle is far larger than the panel and takes in negative positions, because its
    // rows are compared with every widget on the page.
    const QStringList args{"synoptic",
                           examples + "/lines",
                           "--sectors",
                           "S.RB2.1",
                           "S.XT.2",
                           "--out",
                           tmp.filePath("panels"),
                           "--html",
                           html,
                           "--view",
                           "-100000,-100000,200000,200000"};
    const ToolRun run = runZolt(args);
    ASSERT_EQ(run.status, 0) << describe(args, run);
    EXPECT_TRUE(run.out.contains(QString("\nhtml: %1\n").arg(html))) << describe(args, run);
    const QString panel = QRegularExpression("^panel: ([^\n]*)\n").match(run.out).captured(1);

    QFile file(html);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << describe(args, run);
    // The match stops at the first closing script tag after the data. The option lets a dot match
    // line breaks, as the JSON may run over several lines.
    const QRegularExpressionMatch m =
        QRegularExpression("<script type=\"application/json\" id=\"atlas-data\">(.*?)</script>",
                           QRegularExpression::DotMatchesEverythingOption)
            .match(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(m.hasMatch());
    const QJsonObject page = QJsonDocument::fromJson(m.captured(1).toUtf8()).object();
    EXPECT_EQ(page.value("title").toString(), "Sectors S.RB2.1 to S.XT.2");
    // A missing key would give an undefined value, which is not null, so the page has to state the
    // null itself.
    EXPECT_TRUE(page.value("index").isNull()); // a page on its own
    EXPECT_EQ(page.value("shapes").toArray().size(), countIn(panel, "<shape "));
    QStringList onPage, rows;
    const QJsonArray devices = page.value("devices").toArray();
    // A widget is an array whose first element is an index into the devices: one that begins with
    // 4 takes its name from the fifth device.
    for (const QJsonValue &w : page.value("widgets").toArray())
        onPage.append(devices.at(w.toArray().at(0).toInt()).toObject().value("name").toString());
    // Skips the six characters of the heading and its line break. What follows has to be the array
    // and nothing else, or it does not parse and the rows stay empty.
    const QString view = run.out.mid(run.out.indexOf("view:\n") + 6);
    for (const QJsonValue &row : QJsonDocument::fromJson(view.toUtf8()).array())
        rows.append(row.toObject().value("eqp").toString());
    // The two lists may be in different orders. Sorting keeps duplicates, so a widget placed twice
    // on one side only is noticed.
    onPage.sort();
    rows.sort();
    EXPECT_FALSE(rows.isEmpty()) << describe(args, run);
    EXPECT_EQ(onPage, rows);
}

// The page of one area replays a history as the atlas's pages do; the
// history goes only with a page.
TEST(SynopticCommandTest, PageWithHistory)
{
    QTemporaryDir tmp;
    const QString csv = examples + "/archive/lines-history.csv";
    const QStringList args{"synoptic", examples + "/lines",      "--main-part", "XTY", "--out", tmp.path(),
                           "--html",   tmp.filePath("xty.html"), "--archive",   csv};
    const ToolRun run = runZolt(args);
    ASSERT_EQ(run.status, 0) << describe(args, run);
    const QJsonObject page = dataOf(readAll(tmp.filePath("xty.html")));
    const QJsonObject history = page.value("history").toObject();
    // The page names the history by its file name alone, without the directory.
    EXPECT_EQ(history.value("source").toString(), "lines-history.csv");
    EXPECT_EQ(history.value("count").toInt(), 20);
    QStringList names;
    // Each history entry also begins with an index into the page's devices, so the names are
    // looked up there.
    for (const QJsonValue &d : history.value("devices").toArray())
        names.append(page.value("devices")
                         .toArray()
                         .at(d.toArray().at(0).toInt())
                         .toObject()
                         .value("name")
                         .toString());
    names.sort();
    // The whole list is compared, so a device too many fails just like a missing one.
    EXPECT_EQ(names, QStringList({"VGP.XTY.3", "VGP.XTYL.12", "VGP.XTYU.9", "VGR.XTYL.12", "VVS.XTY.11.B",
                                  "VVS.XTY.6.R", "VVS.XTYL.3", "VVS.XTYU.5"}));

    // The first call gives a history without a page, the second gives --states with a page but
    // without --archive. Both are usage mistakes, so exit status 2 is expected and not 1.
    for (const QStringList &wrong :
         {QStringList{"synoptic", examples + "/lines", "--main-part", "XTY", "--archive", csv},
          QStringList{"synoptic", examples + "/lines", "--main-part", "XTY", "--html", tmp.filePath("b.html"),
                      "--states", csv}}) {
        const ToolRun bad = runZolt(wrong);
        EXPECT_EQ(bad.status, 2) << describe(wrong, bad);
    }
}
