// zolt query DIR WHAT...: loads a configuration directory and asks the model
// one question, all through the ZoltData CTRL functions.
#include "CtrlCall.h"
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include "Sector.h"

#include <BitVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

namespace
{
// Declared early because the command object below takes its address.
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
    "Messages of the load go to standard error. Exit status 1 when the load fails, a\n"
    "name does not exist or holds a character beyond Latin-1 (CTRL strings cannot\n"
    "carry it), 2 for a usage mistake.\n";

// Floats as the functions' other outputs print them: 6 significant digits.
double rounded(const FloatVar &v)
{
    // Goes through text and back, so 123.456789 becomes 123.457 and the JSON output shows the same
    // digits as the text output.
    return QString::number(v.getValue(), 'g', 6).toDouble();
}

// Works on any CTRL variable through its formatted value, so integers and texts share one
// conversion to a QString.
QString text(const Variable &v)
{
    return CtrlCall::fromLatin1(v.formatValue());
}

// The answer of one question: lines for the text output, a value for JSON.
struct Answer {
    // Negative until a function has answered; query() reports a negative value as "no answer".
    int rc = -1;
    QStringList lines;
    QJsonValue value;
};

// Relies on query() having checked the question and the number of names: names.first() needs one
// name, and the final branch takes whatever is left to be "distance". Each branch calls one
// function with local variables for its outputs, then builds the text lines and the JSON value
// from them.
Answer ask(CtrlSession &session, const QString &what, const QStringList &names)
{
    Answer a;
    if (what == "main-parts" || what == "sectors" || what == "devices") {
        // These three questions each return one list of strings, so they share the variable and
        // the conversion after the calls.
        DynVar result(DYNTEXT_VAR);
        if (what == "main-parts") {
            a.rc = session.callInt("ZoltGetAllMainParts", CtrlCall().ref(result, "mainParts"));
        } else if (what == "sectors") {
            a.rc = session.callInt("ZoltGetSectorsOfMainParts", CtrlCall().val(names).ref(result, "sectors"));
        } else {
            a.rc = session.callInt("ZoltGetDevicesAtSectors", CtrlCall().val(names).ref(result, "devices"));
        }
        a.lines = CtrlCall::stringsOf(result);
        a.value = QJsonArray::fromStringList(a.lines);
    } else if (what == "natures") {
        // Two parallel lists: the count at a position belongs to the nature at the same position.
        DynVar natures(DYNTEXT_VAR), counts(DYNINTEGER_VAR);
        a.rc = session.callInt("ZoltGetDeviceNatureCountsAtSectors",
                               CtrlCall().val(names).ref(natures, "natures").ref(counts, "counts"));
        const QStringList natureList = CtrlCall::stringsOf(natures);
        const QList<int> countList = CtrlCall::intsOf(counts);
        QJsonArray list;
        // Stops at the shorter list, so lists of unequal length cannot lead to a read past the
        // end.
        for (int i = 0; i < natureList.size() && i < countList.size(); ++i) {
            a.lines.append(QString("%1 %2").arg(natureList[i], QString::number(countList[i])));
            list.append(QJsonObject{{"nature", natureList[i]}, {"count", countList[i]}});
        }
        a.value = list;
    } else if (what == "location") {
        TextVar partition;
        FloatVar coord;
        a.rc = session.callInt(
            "ZoltEqpLocation",
            CtrlCall().val(names.first()).ref(partition, "surveyPartition").ref(coord, "coord"));
        // One line, partition and position with a space between; the JSON value keeps them as
        // separate keys.
        a.lines.append(text(partition) + " " + QString::number(rounded(coord), 'g', 6));
        a.value = QJsonObject{{"partition", text(partition)}, {"coord", rounded(coord)}};
    } else if (what == "sector-location") {
        IntegerVar vac;
        TextVar sector1, sector2, mainPart;
        BitVar isBorder;
        a.rc = session.callInt("ZoltEqpSectorLocation", CtrlCall()
                                                            .val(names.first())
                                                            .ref(vac, "vac")
                                                            .ref(sector1, "sector1")
                                                            .ref(sector2, "sector2")
                                                            .ref(mainPart, "mainPart")
                                                            .ref(isBorder, "isBorder"));
        // Spelled out for the text output; the JSON value below carries a real boolean, and the
        // vacuum type as a number.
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
        a.rc = session.callInt("ZoltEqpAccessPointDistance",
                               CtrlCall().val(names.first()).ref(distance, "distance"));
        a.lines.append(QString::number(rounded(distance), 'g', 6));
        a.value = rounded(distance);
    }
    return a;
}

// The functions pass over sector names they do not know; a question about a
// name that does not exist must not look answered.
QString unknownSector(const QString &what, const QStringList &names, const QString &dir)
{
    // The other questions need no check here, as plainLine() handles the errors for unknown items
    // and main parts.
    if (what != "devices" && what != "natures")
        return QString();
    for (const QString &name : names) {
        // Looks in the model directly and not through a CTRL function, so it needs a finished load
        // and the same copy of ZoltData that the session loaded. The first unknown name ends the
        // search; later ones are not mentioned.
        if (!Sector::find(name))
            return QString(
                       "no sector named %1; `zolt query %2 sectors MAINPART...` lists the sectors of main "
                       "parts")
                .arg(name, dir);
    }
    return QString();
}

// One plain line for an error the functions sent to the platform's handler:
// an unknown name gets a hint at the question that lists the names.
QString plainLine(const CtrlSession::HandlerError &error, const QString &dir)
{
    // Static, so the patterns are built once. The anchors demand that the whole message matches,
    // and the greedy group keeps a quote inside a name: "Unknown eqp 'a'b'" yields a'b.
    static const QRegularExpression unknownEqp("^Unknown eqp '(.*)'$");
    static const QRegularExpression unknownMainPart("^Unknown main part <(.*)>$");
    QRegularExpressionMatch m = unknownEqp.match(error.message);
    if (m.hasMatch())
        return QString(
                   "no equipment named %1; `zolt query %2 devices SECTOR...` lists the devices of sectors")
            .arg(m.captured(1), dir);
    m = unknownMainPart.match(error.message);
    if (m.hasMatch())
        return QString("no main part named %1; `zolt query %2 main-parts` lists them")
            .arg(m.captured(1), dir);
    // Any other error keeps its own wording, in the form CtrlSession::describe uses.
    return QString("%1: %2").arg(error.function, error.message);
}

int query(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList positional;
    bool json = false;
    // Options may stand anywhere among the arguments. Whatever is not recognised counts as
    // positional, so an unknown option ends up as the directory, the question or a name.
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
    // Directory and question are both needed before positional.at(1) below can be read.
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
    // Three shapes are allowed: main-parts without names, a list question with at least one, a
    // single-item question with exactly one. So "main-parts X", "sectors" alone and "distance A B"
    // are all refused, and so is an unknown question, which sets neither flag.
    if (!(what == "main-parts" && names.isEmpty()) && !(takesList && !names.isEmpty()) &&
        !(takesOne && names.size() == 1)) {
        err << "zolt query: unknown question or wrong arguments: " << positional.mid(1).join(' ') << "\n"
            << usageText;
        return 2;
    }

    // The question itself is left out: by now it equals one of the known words, which are plain
    // ASCII.
    QList<QPair<QString, QString>> handed{{"the configuration directory", dir}};
    for (const QString &name : names)
        handed.append({"the name", name});
    const QString uncarried = CtrlSession::beyondLatin1(handed);
    if (!uncarried.isEmpty()) {
        err << "zolt query: " << uncarried << "\n";
        return 1;
    }

    CtrlSession session;
    session.getThread().setLocation("zolt query");
    // Must come before the load and the question, because the errors are read back with
    // takeErrors() below and turned into plain lines.
    session.keepErrors();
    QString why;
    if (!session.loadExtension("ZoltData", why)) {
        err << "zolt query: " << why << "\n";
        return 1;
    }
    CtrlSession::ConfigLoad load;
    // The result needs no test: without a debug directory the function has no path that returns
    // false. Failed phases show in load.
    session.loadConfiguration(dir, QString(), load, why);
    QStringList messages = load.passiveMessages + load.activeMessages;

    QString problem;
    Answer answer;
    QList<CtrlSession::HandlerError> errors;
    if (!load.succeeded()) {
        // Both results are named, so the user sees which phase failed; missing files are added
        // when they explain it.
        problem = QString("cannot load %1 (passive %2, active %3)")
                      .arg(dir, QString::number(load.passive), QString::number(load.active));
        const QString missing = CtrlSession::missingFilesLine(dir, load);
        if (!missing.isEmpty())
            problem = QString("%1: %2").arg(problem, missing);
    } else {
        // Asked before the function is called. If a sector is unknown, ask() is skipped and the
        // answer stays empty.
        problem = unknownSector(what, names, dir);
        if (problem.isEmpty()) {
            answer = ask(session, what, names);
            // The functions report unknown names through the platform's error handler.
            errors = session.takeErrors();
            // An error in the handler outranks the return code, since its message can name the
            // culprit; the bare "no answer" is for a negative result that came without one. Only
            // the first error becomes the problem line.
            if (!errors.isEmpty())
                problem = plainLine(errors.first(), dir);
            else if (answer.rc < 0)
                problem = QString("no answer to %1").arg(positional.mid(1).join(' '));
        }
    }
    // Picks up errors when ask() was not reached; after ask() the store has just been emptied and
    // this adds nothing.
    errors += session.takeErrors();
    const int status = problem.isEmpty() ? 0 : 1;

    if (json) {
        // The document gathers everything in one list: load messages, handler errors, then the
        // problem line last.
        messages += CtrlSession::describe(errors);
        if (!problem.isEmpty())
            messages.append(problem);
        // results is null on failure and never a partial answer, so a reader can tell a failure
        // from an empty list.
        QJsonObject doc{{"dir", dir},
                        {"question", what},
                        {"names", QJsonArray::fromStringList(names)},
                        {"results", status == 0 ? answer.value : QJsonValue()},
                        {"messages", QJsonArray::fromStringList(messages)},
                        {"status", status}};
        out << QJsonDocument(doc).toJson(QJsonDocument::Indented);
        return status;
    }
    // Load messages go to standard error even on success, so standard output holds nothing but the
    // answer and can be piped.
    for (const QString &m : messages)
        err << "message: " << m << "\n";
    if (status != 0) {
        err << "zolt query: " << problem << "\n";
        return status;
    }
    // Reached only with status 0. An empty answer prints nothing and is still a success.
    for (const QString &line : answer.lines)
        out << line << "\n";
    return 0;
}
} // namespace
