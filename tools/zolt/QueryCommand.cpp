// zolt query DIR WHAT...: loads a configuration directory and asks the model
// one question, all through the ZoltData CTRL functions.
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include "MainPart.h"
#include "Sector.h"

#include <BitVar.h>
#include <CtrlExpr.h>
#include <DynVar.h>
#include <ExprList.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace
{
int query(const QStringList &args);

const ZoltCommand command("query", "load a configuration directory and answer one question about it",
                          "query DIR QUESTION [NAME...] [--json]",
                          "zolt query examples/ring devices S.A12.R S.A12B.R", query);

const char *const usageText =
    "usage: zolt query DIR QUESTION [NAME...] [--json]\n"
    "  main-parts              all main parts, in order\n"
    "  sectors MAINPART...     sectors of the main parts, in sector order\n"
    "  devices SECTOR...       devices in the sectors\n"
    "  natures SECTOR...       device natures in the sectors with their counts\n"
    "  location EQP            survey partition and position of an item\n"
    "  sector-location EQP     vacuum type, sectors, main part and border flag of an item\n"
    "  distance EQP            position of an item along its line\n"
    "  --json                  print one JSON document: results, messages, status\n"
    "Messages of the load go to standard error. Exit status 1 when the load fails or a\n"
    "name does not exist, 2 for a usage mistake.\n";

QString text(const Variable &v)
{
    return QString::fromLatin1(v.formatValue().c_str());
}

DynVar *dynOf(const QStringList &names)
{
    DynVar *dyn = new DynVar(DYNTEXT_VAR);
    for (const QString &name : names)
        dyn->append(TextVar(CtrlSession::latin1(name)));
    return dyn;
}

QStringList texts(const DynVar &dyn)
{
    QStringList list;
    for (unsigned int i = 1; i <= dyn.getNumberOfItems(); ++i)
        list.append(text(*dyn.getAt(i)));
    return list;
}

// Floats as the functions' other outputs print them: 6 significant digits.
double rounded(const FloatVar &v)
{
    return QString::number(v.getValue(), 'g', 6).toDouble();
}

// The answer of one question: lines for the text output, a value for JSON.
struct Answer {
    int rc = -1;
    QStringList lines;
    QJsonValue value;
};

Answer ask(CtrlSession &session, const QString &what, const QStringList &names)
{
    Answer a;
    ExprList call;
    if (what == "main-parts" || what == "sectors" || what == "devices") {
        DynVar result(DYNTEXT_VAR);
        if (what == "main-parts") {
            call.append(CtrlExpr::reference(&result, "mainParts"));
            a.rc = session.callInt("ZoltGetAllMainParts", &call);
        } else {
            call.append(CtrlExpr::constant(dynOf(names), what == "sectors" ? "mainParts" : "sectors"));
            call.append(CtrlExpr::reference(&result, what == "sectors" ? "sectors" : "devices"));
            a.rc = session.callInt(
                what == "sectors" ? "ZoltGetSectorsOfMainParts" : "ZoltGetDevicesAtSectors", &call);
        }
        a.lines = texts(result);
        a.value = QJsonArray::fromStringList(a.lines);
    } else if (what == "natures") {
        DynVar natures(DYNTEXT_VAR), counts(DYNINTEGER_VAR);
        call.append(CtrlExpr::constant(dynOf(names), "sectors"));
        call.append(CtrlExpr::reference(&natures, "natures"));
        call.append(CtrlExpr::reference(&counts, "counts"));
        a.rc = session.callInt("ZoltGetDeviceNatureCountsAtSectors", &call);
        QJsonArray list;
        for (unsigned int i = 1; i <= natures.getNumberOfItems(); ++i) {
            a.lines.append(text(*natures.getAt(i)) + " " + text(*counts.getAt(i)));
            list.append(QJsonObject{{"nature", text(*natures.getAt(i))},
                                    {"count", static_cast<const IntegerVar *>(counts.getAt(i))->getValue()}});
        }
        a.value = list;
    } else {
        call.append(CtrlExpr::constant(new TextVar(CtrlSession::latin1(names.first())), "eqpName"));
        if (what == "location") {
            TextVar partition;
            FloatVar coord;
            call.append(CtrlExpr::reference(&partition, "surveyPartition"));
            call.append(CtrlExpr::reference(&coord, "coord"));
            a.rc = session.callInt("ZoltEqpLocation", &call);
            a.lines.append(text(partition) + " " + QString::number(rounded(coord), 'g', 6));
            a.value = QJsonObject{{"partition", text(partition)}, {"coord", rounded(coord)}};
        } else if (what == "sector-location") {
            IntegerVar vac;
            TextVar sector1, sector2, mainPart;
            BitVar isBorder;
            call.append(CtrlExpr::reference(&vac, "vac"));
            call.append(CtrlExpr::reference(&sector1, "sector1"));
            call.append(CtrlExpr::reference(&sector2, "sector2"));
            call.append(CtrlExpr::reference(&mainPart, "mainPart"));
            call.append(CtrlExpr::reference(&isBorder, "isBorder"));
            a.rc = session.callInt("ZoltEqpSectorLocation", &call);
            const QString border = isBorder.getValue() ? "true" : "false";
            a.lines << "vacType: " + text(vac) << "sector1: " + text(sector1) << "sector2: " + text(sector2)
                    << "mainPart: " + text(mainPart) << "isBorder: " + border;
            a.value = QJsonObject{{"vacType", vac.getValue()},
                                  {"sector1", text(sector1)},
                                  {"sector2", text(sector2)},
                                  {"mainPart", text(mainPart)},
                                  {"isBorder", isBorder.getValue()}};
        } else {
            FloatVar distance;
            call.append(CtrlExpr::reference(&distance, "distance"));
            a.rc = session.callInt("ZoltEqpAccessPointDistance", &call);
            a.lines.append(QString::number(rounded(distance), 'g', 6));
            a.value = rounded(distance);
        }
    }
    return a;
}

// The functions pass over sector names they do not know; a question about a
// name that does not exist must not look answered.
QString unknownName(const QString &what, const QStringList &names)
{
    for (const QString &name : names) {
        if (what == "sectors" && !MainPart::find(name))
            return QString("unknown main part <%1>").arg(name);
        if ((what == "devices" || what == "natures") && !Sector::find(name))
            return QString("unknown sector <%1>").arg(name);
    }
    return QString();
}

int query(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList positional;
    bool json = false;
    for (const QString &arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << usageText;
            return 0;
        }
        if (arg == "--json")
            json = true;
        else
            positional.append(arg);
    }
    if (positional.size() < 2) {
        err << "zolt query: "
            << (positional.isEmpty() ? "no configuration directory given" : "no question given") << "\n"
            << usageText;
        return 2;
    }
    const QString dir = positional.at(0);
    const QString what = positional.at(1);
    const QStringList names = positional.mid(2);
    const bool takesList = what == "sectors" || what == "devices" || what == "natures";
    const bool takesOne = what == "location" || what == "sector-location" || what == "distance";
    if (!(what == "main-parts" && names.isEmpty()) && !(takesList && !names.isEmpty()) &&
        !(takesOne && names.size() == 1)) {
        err << "zolt query: unknown question or wrong arguments: " << positional.mid(1).join(' ') << "\n"
            << usageText;
        return 2;
    }

    CtrlSession session;
    session.getThread().setLocation("zolt query");
    QString why;
    if (!session.loadExtension("ZoltData", why)) {
        err << "zolt query: " << why << "\n";
        return 1;
    }
    if (json)
        session.keepErrors();
    CtrlSession::ConfigLoad load;
    session.loadConfiguration(dir, QString(), load, why);
    QStringList messages = load.passiveMessages + load.activeMessages;

    QString problem;
    Answer answer;
    if (!load.succeeded()) {
        problem = QString("cannot load %1 (passive %2, active %3)")
                      .arg(dir, QString::number(load.passive), QString::number(load.active));
    } else {
        problem = unknownName(what, names);
        if (problem.isEmpty()) {
            answer = ask(session, what, names);
            // The functions report unknown names through the platform's error handler.
            if (answer.rc < 0)
                problem = QString("no answer to %1").arg(positional.mid(1).join(' '));
        }
    }
    const int status = problem.isEmpty() ? 0 : 1;

    if (json) {
        messages += session.takeErrors();
        if (!problem.isEmpty())
            messages.append(problem);
        QJsonObject doc{{"dir", dir},
                        {"question", what},
                        {"names", QJsonArray::fromStringList(names)},
                        {"results", status == 0 ? answer.value : QJsonValue()},
                        {"messages", QJsonArray::fromStringList(messages)},
                        {"status", status}};
        out << QJsonDocument(doc).toJson(QJsonDocument::Indented);
        return status;
    }
    for (const QString &m : messages)
        err << "message: " << m << "\n";
    if (status != 0) {
        err << "zolt query: " << problem << "\n";
        return status;
    }
    for (const QString &line : answer.lines)
        out << line << "\n";
    return 0;
}
} // namespace
