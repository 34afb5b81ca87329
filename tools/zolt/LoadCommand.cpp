// zolt load: loads a configuration directory through the ZoltData CTRL
// functions, as a panel manager does, and prints the result of each phase and
// every message of the load.
#include "CtrlCall.h"
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "MainPart.h"
#include "Sector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace
{
// Declared early because the command object below takes its address.
int load(const QStringList &args);

const ZoltCommand command("load", "load a configuration directory and print its results and messages",
                          "load DIR [--data-part NAME] [--debug MODE]... [--debug-dir DIR] [--json]",
                          "zolt load examples/ring", load);

const char *const usageText =
    "usage: zolt load DIR [--data-part NAME] [--debug MODE]... [--debug-dir DIR] [--json]\n"
    "  DIR               configuration directory: zoltGeoConfig.xml, zoltGeoSurvey.xml,\n"
    "                    zoltGeoEqp.xml, and zoltGeoVacConfig.xml in the circular-machine\n"
    "                    format (zoltGeoCSurveyExtra.xml when there is one)\n"
    "  --data-part NAME  data part this process works on; lines of other data parts are hidden\n"
    "  --debug MODE      switch a debug area on: data, mainView, axis, history, synoptic,\n"
    "                    profile, sms (data also writes the dump files, into DIR/debug_info)\n"
    "  --debug-dir DIR   write the dump files into this directory instead (created if missing)\n"
    "  --json            print one JSON document: results, lines, counts, messages, status\n"
    "Prints how many lines the passive load gave and whether the active load succeeded,\n"
    "with every message of the load. Exit status 0 when both succeed, 1 when one fails\n"
    "(or the directory or a name holds a character beyond Latin-1, which CTRL strings\n"
    "cannot carry), 2 for a usage mistake.\n";

// Returns the exit status so that callers can report and leave in one statement. Everything goes
// to standard error, which keeps standard output free for the result.
int usageError(const QString &message)
{
    QTextStream err(stderr);
    err << "zolt load: " << message << "\n" << usageText;
    return 2;
}

// Copies of a line's figures and not pointers into the model, so they still describe the passive
// state after the active load has changed it.
struct LineSummary {
    QString name;
    int parts;
    int items;
    QStringList flags;
};

QList<LineSummary> lineSummaries()
{
    QList<LineSummary> summaries;
    for (const BeamLine *line : DataPool::getInstance().getLines()) {
        // The item count starts at 0 and is summed over the parts below; a line without parts
        // keeps 0.
        LineSummary s{line->getName(), int(line->getParts().count()), 0, {}};
        for (const BeamLinePart *part : line->getParts())
            s.items += part->getEqpCount();
        // The flags are independent and keep this order, so one line can show "circle, hidden".
        if (line->isCircle())
            s.flags << "circle";
        if (line->isHidden())
            s.flags << "hidden";
        if (line->isNotUsed())
            s.flags << "not used";
        summaries.append(s);
    }
    return summaries;
}

// What a phase's result means, as the text output labels it.
QString passiveLabel(int result)
{
    // A positive passive result is the number of lines: 5 gives "5 lines loaded". Zero is told
    // apart from a negative result, which is a failure, although ConfigLoad::succeeded accepts
    // neither.
    if (result > 1)
        return QString("%1 lines loaded").arg(result);
    if (result == 1)
        return "1 line loaded";
    return result == 0 ? "no line loaded" : "failed";
}

QString activeLabel(int result)
{
    // Only exactly 1 is success here, unlike the passive phase, where any positive number is.
    return result == 1 ? "loaded" : "failed";
}

void printText(const QString &dir, const CtrlSession::ConfigLoad &result, const QList<LineSummary> &lines,
               const QStringList &handlerErrors)
{
    QTextStream out(stdout);
    const QString missing = CtrlSession::missingFilesLine(dir, result);
    // Comes first because missing files explain the failed phases that follow.
    if (!missing.isEmpty())
        out << missing << "\n";
    out << "passive: " << passiveLabel(result.passive) << "\n";
    for (const LineSummary &s : lines) {
        // Gives for example "line NAME (circle, hidden): 12 parts, 340 items"; without flags the
        // brackets are left out as well.
        out << QString("  line %1%2: %3 parts, %4 items\n")
                   .arg(s.name, s.flags.isEmpty() ? QString() : QString(" (%1)").arg(s.flags.join(", ")),
                        QString::number(s.parts), QString::number(s.items));
    }
    for (const QString &message : result.passiveMessages)
        out << "message: " << message << "\n";
    out << "active: " << activeLabel(result.active) << "\n";
    // Counts of a failed active load would describe a half-filled model.
    if (result.active == 1) {
        // Read from the model at this moment, while the line figures above were taken between the
        // two phases.
        out << QString("  %1 main parts, %2 sectors, %3 controllers\n")
                   .arg(QString::number(MainPart::getDict().count()),
                        QString::number(Sector::getDict().count()),
                        QString::number(DataPool::getInstance().getControllers().count()));
    }
    for (const QString &message : result.activeMessages)
        out << "message: " << message << "\n";
    // Pushes the results out before anything goes to standard error, so that they come first when
    // both streams share a terminal.
    out.flush();
    QTextStream err(stderr);
    for (const QString &e : handlerErrors)
        err << "zolt load: " << e << "\n";
    if (!result.succeeded()) {
        QTextStream(stderr) << QString("zolt load: the load of %1 failed (passive %2, active %3)\n")
                                   .arg(dir, QString::number(result.passive), QString::number(result.active));
    }
}

void printJson(const QString &dir, const CtrlSession::ConfigLoad &result, const QList<LineSummary> &lineList,
               const QStringList &handlerErrors)
{
    QJsonObject doc;
    doc["dir"] = dir;
    const QString missing = CtrlSession::missingFilesLine(dir, result);
    // Null when no file is missing, so the key is present in every document and a reader can test
    // its value.
    doc["problem"] = missing.isEmpty() ? QJsonValue() : QJsonValue(missing);
    doc["missingFiles"] = QJsonArray::fromStringList(result.missingFiles);
    // The raw number goes out beside its label: programs can compare the one and show the other.
    doc["passive"] = result.passive;
    doc["passiveResult"] = passiveLabel(result.passive);
    QJsonArray lines;
    for (const LineSummary &s : lineList) {
        lines.append(QJsonObject{{"name", s.name},
                                 {"parts", s.parts},
                                 {"items", s.items},
                                 {"flags", QJsonArray::fromStringList(s.flags)}});
    }
    doc["lines"] = lines;
    doc["active"] = result.active;
    doc["activeResult"] = activeLabel(result.active);
    // After a failed active load these three keys are absent and not 0, since a zero would read as
    // a real count.
    if (result.active == 1) {
        doc["mainParts"] = MainPart::getDict().count();
        doc["sectors"] = Sector::getDict().count();
        doc["controllers"] = DataPool::getInstance().getControllers().count();
    }
    QJsonArray messages;
    // One array holds the messages of all sources, in the order passive, active, handler; the
    // phase key tells them apart.
    for (const QString &m : result.passiveMessages)
        messages.append(QJsonObject{{"phase", "passive"}, {"text", m}});
    for (const QString &m : result.activeMessages)
        messages.append(QJsonObject{{"phase", "active"}, {"text", m}});
    for (const QString &m : handlerErrors)
        messages.append(QJsonObject{{"phase", "handler"}, {"text", m}});
    doc["messages"] = messages;
    // The same rule as the exit status that load() returns, so document and process agree.
    doc["status"] = result.succeeded() ? 0 : 1;
    QTextStream(stdout) << QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

int load(const QStringList &args)
{
    QString dir;
    QString dataPart;
    QString debugDir;
    bool haveDataPart = false;
    bool json = false;
    QStringList debugModes;
    // Counts by index because an option with a value also consumes the argument after it.
    for (int i = 0; i < args.count(); i++) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            QTextStream(stdout) << usageText;
            return 0;
        }
        if (arg == QLatin1String("--data-part") || arg == QLatin1String("--debug") ||
            arg == QLatin1String("--debug-dir")) {
            if (i + 1 >= args.count())
                return usageError(QString("%1 needs a value").arg(arg));
            // Takes the next argument whatever it looks like: "--data-part --json" sets the name
            // to "--json" and does not switch JSON on.
            const QString &value = args.at(++i);
            if (arg == QLatin1String("--debug")) {
                debugModes.append(value);
            } else if (arg == QLatin1String("--debug-dir")) {
                // loadConfiguration reads an empty debugDir as "none given", so an empty value
                // would be ignored without a word.
                if (value.isEmpty())
                    return usageError("--debug-dir needs a directory");
                debugDir = value;
            } else {
                dataPart = value;
                // Tells an empty name from an option not given: the empty one is still passed to
                // ZoltSetDataPart.
                haveDataPart = true;
            }
        } else if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Only a double dash marks an unknown option; something like "-x" falls through and is
            // taken as the directory.
            return usageError(QString("unknown option %1").arg(arg));
        } else if (dir.isEmpty()) {
            dir = arg;
        } else {
            return usageError(QString("more than one directory given (%1 and %2)").arg(dir, arg));
        }
    }
    if (dir.isEmpty())
        return usageError("no configuration directory given");

    const QString uncarried =
        CtrlSession::beyondLatin1({{"the configuration directory", dir}, {"the data part", dataPart}});
    // Checked before a session exists, so nothing is loaded for a name that could not be passed
    // on. It is no usage mistake, hence status 1 and no usage text.
    if (!uncarried.isEmpty()) {
        QTextStream(stderr) << "zolt load: " << uncarried << "\n";
        return 1;
    }

    CtrlSession session;
    session.getThread().setLocation("zolt load");
    // Set before the first library is loaded, so that errors from then on come out as plain lines
    // and not as JSON on standard error.
    session.keepErrors();
    QString why;
    if (!session.loadExtension("ZoltData", why)) {
        QTextStream(stderr) << "zolt load: " << why << "\n";
        return 1;
    }
    // Needs ZoltData loaded, and comes before the configuration because the data mode writes its
    // dump files during the load. An unknown mode counts as a usage mistake, status 2.
    if (!session.setDebugModes(debugModes, why))
        return usageError(why);
    // Set ahead of the load because the line summaries, with their hidden flag, are taken in the
    // middle of it.
    if (haveDataPart)
        session.callInt("ZoltSetDataPart", CtrlCall().val(dataPart));

    CtrlSession::ConfigLoad result;
    // The lines as the passive load left them, before devices join them.
    QList<LineSummary> lines;
    // The callback fills lines between the phases. False means the debug directory could not be
    // prepared and neither phase ran; a failed phase still returns true and shows in result.
    if (!session.loadConfiguration(dir, debugDir, result, why, [&lines]() { lines = lineSummaries(); })) {
        QTextStream(stderr) << "zolt load: " << why << "\n";
        return 1;
    }
    // Collects what has been kept since keepErrors, so errors raised while loading the library or
    // setting modes are listed too.
    const QStringList handlerErrors = CtrlSession::describe(session.takeErrors());
    if (json)
        printJson(dir, result, lines, handlerErrors);
    else
        printText(dir, result, lines, handlerErrors);
    return result.succeeded() ? 0 : 1;
}
} // namespace
