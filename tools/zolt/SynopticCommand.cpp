// zolt synoptic: builds the synoptic panel of a main part or a sector range
// through the ZoltData synoptic functions, as a panel script does, and
// renders a preview of the panel file with the device widgets the panel
// would place.
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include "DataPool.h"
#include "Eqp.h"
#include "EqpWidget.h"
#include "EqpWidgetSet.h"
#include "Sector.h"

#include "PanelColorTable.h"
#include "PanelDocument.h"
#include "PanelRenderer.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <CtrlExpr.h>
#include <DynVar.h>
#include <ExprList.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
int synoptic(const QStringList &args);

const ZoltCommand command("synoptic",
                          "build the synoptic panel of a main part or sector range and preview it",
                          "synoptic DIR (--main-part NAME | --sectors FIRST LAST) [--types NATURE,...] "
                          "[--alternative] [--font FAMILY,SIZE,WEIGHT] [--out DIR] [--view X,Y,W,H] "
                          "[--png FILE] [--svg FILE] [--colors FILE] [--scale F] [--json]",
                          "zolt synoptic examples/lines --main-part XT --png xt.png", synoptic);

const char *const usageText =
    "usage: zolt synoptic DIR (--main-part NAME | --sectors FIRST LAST) [options]\n"
    "  DIR                   configuration directory, loaded first\n"
    "  --main-part NAME      the area: one main part\n"
    "  --sectors FIRST LAST  the area: the sectors from FIRST to LAST\n"
    "  --types NATURE,...    device natures drawn (sector border devices are drawn anyway);\n"
    "                        default: every nature the area holds\n"
    "  --alternative         prefer the alternative widgets of the devices\n"
    "  --font FAMILY,SIZE,WEIGHT  font of the panel texts (default DejaVu Sans,8,50;\n"
    "                        weight 0 to 99)\n"
    "  --out DIR             directory of the panel file (default: the current one;\n"
    "                        created if missing)\n"
    "  --view X,Y,W,H        also print the device widget rows of that panel rectangle\n"
    "  --png FILE            write a PNG preview of the panel, device widgets as boxes\n"
    "  --svg FILE            write an SVG preview\n"
    "  --colors FILE         colour table of the preview instead of the built-in one:\n"
    "                        one NAME {r,g,b} a line\n"
    "  --scale F             preview pixels per panel pixel, 0.1 to 10 (default 1)\n"
    "  --debug MODE          switch a debug area on (data, synoptic, ...)\n"
    "  --debug-dir DIR       write the dump files there instead of below DIR\n"
    "  --json                print one JSON document: panel, natures, rows, pictures,\n"
    "                        messages, status\n"
    "Prints the panel file and the natures found. Exit status 1 when the load, the\n"
    "area, the build or a picture fails, 2 for a usage mistake.\n";

struct Options {
    QString dir;
    QString mainPart;
    QString firstSector, lastSector;
    QStringList types;
    bool typesGiven = false;
    bool alternative = false;
    QString fontFamily = "DejaVu Sans";
    int fontSize = 8;
    int fontWeight = 50;
    QString outDir = ".";
    QRect view;
    bool haveView = false;
    QString png, svg, colors;
    double scale = 1.0;
    QStringList debugModes;
    QString debugDir;
    bool json = false;
};

// One row of ZoltSynSetViewArea.
struct WidgetRow {
    QString widget;
    bool visible = false;
    int x = 0, y = 0;
    QString panel;
    QString eqp;
    QString direction;
    QString pipeColor;
};

int usageError(const QString &message)
{
    QTextStream(stderr) << "zolt synoptic: " << message << "\n" << usageText;
    return 2;
}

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
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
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
            if (i + 2 >= args.size())
                return "--sectors needs two sector names";
            o.firstSector = args[++i];
            o.lastSector = args[++i];
        } else if (a.startsWith("--")) {
            if (!value(v))
                return QString("%1 needs a value").arg(a);
            if (a == "--main-part") {
                o.mainPart = v;
            } else if (a == "--types") {
                o.types = v.split(',', Qt::SkipEmptyParts);
                for (QString &t : o.types)
                    t = t.trimmed();
                o.typesGiven = true;
            } else if (a == "--font") {
                const int last = v.lastIndexOf(','), middle = v.lastIndexOf(',', last - 1);
                bool sizeOk = false, weightOk = false;
                if (middle > 0) {
                    o.fontFamily = v.left(middle).trimmed();
                    o.fontSize = v.mid(middle + 1, last - middle - 1).trimmed().toInt(&sizeOk);
                    o.fontWeight = v.mid(last + 1).trimmed().toInt(&weightOk);
                }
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
                if (!parseInts(v, 4, r) || r[2] <= 0 || r[3] <= 0)
                    return QString("--view %1: expected X,Y,W,H with W and H above 0").arg(v);
                o.view = QRect(r[0], r[1], r[2], r[3]);
                o.haveView = true;
            } else if (a == "--png" || a == "--svg" || a == "--colors") {
                if (v.isEmpty())
                    return QString("%1 needs a file name").arg(a);
                (a == "--png" ? o.png : a == "--svg" ? o.svg : o.colors) = v;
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
            o.dir = a;
        } else {
            return QString("unexpected argument '%1'").arg(a);
        }
    }
    if (o.dir.isEmpty())
        return "no configuration directory given";
    const bool sectors = !o.firstSector.isNull();
    if (o.mainPart.isNull() == !sectors)
        return "give the area: either --main-part NAME or --sectors FIRST LAST";
    return QString();
}

// The messages of exceptionInfo triples ("ERROR", "Function(): message", ""),
// without the function prefix.
QStringList messagesOf(const DynVar &exceptionInfo)
{
    static const QRegularExpression prefix("^\\w+\\(\\): ");
    QStringList messages;
    for (unsigned int i = 2; i <= exceptionInfo.getNumberOfItems(); i += 3)
        messages.append(QString::fromLatin1(exceptionInfo.getAt(i)->formatValue().c_str()).remove(prefix));
    return messages;
}

QStringList textsOf(const DynVar &dyn)
{
    QStringList list;
    for (unsigned int i = 1; i <= dyn.getNumberOfItems(); ++i)
        list.append(QString::fromLatin1(dyn.getAt(i)->formatValue().c_str()));
    return list;
}

DynVar *dynOf(const QStringList &texts)
{
    DynVar *dyn = new DynVar(DYNTEXT_VAR);
    for (const QString &t : texts)
        dyn->append(TextVar(CtrlSession::latin1(t)));
    return dyn;
}

const Variable *held(const Variable *v)
{
    return v && v->isA() == ANYTYPE_VAR ? static_cast<const AnyTypeVar *>(v)->getVar() : v;
}

QString textAt(const DynVar &row, unsigned int i)
{
    const Variable *v = held(row.getAt(i));
    return v ? QString::fromLatin1(v->formatValue().c_str()) : QString();
}

int intAt(const DynVar &row, unsigned int i)
{
    const Variable *v = held(row.getAt(i));
    return v && v->isA() == INTEGER_VAR ? static_cast<const IntegerVar *>(v)->getValue() : 0;
}

// The synoptic instance of one run, released at the end.
class Instance
{
public:
    explicit Instance(CtrlSession &session) : session(session) {}
    ~Instance()
    {
        if (id > 0) {
            DynVar exceptionInfo(DYNTEXT_VAR);
            ExprList call;
            call.append(CtrlExpr::constant(new IntegerVar(id), "id"));
            call.append(CtrlExpr::reference(&exceptionInfo, "exceptionInfo"));
            session.callInt("ZoltSynRelease", &call);
        }
    }
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    bool create(const QString &outPath, const Options &o, QString &error)
    {
        ExprList call;
        call.append(CtrlExpr::constant(new TextVar(CtrlSession::latin1(outPath)), "outPanelPath"));
        call.append(CtrlExpr::constant(new IntegerVar(1), "panelUiNumber"));
        call.append(CtrlExpr::constant(new TextVar(CtrlSession::latin1(o.fontFamily)), "fontFamilyName"));
        call.append(CtrlExpr::constant(new IntegerVar(o.fontSize), "fontSize"));
        call.append(CtrlExpr::constant(new IntegerVar(o.fontWeight), "fontWeight"));
        id = session.callInt("ZoltSynCreate", &call);
        if (id <= 0)
            error = "no synoptic instance could be created";
        return id > 0;
    }

    bool setArea(const Options &o, QStringList &messages)
    {
        DynVar exceptionInfo(DYNTEXT_VAR);
        ExprList call;
        call.append(CtrlExpr::constant(new IntegerVar(id), "id"));
        if (!o.mainPart.isNull()) {
            call.append(CtrlExpr::constant(new TextVar(CtrlSession::latin1(o.mainPart)), "mainPartName"));
        } else {
            call.append(
                CtrlExpr::constant(new TextVar(CtrlSession::latin1(o.firstSector)), "firstSectorName"));
            call.append(CtrlExpr::constant(new TextVar(CtrlSession::latin1(o.lastSector)), "lastSectorName"));
        }
        call.append(CtrlExpr::reference(&exceptionInfo, "exceptionInfo"));
        const int rc =
            session.callInt(o.mainPart.isNull() ? "ZoltSynSetAreaSectors" : "ZoltSynSetAreaMainPart", &call);
        messages += messagesOf(exceptionInfo);
        return rc == 0;
    }

    // The panel file name, empty on failure; natures receives every nature met.
    QString build(const QStringList &types, bool alternative, QStringList &natures, QStringList &messages)
    {
        DynVar allTypeNames(DYNTEXT_VAR), exceptionInfo(DYNTEXT_VAR);
        TextVar panelFileName;
        ExprList call;
        call.append(CtrlExpr::constant(new IntegerVar(id), "id"));
        call.append(CtrlExpr::constant(dynOf(types), "typeNames"));
        call.append(CtrlExpr::constant(new BitVar(alternative), "alternativeWidget"));
        call.append(CtrlExpr::reference(&allTypeNames, "allTypeNames"));
        call.append(CtrlExpr::reference(&panelFileName, "panelFileName"));
        call.append(CtrlExpr::reference(&exceptionInfo, "exceptionInfo"));
        const int rc = session.callInt("ZoltSynBuild", &call);
        messages += messagesOf(exceptionInfo);
        natures = textsOf(allTypeNames);
        natures.removeDuplicates();
        std::sort(natures.begin(), natures.end());
        return rc == 0 ? QString::fromLatin1(panelFileName.getValue().c_str()) : QString();
    }

    // Rows of the items whose visibility the rectangle changes.
    bool view(const QRect &rect, QList<WidgetRow> &rows, QStringList &messages)
    {
        DynVar widgetList(DYNDYNANYTYPE_VAR), exceptionInfo(DYNTEXT_VAR);
        ExprList call;
        call.append(CtrlExpr::constant(new IntegerVar(id), "id"));
        call.append(CtrlExpr::constant(new IntegerVar(rect.x()), "x"));
        call.append(CtrlExpr::constant(new IntegerVar(rect.y()), "y"));
        call.append(CtrlExpr::constant(new IntegerVar(rect.width()), "width"));
        call.append(CtrlExpr::constant(new IntegerVar(rect.height()), "height"));
        call.append(CtrlExpr::reference(&widgetList, "widgetList"));
        call.append(CtrlExpr::reference(&exceptionInfo, "exceptionInfo"));
        const int rc = session.callInt("ZoltSynSetViewArea", &call);
        messages += messagesOf(exceptionInfo);
        for (unsigned int i = 1; i <= widgetList.getNumberOfItems(); ++i) {
            const Variable *item = held(widgetList.getAt(i));
            if (!item || item->isA() != DYNANYTYPE_VAR)
                continue;
            const DynVar &row = *static_cast<const DynVar *>(item);
            const Variable *visible = held(row.getAt(2));
            rows.append(WidgetRow{textAt(row, 1),
                                  visible && visible->isA() == BIT_VAR &&
                                      static_cast<const BitVar *>(visible)->getValue(),
                                  intAt(row, 3), intAt(row, 4), textAt(row, 5), textAt(row, 6),
                                  textAt(row, 7), textAt(row, 8)});
        }
        return rc == 0;
    }

private:
    CtrlSession &session;
    int id = 0;
};

// Widget sizes are not in the rows: the rows name the device and the
// widget's reference panel, and the model's widget sets (read through the
// library's classes, the same copy the functions use) give the widget of
// that panel. The generator picks widgets only through the sets' best-widget
// lookups, so trying those finds the one it drew.
class WidgetBoxes
{
public:
    bool box(const WidgetRow &row, PanelDeviceBox &box)
    {
        const EqpWidget *w = widget(row);
        if (!w)
            return false;
        box.rect = QRect(row.x + w->getInWidgetOffsetX(), row.y + w->getInWidgetOffsetY(), w->getWidth(),
                         w->getHeight());
        box.name = row.eqp;
        box.joint = box.rect.topLeft() + QPoint(w->getConnLineX(), w->getConnLineY());
        box.hasJoint = true;
        return true;
    }

private:
    const Eqp *device(const QString &name)
    {
        if (const Eqp *eqp = DataPool::getInstance().findEqpByName(name))
            return eqp;
        // Sector devices are not in the name dictionary.
        if (!sectorDevicesRead) {
            for (const Sector *sector : Sector::getDict()) {
                if (sector->getEqp())
                    sectorDevices.insert(sector->getEqp()->getName(), sector->getEqp());
            }
            sectorDevicesRead = true;
        }
        return sectorDevices.value(name);
    }

    const EqpWidget *widget(const WidgetRow &row)
    {
        const Eqp *eqp = device(row.eqp);
        if (!eqp)
            return nullptr;
        const QString &set = eqp->getWidgetSetName();
        for (bool alternative : {false, true}) {
            for (EqpWidget::VerticalPosition position :
                 {EqpWidget::OnLine, EqpWidget::AboveLine, EqpWidget::BelowLine}) {
                const EqpWidget *w = EqpWidgetSet::getWidget(set, position, alternative);
                if (w && w->getFileName() == row.panel)
                    return w;
            }
            for (bool reverse : {false, true}) {
                const EqpWidget *w = EqpWidgetSet::getWidget(set, reverse, alternative);
                if (w && w->getFileName() == row.panel)
                    return w;
            }
        }
        return nullptr;
    }

    QHash<QString, const Eqp *> sectorDevices;
    bool sectorDevicesRead = false;
};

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
bool preview(const Options &o, const PanelDocument &document, const QList<PanelDeviceBox> &boxes,
             const PanelColorTable &colors, QStringList &warnings, QString &error)
{
    for (const QString &type : document.getSkippedTypes())
        warnings.append(QString("shapes of type %1 are not drawn in the preview").arg(type));
    PanelRenderer renderer(document, colors);
    renderer.setScale(o.scale);
    renderer.setDevices(boxes);
    if (!o.png.isEmpty() && !renderer.writePng(o.png, error))
        return false;
    if (!o.svg.isEmpty() && !renderer.writeSvg(o.svg, error))
        return false;
    if (renderer.getNamesLeftOut())
        warnings.append(QString("device names are left out: the panel's shapes fill more than %1 cells of "
                                "%2 x %2 pixels, the most the preview places names among")
                            .arg(QString::number(PanelRenderer::maxNameCells),
                                 QString::number(PanelRenderer::nameCellSize)));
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
    QString panel;
    QStringList natures;
    QList<WidgetRow> viewRows;
    QStringList messages;
    QStringList warnings;
    QString problem;
};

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
        if (o.haveView) {
            QJsonArray rows;
            for (const WidgetRow &row : r.viewRows)
                rows.append(rowJson(row));
            doc["view"] = rows;
        }
        if (status == 0 && !o.png.isEmpty())
            doc["png"] = o.png;
        if (status == 0 && !o.svg.isEmpty())
            doc["svg"] = o.svg;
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
    if (o.haveView) {
        // One row a line, the whole a JSON array.
        out << "view:\n[";
        for (int i = 0; i < r.viewRows.size(); ++i) {
            out << (i ? ",\n " : "\n ")
                << QJsonDocument(rowJson(r.viewRows[i])).toJson(QJsonDocument::Compact);
        }
        out << (r.viewRows.isEmpty() ? "]\n" : "\n]\n");
    }
    return 0;
}

int synoptic(const QStringList &args)
{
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
    if (!QDir().mkpath(o.outDir) || !QFileInfo(o.outDir).isWritable()) {
        report.problem = QString("cannot write to the output directory %1").arg(o.outDir);
        return finish(o, report);
    }
    // The instance deletes its panel file on its next build and when it is
    // released; it writes into a private directory from which the file is
    // moved to the output directory to stay.
    QTemporaryDir stage(QDir(o.outDir).filePath(".zolt-synoptic-XXXXXX"));
    if (!stage.isValid()) {
        report.problem =
            QString("cannot write to the output directory %1: %2").arg(o.outDir, stage.errorString());
        return finish(o, report);
    }

    CtrlSession session;
    session.getThread().setLocation("zolt synoptic");
    if (o.json)
        session.keepErrors();
    QString why;
    if (!session.loadExtension("ZoltData", why)) {
        report.problem = why;
        return finish(o, report);
    }
    if (!session.setDebugModes(o.debugModes, why))
        return usageError(why);
    CtrlSession::ConfigLoad load;
    if (!session.loadConfiguration(o.dir, o.debugDir, load, why)) {
        report.problem = why;
        return finish(o, report);
    }
    report.messages = load.passiveMessages + load.activeMessages;
    if (!load.succeeded()) {
        report.problem = QString("cannot load %1 (passive %2, active %3)")
                             .arg(o.dir, QString::number(load.passive), QString::number(load.active));
        return finish(o, report);
    }

    Instance instance(session);
    QString fileName;
    if (!instance.create(stage.path(), o, report.problem))
        return finish(o, report);
    QStringList failures;
    if (!instance.setArea(o, failures)) {
        report.problem = failures.isEmpty() ? QString("the area could not be set") : failures.join("; ");
        return finish(o, report);
    }
    // Without --types every nature of the area is drawn: a first build tells which.
    QStringList types = o.types;
    fileName = instance.build(types, o.alternative, report.natures, failures);
    if (!fileName.isEmpty() && !o.typesGiven && !report.natures.isEmpty()) {
        types = report.natures;
        fileName = instance.build(types, o.alternative, report.natures, failures);
    }
    if (fileName.isEmpty()) {
        report.problem =
            failures.isEmpty() ? QString("the synoptic could not be built") : failures.join("; ");
        return finish(o, report);
    }
    report.messages += failures;
    report.messages += session.takeErrors();

    const QString panelPath = QDir(o.outDir).filePath(fileName);
    QFile::remove(panelPath);
    if (!QFile::rename(QDir(stage.path()).filePath(fileName), panelPath)) {
        report.problem = QString("cannot write %1").arg(panelPath);
        return finish(o, report);
    }
    report.panel = panelPath;

    if (o.haveView && !instance.view(o.view, report.viewRows, report.messages)) {
        report.problem = "the view area could not be set";
        return finish(o, report);
    }
    if (!o.png.isEmpty() || !o.svg.isEmpty()) {
        // The whole panel: rows of every item not yet shown by --view.
        QList<WidgetRow> rows = report.viewRows;
        PanelDocument document;
        if (!document.load(panelPath, report.problem))
            return finish(o, report);
        instance.view(QRect(QPoint(0, 0), document.getSize()), rows, report.messages);
        WidgetBoxes finder;
        QList<PanelDeviceBox> boxes;
        int unsized = 0;
        for (const WidgetRow &row : qAsConst(rows)) {
            PanelDeviceBox box;
            if (!row.visible)
                continue;
            if (finder.box(row, box))
                boxes.append(box);
            else
                ++unsized;
        }
        if (unsized > 0)
            report.warnings.append(QString("%1 device widgets of unknown size are not drawn").arg(unsized));
        if (!preview(o, document, boxes, colors, report.warnings, report.problem))
            return finish(o, report);
    }
    report.messages += session.takeErrors();
    return finish(o, report);
}
} // namespace
