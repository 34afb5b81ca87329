// zolt synoptic: builds the synoptic panel of a main part or a sector range
// through the ZoltData synoptic functions, as a panel script does, and
// renders a preview of the panel file with the device widgets the panel
// would place. Three steps: load the configuration, build the panel, preview it.
#include "CtrlCall.h"
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include "EqpWidget.h"
#include "SynWidgetPlacement.h"
#include "Synoptic.h"

#include "ArchiveHistory.h"
#include "AtlasHistory.h"
#include "AtlasSite.h"
#include "AtlasStates.h"
#include "PanelColorTable.h"
#include "PanelDocument.h"
#include "PanelRenderer.h"

#include <BitVar.h>
#include <DynVar.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace
{
// Declared ahead because the command object below takes its address, while the definition needs
// the helpers in between and stands at the end.
int synoptic(const QStringList &args);

const ZoltCommand command("synoptic",
                          "build the synoptic panel of a main part or sector range and preview it",
                          "synoptic DIR (--main-part NAME | --sectors FIRST LAST) [--types NATURE,...] "
                          "[--alternative] [--font FAMILY,SIZE,WEIGHT] [--out DIR] [--view X,Y,W,H] "
                          "[--png FILE] [--svg FILE] [--html FILE [--archive FILE.csv [--states FILE]]] "
                          "[--colors FILE] [--scale F] "
                          "[--json]",
                          "zolt synoptic examples/lines --main-part XT --png xt.png", synoptic);

// The defaults and limits named here are repeated by hand: the defaults stand as initialisers in
// Options, the limits as tests in parseArguments(). A change to one needs the other.
const char *const usageText =
    "usage: zolt synoptic DIR (--main-part NAME | --sectors FIRST LAST) [options]\n"
    "  DIR                   configuration directory, loaded first\n"
    "  --main-part NAME      the area: one main part\n"
    "  --sectors FIRST LAST  the area: the sectors from FIRST to LAST\n"
    "  --types NATURE,...    device natures drawn (sector border devices are drawn anyway);\n"
    "                        each must be a nature the area holds. Default: every one\n"
    "  --alternative         prefer the alternative widgets of the devices\n"
    "  --font FAMILY,SIZE,WEIGHT  font of the panel texts (default DejaVu Sans,8,50;\n"
    "                        weight 0 to 99)\n"
    "  --out DIR             directory of the panel file, created if missing (default: a\n"
    "                        new folder zolt-synoptic-XXXXXX in the temporary folder, kept)\n"
    "  --view X,Y,W,H        also print the device widget rows of that panel rectangle\n"
    "  --png FILE            write a PNG preview of the panel, device widgets as boxes\n"
    "  --svg FILE            write an SVG preview\n"
    "  --html FILE           write the page of the atlas for this area: pan, zoom, search\n"
    "                        and device cards in a browser (the three create their folder)\n"
    "  --archive FILE.csv    with --html: a recorded history the page replays (as zolt\n"
    "                        atlas --archive; --states FILE: its state table)\n"
    "  --colors FILE         colour table of the preview instead of the built-in one:\n"
    "                        one NAME {r,g,b} a line\n"
    "  --scale F             preview pixels per panel pixel, 0.1 to 10 (default 1)\n"
    "  --debug MODE          switch a debug area on (data, synoptic, ...)\n"
    "  --debug-dir DIR       write the dump files there instead of below DIR\n"
    "  --json                print one JSON document: panel, natures, rows, pictures, page,\n"
    "                        messages, status\n"
    "Prints the panel file and the natures found. Exit status 1 when the load, the\n"
    "area, the build or a picture fails, or a name or folder holds a character beyond\n"
    "Latin-1 (CTRL strings cannot carry it), 2 for a usage mistake.\n";

// Filled by parseArguments() and read-only afterwards, except for outDir, which prepareOutDir()
// sets when the user gave none.
struct Options {
    QString dir;
    // A null string, not merely an empty one, means that the area was not given this way.
    // setArea(), finish() and the page title all choose between main part and sectors by isNull()
    // on this field.
    QString mainPart;
    QString firstSector, lastSector;
    QStringList types;
    // Kept apart from the list because --types with nothing but commas leaves the list empty
    // although the option was given; buildStep() branches on this flag.
    bool typesGiven = false;
    bool alternative = false;
    QString fontFamily = "DejaVu Sans";
    int fontSize = 8;
    int fontWeight = 50;
    QString outDir; // empty: a folder of its own below the temporary folder
    // Meaningful only with haveView set. X and Y may be zero or negative, so no value of the
    // rectangle itself could stand for "not given".
    QRect view;
    bool haveView = false;
    QString png, svg, html, colors;
    QString archive, states;
    double scale = 1.0;
    // Gathers one entry for each --debug, so the option can be repeated; for the other options
    // that take a value, the last one given wins.
    QStringList debugModes;
    QString debugDir;
    bool json = false;
};

// One row of ZoltSynSetViewArea.
struct WidgetRow {
    // The members stand in the order of the row's columns, because view() fills them by position:
    // widget is column 1, visible 2, x and y 3 and 4, and the four texts 5 to 8.
    QString widget;
    bool visible = false;
    int x = 0, y = 0;
    QString panel;
    QString eqp;
    QString direction;
    QString pipeColor;
};

// Returns the exit status for a usage mistake, so that a caller can report and leave in one
// statement.
int usageError(const QString &message)
{
    QTextStream(stderr) << "zolt synoptic: " << message << "\n" << usageText;
    return 2;
}

// Succeeds only with exactly count integers: "0,0,800,600" passes for 4, while "0,0,800" fails on
// the number of parts and "0,0,,600" on the empty one. Spaces around a number are allowed. On
// failure values may hold the numbers read so far.
bool parseInts(const QString &text, int count, QList<int> &values)
{
    const QStringList parts = text.split(',');
    if (parts.size() != count)
        return false;
    values.clear();
    for (const QString &p : parts) {
        bool ok = false;
        values.append(p.trimmed().toInt(&ok));
        if (!ok)
            return false;
    }
    return true;
}
// Empty on success, else the usage mistake.
QString parseArguments(const QStringList &args, Options &o)
{
    // Options may stand before or after the directory. The index also moves inside the body, past
    // the values an option takes, so each pass starts at the next argument not yet used.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument whatever it looks like, so a value may start with a minus sign,
        // as in --view -50,0,800,600. The reference a was bound before the index moves and still
        // names the option in later messages.
        const auto value = [&](QString &into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == "--alternative") {
            o.alternative = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--sectors") {
            // Both names must be there: with five arguments and --sectors at index 3, i + 2 is 5
            // and the option is refused before either name is read.
            if (i + 2 >= args.size())
                return "--sectors needs two sector names";
            o.firstSector = args[++i];
            o.lastSector = args[++i];
        } else if (a.startsWith("--")) {
            // The value is fetched before the option is recognised, so an unknown option that
            // comes last is reported as lacking a value. Options without a value, and --sectors,
            // therefore have to be handled above this branch.
            if (!value(v))
                return QString("%1 needs a value").arg(a);
            if (a == "--main-part") {
                o.mainPart = v;
            } else if (a == "--types") {
                // Empty parts are dropped, so "A,,B" gives two natures. Trimming lets the user
                // write a space after a comma.
                o.types = v.split(',', Qt::SkipEmptyParts);
                for (QString &t : o.types)
                    t = t.trimmed();
                o.typesGiven = true;
            } else if (a == "--font") {
                // The text is cut from the right, so a family name may itself hold commas. For
                // "DejaVu Sans,8,50" last is 13 and middle 11: the first 11 characters are the
                // family, one character from 12 on is the size, and the rest from 14 on is the
                // weight.
                const int last = v.lastIndexOf(','), middle = v.lastIndexOf(',', last - 1);
                bool sizeOk = false, weightOk = false;
                if (middle > 0) {
                    o.fontFamily = v.left(middle).trimmed();
                    o.fontSize = v.mid(middle + 1, last - middle - 1).trimmed().toInt(&sizeOk);
                    o.fontWeight = v.mid(last + 1).trimmed().toInt(&weightOk);
                }
                // With fewer than two commas, or nothing before the first of them, middle is 0 or
                // less and the fields keep their defaults, which would pass the other tests;
                // middle has to be tested as well.
                if (middle <= 0 || o.fontFamily.isEmpty() || !sizeOk || !weightOk || o.fontSize < 1 ||
                    o.fontSize > 200 || o.fontWeight < 0 || o.fontWeight > 99)
                    return QString("--font %1: expected FAMILY,SIZE,WEIGHT (size 1 to 200, weight 0 to 99)")
                        .arg(v);
            } else if (a == "--out") {
                if (v.isEmpty())
                    return "--out needs a directory";
                o.outDir = v;
            } else if (a == "--view") {
                QList<int> r;
                // parseInts() ensures four entries before r[2] and r[3] are read; the order of the
                // tests matters.
                if (!parseInts(v, 4, r) || r[2] <= 0 || r[3] <= 0)
                    return QString("--view %1: expected X,Y,W,H with W and H above 0").arg(v);
                o.view = QRect(r[0], r[1], r[2], r[3]);
                o.haveView = true;
            } else if (a == "--png" || a == "--svg" || a == "--html" || a == "--colors" || a == "--archive" ||
                       a == "--states") {
                // The options that name a file share this branch, and the chain below picks the
                // field. Its last arm stands for --states without a test, so an option added to
                // the condition above needs an arm of its own or its value would land there.
                if (v.isEmpty())
                    return QString("%1 needs a file name").arg(a);
                (a == "--png"       ? o.png
                 : a == "--svg"     ? o.svg
                 : a == "--html"    ? o.html
                 : a == "--colors"  ? o.colors
                 : a == "--archive" ? o.archive
                                    : o.states) = v;
            } else if (a == "--scale") {
                bool ok = false;
                o.scale = v.toDouble(&ok);
                if (!ok || !std::isfinite(o.scale) || o.scale < 0.1 || o.scale > 10)
                    return QString("--scale %1: expected a number from 0.1 to 10").arg(v);
            } else if (a == "--debug") {
                o.debugModes.append(v);
            } else if (a == "--debug-dir") {
                if (v.isEmpty())
                    return "--debug-dir needs a directory";
                o.debugDir = v;
            } else {
                return QString("unknown option %1").arg(a);
            }
        } else if (o.dir.isEmpty()) {
            // An argument that does not start with two dashes is taken as the directory the first
            // time; a second one is an error.
            o.dir = a;
        } else {
            return QString("unexpected argument '%1'").arg(a);
        }
    }
    if (o.dir.isEmpty())
        return "no configuration directory given";
    // --sectors sets both names together, so testing the first is enough.
    const bool sectors = !o.firstSector.isNull();
    // Holds when neither or both areas were given. With neither, both sides are true; with both,
    // both sides are false; with exactly one they differ and the run goes on.
    if (o.mainPart.isNull() == !sectors)
        return "give the area: either --main-part NAME or --sectors FIRST LAST";
    // Tested after the loop so that the order of the options does not matter. Since --states needs
    // --archive and --archive needs --html, --states without --html is refused too.
    if (!o.archive.isEmpty() && o.html.isEmpty())
        return "--archive goes with --html";
    if (!o.states.isEmpty() && o.archive.isEmpty())
        return "--states goes with --archive";
    return QString();
}

// Positions count from 1, as DynVar counts them. An element that is absent or of another type than
// integer reads as 0 instead of failing the row.
int intAt(const DynVar &row, unsigned int i)
{
    const Variable *v = CtrlCall::held(row.getAt(i));
    return v && v->isA() == INTEGER_VAR ? static_cast<const IntegerVar *>(v)->getValue() : 0;
}

// The synoptic instance of one run, released at the end.
class Instance
{
public:
    // The session is held by reference and is called once more by the destructor, so it must
    // outlive the instance.
    explicit Instance(CtrlSession &session) : session(session) {}
    // Runs on every way out, also after a failed build or preview. When create() got no instance,
    // id is not above 0 and there is nothing to release. The exception list is only there because
    // the function takes one; its content is dropped.
    ~Instance()
    {
        if (id > 0) {
            DynVar exceptionInfo(DYNTEXT_VAR);
            session.callInt("ZoltSynRelease", CtrlCall().val(id).ref(exceptionInfo, "exceptionInfo"));
        }
    }
    // A copy would hold the same id and release the same instance a second time.
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    int getId() const { return id; }

    // Must succeed before the other calls, which all pass the id. outPath is the folder the panel
    // file is written to, and the return value of the function is the id, with 0 or less meaning
    // failure.
    bool create(const QString &outPath, const Options &o, QString &error)
    {
        id = session.callInt(
            "ZoltSynCreate",
            CtrlCall().val(outPath).val(1).val(o.fontFamily).val(o.fontSize).val(o.fontWeight));
        if (id <= 0)
            error = "no synoptic instance could be created";
        return id > 0;
    }

    // The two functions differ only in how many names they take. The arguments and the function
    // name are chosen by the same test on mainPart, and both choices have to stay in step.
    // Messages are handed on whatever the return code, so a success can bring some too.
    bool setArea(const Options &o, QStringList &messages)
    {
        DynVar exceptionInfo(DYNTEXT_VAR);
        CtrlCall call;
        call.val(id);
        if (!o.mainPart.isNull())
            call.val(o.mainPart);
        else
            call.val(o.firstSector).val(o.lastSector);
        call.ref(exceptionInfo, "exceptionInfo");
        const int rc =
            session.callInt(o.mainPart.isNull() ? "ZoltSynSetAreaSectors" : "ZoltSynSetAreaMainPart", call);
        messages += CtrlCall::messagesOf(exceptionInfo);
        return rc == 0;
    }

    // The panel file name, empty on failure; natures receives every nature met.
    QString build(const QStringList &types, bool alternative, QStringList &natures, QStringList &messages)
    {
        DynVar allTypeNames(DYNTEXT_VAR), exceptionInfo(DYNTEXT_VAR);
        TextVar panelFileName;
        const int rc = session.callInt("ZoltSynBuild", CtrlCall()
                                                           .val(id)
                                                           .val(types)
                                                           .val(alternative)
                                                           .ref(allTypeNames, "allTypeNames")
                                                           .ref(panelFileName, "panelFileName")
                                                           .ref(exceptionInfo, "exceptionInfo"));
        messages += CtrlCall::messagesOf(exceptionInfo);
        // Assigned only after the call has read types: buildStep() passes the same list as types
        // and as natures, and clearing it earlier would empty the request.
        natures = CtrlCall::stringsOf(allTypeNames);
        // The function may report a nature more than once; the list is reduced and sorted so that
        // the output does not depend on the order of the devices.
        natures.removeDuplicates();
        std::sort(natures.begin(), natures.end());
        // The name comes without its folder; buildStep() joins it to the folder given to create().
        return rc == 0 ? CtrlCall::fromLatin1(panelFileName.getValue()) : QString();
    }

    // Rows of the items whose visibility the rectangle changes.
    bool view(const QRect &rect, QList<WidgetRow> &rows, QStringList &messages)
    {
        DynVar widgetList(DYNDYNANYTYPE_VAR), exceptionInfo(DYNTEXT_VAR);
        const int rc = session.callInt("ZoltSynSetViewArea", CtrlCall()
                                                                 .val(id)
                                                                 .val(rect.x())
                                                                 .val(rect.y())
                                                                 .val(rect.width())
                                                                 .val(rect.height())
                                                                 .ref(widgetList, "widgetList")
                                                                 .ref(exceptionInfo, "exceptionInfo"));
        messages += CtrlCall::messagesOf(exceptionInfo);
        // DynVar counts from 1, so the last index is the number of items itself.
        for (unsigned int i = 1; i <= widgetList.getNumberOfItems(); ++i) {
            const Variable *item = CtrlCall::held(widgetList.getAt(i));
            if (!item || item->isA() != DYNANYTYPE_VAR)
                continue;
            const DynVar &row = *static_cast<const DynVar *>(item);
            const QStringList texts = CtrlCall::stringsOf(row);
            // The texts are read up to index 7 below, so a shorter row is skipped rather than read
            // past its end.
            if (texts.size() < 8)
                continue;
            // getAt() counts from 1 and texts from 0, so the second column is getAt(2) here, while
            // texts[4] below is the fifth column, the panel. The flag and the position are read
            // from the typed values, not from their texts.
            const Variable *visible = CtrlCall::held(row.getAt(2));
            rows.append(WidgetRow{texts[0],
                                  visible && visible->isA() == BIT_VAR &&
                                      static_cast<const BitVar *>(visible)->getValue(),
                                  intAt(row, 3), intAt(row, 4), texts[4], texts[5], texts[6], texts[7]});
        }
        return rc == 0;
    }

private:
    CtrlSession &session;
    // 0 until create() succeeds, which is how the destructor knows that there is nothing to
    // release.
    int id = 0;
};

// The device widgets of the built panel as the generator placed them, each
// drawn as a box of its widget's size. The tool calls the functions through
// the copy of ZoltData it links, so the instance the functions built is
// there to ask.
QList<PanelDeviceBox> deviceBoxes(int instanceId, QStringList &warnings)
{
    QList<PanelDeviceBox> boxes;
    // Works only while the Instance in synoptic() is alive, since its destructor releases the id.
    Synoptic *synoptic = Synoptic::find(instanceId);
    if (!synoptic) {
        warnings.append(
            QString("the synoptic instance %1 is gone: no device widget is drawn").arg(instanceId));
        return boxes;
    }
    int unsized = 0;
    for (const SynWidgetPlacement &placement : synoptic->widgetPlacements()) {
        // A placement without a widget has no size to draw. These are counted and reported in one
        // warning, so a panel with many of them does not flood the output.
        if (!placement.widget) {
            ++unsized;
            continue;
        }
        PanelDeviceBox box;
        // Only the corner comes from the placement; width and height are those of the widget
        // itself.
        box.rect = QRect(placement.rect.topLeft(),
                         QSize(placement.widget->getWidth(), placement.widget->getHeight()));
        box.name = placement.eqpName;
        box.joint = placement.joint;
        box.hasJoint = true;
        boxes.append(box);
    }
    if (unsized > 0)
        warnings.append(QString("%1 device widgets of unknown size are not drawn").arg(unsized));
    return boxes;
}

// Used for the JSON document as well as for the rows of the text output, so both show the same
// keys.
QJsonObject rowJson(const WidgetRow &r)
{
    return QJsonObject{{"widget", r.widget},
                       {"visible", r.visible},
                       {"x", r.x},
                       {"y", r.y},
                       {"panel", r.panel},
                       {"eqp", r.eqp},
                       {"direction", r.direction},
                       {"pipeColor", r.pipeColor}};
}

// Renders the panel file with the device boxes; false with error on failure.
// Unknown colours and shape types are added to warnings.
bool render(const Options &o, const PanelDocument &document, const QList<PanelDeviceBox> &boxes,
            const PanelColorTable &colors, QStringList &warnings, QString &error)
{
    // Added before anything is drawn, so these warnings are reported even when a picture cannot be
    // written.
    for (const QString &type : document.getSkippedTypes())
        warnings.append(QString("shapes of type %1 are not drawn in the preview").arg(type));
    PanelRenderer renderer(document, colors);
    renderer.setScale(o.scale);
    renderer.setDevices(boxes);
    // Either picture is optional. The first failure ends the function with the reason in error,
    // and the warnings further down are then not added.
    if (!o.png.isEmpty() && !renderer.writePng(o.png, error))
        return false;
    if (!o.svg.isEmpty() && !renderer.writeSvg(o.svg, error))
        return false;
    if (renderer.getNamesLeftOut())
        warnings.append(QString("device names are left out: the panel's shapes fill more than %1 cells of "
                                "%2 x %2 pixels, the most the preview places names among")
                            .arg(QString::number(PanelRenderer::maxNameCells),
                                 QString::number(PanelRenderer::nameCellSize)));
    // The fallback colour is spelled in the {r,g,b} form of the colour table, so the user can see
    // what was drawn in place of the name.
    for (const QString &name : renderer.getUnknownColors()) {
        warnings.append(QString("unknown colour %1, drawn in %2")
                            .arg(name, QString("{%1,%2,%3}")
                                           .arg(QString::number(PanelColorTable::fallback().red()),
                                                QString::number(PanelColorTable::fallback().green()),
                                                QString::number(PanelColorTable::fallback().blue()))));
    }
    return true;
}

// Everything the run found, printed at the end as text or as one document.
struct Report {
    // Empty until buildStep() has moved the file to its final place; a run that fails earlier
    // prints it as null in the JSON document.
    QString panel;
    QStringList natures;
    QList<WidgetRow> viewRows;
    // What the called functions reported, kept apart from warnings, the tool's own remarks: the
    // text output marks the two differently, while the JSON document joins them in one list.
    QStringList messages;
    QStringList warnings;
    // Empty means success. finish() derives the exit status from this field alone, so a step that
    // fails has to set it.
    QString problem;
};

// Every way out after the arguments are accepted ends here, except for a refused debug mode. With
// --json the document goes to standard output even for a failed run; without it a failure prints
// to standard error only.
int finish(const Options &o, const Report &r)
{
    const int status = r.problem.isEmpty() ? 0 : 1;
    QTextStream out(stdout);
    if (o.json) {
        QJsonObject doc{{"dir", o.dir}, {"panel", r.panel.isEmpty() ? QJsonValue() : QJsonValue(r.panel)}};
        if (!o.mainPart.isNull())
            doc["mainPart"] = o.mainPart;
        else
            doc["sectors"] = QJsonArray{o.firstSector, o.lastSector};
        doc["natures"] = QJsonArray::fromStringList(r.natures);
        // The key is there whenever --view was given, so an empty array means that no rows were
        // returned, and a missing key that none were asked for.
        if (o.haveView) {
            QJsonArray rows;
            for (const WidgetRow &row : r.viewRows)
                rows.append(rowJson(row));
            doc["view"] = rows;
        }
        // The file names are listed only on success, since after a failure a picture may not have
        // been written.
        if (status == 0 && !o.png.isEmpty())
            doc["png"] = o.png;
        if (status == 0 && !o.svg.isEmpty())
            doc["svg"] = o.svg;
        if (status == 0 && !o.html.isEmpty())
            doc["html"] = o.html;
        QStringList messages = r.messages + r.warnings;
        if (!r.problem.isEmpty())
            messages.append(r.problem);
        doc["messages"] = QJsonArray::fromStringList(messages);
        doc["status"] = status;
        out << QJsonDocument(doc).toJson(QJsonDocument::Indented);
        return status;
    }
    QTextStream err(stderr);
    for (const QString &m : r.messages)
        err << "message: " << m << "\n";
    for (const QString &w : r.warnings)
        err << "zolt synoptic: " << w << "\n";
    // Messages and warnings are already out at this point, so a failed run still shows what led up
    // to the problem.
    if (status != 0) {
        err << "zolt synoptic: " << r.problem << "\n";
        return status;
    }
    out << "panel: " << r.panel << "\n";
    out << "natures: " << r.natures.join(", ") << "\n";
    if (!o.png.isEmpty())
        out << "png: " << o.png << "\n";
    if (!o.svg.isEmpty())
        out << "svg: " << o.svg << "\n";
    if (!o.html.isEmpty())
        out << "html: " << o.html << "\n";
    if (o.haveView) {
        // One row a line, the whole a JSON array.
        out << "view:\n[";
        for (int i = 0; i < r.viewRows.size(); ++i) {
            // The separator goes before a row, so no comma follows the last one.
            out << (i ? ",\n " : "\n ")
                << QJsonDocument(rowJson(r.viewRows[i])).toJson(QJsonDocument::Compact);
        }
        // Closes the bracket printed above: no rows give "[]" on one line, while two rows stand on
        // lines of their own with the closing bracket on a line below them.
        out << (r.viewRows.isEmpty() ? "]\n" : "\n]\n");
    }
    return 0;
}

// The functions' message about a name that does not exist, with a hint at
// the question that lists the names.
QString withHint(const QString &message, const QString &dir)
{
    // Recognises the case by the opening words of the message, so a change of that wording in the
    // functions silently loses the hint. buildStep() passes all messages joined by "; ", of which
    // only the first is tested.
    if (message.startsWith("Unknown main part <"))
        return QString("%1; `zolt query %2 main-parts` lists the main parts").arg(message, dir);
    if (message.startsWith("Unknown first sector <") || message.startsWith("Unknown last sector <"))
        return QString("%1; `zolt query %2 sectors MAINPART...` lists the sectors of main parts")
            .arg(message, dir);
    return message;
}

// The directory given (created if missing), else a new folder of its own
// below the system's temporary folder, which stays after the run.
bool prepareOutDir(Options &o, QString &problem)
{
    // mkpath() also succeeds for a folder that already exists, which says nothing about its
    // permissions, hence the second test.
    if (!o.outDir.isEmpty()) {
        if (QDir().mkpath(o.outDir) && QFileInfo(o.outDir).isWritable())
            return true;
        problem = QString("cannot write to the output directory %1").arg(o.outDir);
        return false;
    }
    QTemporaryDir own(QDir::temp().filePath("zolt-synoptic-XXXXXX"));
    if (!own.isValid()) {
        problem = QString("cannot make a folder in %1: %2").arg(QDir::tempPath(), own.errorString());
        return false;
    }
    // Without this the folder would be deleted when own goes out of scope at the end of this
    // function, before anything is written to it.
    own.setAutoRemove(false);
    // From here on outDir no longer tells whether the user chose the folder; synoptic() notes that
    // before it calls this function.
    o.outDir = own.path();
    return true;
}

// Step 1: the configuration, loaded through the ZoltData functions.
bool loadStep(CtrlSession &session, const Options &o, Report &r)
{
    CtrlSession::ConfigLoad load;
    // A false return means that the load could not be carried out, and the session has put the
    // reason in problem. A load that ran but failed is dealt with below, with its two result
    // codes.
    if (!session.loadConfiguration(o.dir, o.debugDir, load, r.problem))
        return false;
    // Taken over before the result is tested, so that a failed load shows its messages too.
    r.messages = load.passiveMessages + load.activeMessages;
    if (load.succeeded())
        return true;
    r.problem = QString("cannot load %1 (passive %2, active %3)")
                    .arg(o.dir, QString::number(load.passive), QString::number(load.active));
    const QString missing = CtrlSession::missingFilesLine(o.dir, load);
    if (!missing.isEmpty())
        r.problem = QString("%1: %2").arg(r.problem, missing);
    return false;
}

// Step 2: an instance with its area builds the panel file, which moves into
// the output directory to stay.
bool buildStep(Instance &instance, const Options &o, Report &r)
{
    // The instance deletes its panel file on its next build and when it is
    // released: it writes into a private folder from which the file is moved.
    QTemporaryDir stage(QDir(o.outDir).filePath(".zolt-synoptic-XXXXXX"));
    // The folder is deleted with everything in it when this function returns, while the instance
    // lives on for the preview; the panel file has to be moved out before then. It lies below the
    // output directory, which normally keeps the move on one file system.
    if (!stage.isValid()) {
        r.problem = QString("cannot write to the output directory %1: %2").arg(o.outDir, stage.errorString());
        return false;
    }
    if (!instance.create(stage.path(), o, r.problem))
        return false;
    // Collects the messages of all calls below. If one fails they become the problem text, else
    // they are added to the report as plain messages.
    QStringList failures;
    if (!instance.setArea(o, failures)) {
        r.problem =
            failures.isEmpty() ? QString("the area could not be set") : withHint(failures.join("; "), o.dir);
        return false;
    }
    // A first build tells the natures the area holds: each of --types must
    // be one, and without --types all are drawn.
    QString fileName = instance.build(o.types, o.alternative, r.natures, failures);
    // With --types the first build is already the one wanted, and only the names are checked
    // against the natures it reported. A single unknown name fails the run, although a panel has
    // been built.
    if (!fileName.isEmpty() && o.typesGiven) {
        QStringList absent;
        for (const QString &type : o.types) {
            if (!r.natures.contains(type))
                absent.append(type);
        }
        if (!absent.isEmpty()) {
            r.problem =
                QString("the area holds no device of nature %1; it holds %2")
                    .arg(absent.join(", "), r.natures.isEmpty() ? QString("none") : r.natures.join(", "));
            return false;
        }
    } else if (!fileName.isEmpty() && !r.natures.isEmpty()) {
        // Without --types the first build was given an empty list and served to learn the natures;
        // this one asks for all of them and replaces the file name. An area without natures keeps
        // the first result.
        fileName = instance.build(r.natures, o.alternative, r.natures, failures);
    }
    if (fileName.isEmpty()) {
        r.problem = failures.isEmpty() ? QString("the synoptic could not be built") : failures.join("; ");
        return false;
    }
    r.messages += failures;
    const QString panelPath = QDir(o.outDir).filePath(fileName);
    // QFile::rename() does not overwrite, so a panel left by an earlier run in the same directory
    // has to go first. The result is ignored because usually there is no such file.
    QFile::remove(panelPath);
    if (!QFile::rename(QDir(stage.path()).filePath(fileName), panelPath)) {
        r.problem = QString("cannot write %1").arg(panelPath);
        return false;
    }
    r.panel = panelPath;
    return true;
}

// Step 3: the rows of --view, the page of the area, and the pictures of the
// panel file with the device widgets the panel would place.
bool previewStep(Instance &instance, const Options &o, const PanelColorTable &colors,
                 const AtlasHistory *history, Report &r)
{
    // A failure here stops the step before any picture is written; the functions' own messages are
    // in the report by then.
    if (o.haveView && !instance.view(o.view, r.viewRows, r.messages)) {
        r.problem = "the view area could not be set";
        return false;
    }
    // All three folders are made before the first file is written, so a bad path for one picture
    // shows up before work on another begins.
    for (const QString &picture : {o.png, o.svg, o.html}) {
        if (!picture.isEmpty() && !QDir().mkpath(QFileInfo(picture).absolutePath())) {
            r.problem = QString("cannot write %1: its folder cannot be made").arg(picture);
            return false;
        }
    }
    if (!o.html.isEmpty()) {
        // The page draws the panel file the functions' build wrote, with the
        // widgets of that same instance, held by the library the tool links.
        Synoptic *synoptic = Synoptic::find(instance.getId());
        const QString title = o.mainPart.isNull()
                                  ? QString("Sectors %1 to %2").arg(o.firstSector, o.lastSector)
                                  : QString("Main part %1").arg(o.mainPart);
        QStringList unknown;
        // The null test must come first, because the call dereferences the instance. When it is
        // null, problem stays empty, and the branch below uses that to supply a text of its own.
        if (!synoptic || !AtlasSite::writePage(*synoptic, r.panel, o.html, title, AtlasSite::stamp(o.dir),
                                               colors, r.problem, unknown, history)) {
            if (r.problem.isEmpty())
                r.problem = QString("cannot write %1: the synoptic instance is gone").arg(o.html);
            return false;
        }
        for (const QString &name : qAsConst(unknown))
            r.warnings.append(
                QString("unknown colour %1 on the page, drawn in the fallback colour").arg(name));
    }
    // The page has been written from the instance and the panel file directly; loading the
    // document again is needed only for a PNG or SVG.
    if (o.png.isEmpty() && o.svg.isEmpty())
        return true;
    PanelDocument document;
    if (!document.load(r.panel, r.problem))
        return false;
    return render(o, document, deviceBoxes(instance.getId(), r.warnings), colors, r.warnings, r.problem);
}

// Checks come first, then the session and the output folder, then the history, and last the three
// steps. Each stage that fails leaves through finish() with the reason in the report, so later
// stages can rely on the earlier ones.
int synoptic(const QStringList &args)
{
    // Looks at every argument before parsing, so help is printed even when the rest of the line is
    // wrong.
    if (args.contains("--help") || args.contains("-h")) {
        QTextStream(stdout) << usageText;
        return 0;
    }
    Options o;
    const QString mistake = parseArguments(args, o);
    if (!mistake.isEmpty())
        return usageError(mistake);

    Report report;
    // Files given by the user are checked before the load, which may be long.
    PanelColorTable colors = PanelColorTable::builtin();
    if (!o.colors.isEmpty() && !colors.load(o.colors, report.problem))
        return finish(o, report);
    AtlasStates states;
    // Comes after the colour table, which it is given, so colours from --colors are already in
    // place.
    if (!o.archive.isEmpty() && !states.loadOrBuiltin(o.states, colors, report.problem))
        return finish(o, report);
    // The names that are passed on to the functions as CTRL strings. Without --out the temporary
    // folder is tested instead, since the run's own folder will be made below it.
    QList<QPair<QString, QString>> handed{
        {"the configuration directory", o.dir},
        {"the main part", o.mainPart},
        {"the first sector", o.firstSector},
        {"the last sector", o.lastSector},
        {"the output directory", o.outDir.isEmpty() ? QDir::tempPath() : o.outDir},
        {"the font family", o.fontFamily}};
    for (const QString &type : o.types)
        handed.append({"the nature", type});
    report.problem = CtrlSession::beyondLatin1(handed);
    if (!report.problem.isEmpty())
        return finish(o, report);

    CtrlSession session;
    session.getThread().setLocation("zolt synoptic");
    // Errors raised during the run are held in the session until takeErrors() below collects them
    // for the report.
    session.keepErrors();
    QString why;
    if (!session.loadExtension("ZoltData", why)) {
        report.problem = why;
        return finish(o, report);
    }
    // Needs the library loaded above. A refused mode is a usage mistake with status 2, and it is
    // found before an output folder is made, so nothing has to be cleaned up.
    if (!session.setDebugModes(o.debugModes, why))
        return usageError(why);
    // Has to be read before prepareOutDir(), which fills in outDir and so removes the difference.
    const bool ownOutDir = o.outDir.isEmpty();
    if (!prepareOutDir(o, report.problem))
        return finish(o, report);

    // The history is read and fed whole before anything is built.
    AtlasHistory history;
    if (!o.archive.isEmpty() &&
        !loadArchiveHistory(session, o.archive, states, history, report.warnings, report.problem)) {
        // rmdir() removes a folder only if it is empty, and the user's own directory is never
        // touched.
        if (ownOutDir)
            QDir().rmdir(o.outDir);
        return finish(o, report);
    }
    bool done;
    {
        // The inner block ends the instance early: its release can raise errors too, and these
        // must be in the session before takeErrors() runs.
        Instance instance(session);
        // The && chain stops at the first step that fails, which matters because buildStep() needs
        // the loaded configuration and previewStep() the finished panel. A null history tells the
        // page that there is nothing to replay.
        done = loadStep(session, o, report) && buildStep(instance, o, report) &&
               previewStep(instance, o, colors, o.archive.isEmpty() ? nullptr : &history, report);
    }
    // Errors from the session are listed as warnings and do not change the exit status; only a
    // problem set by a step does.
    report.warnings += CtrlSession::describe(session.takeErrors());
    // A failed run leaves no empty folder of its own behind.
    if (!done && ownOutDir)
        QDir().rmdir(o.outDir);
    // Called after the clean-up and after the last warnings are in, so the report is complete when
    // it is printed.
    return finish(o, report);
}
} // namespace
