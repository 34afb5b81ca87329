// zolt load: loads a configuration directory through the ZoltData CTRL
// functions, as a panel manager does, and prints the result of each phase and
// every message of the load.
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "MainPart.h"
#include "Sector.h"

#include <BitVar.h>
#include <CtrlExpr.h>
#include <ExprList.h>
#include <TextVar.h>

#include <QFileInfo>
#include <QTextStream>

#include <dlfcn.h>
#include <sys/stat.h>

namespace
{
int load(const QStringList &args);

const ZoltCommand command("load", "load DIR [--data-part NAME] [--debug MODE]...", "zolt load examples/ring",
                          load);

const char *const usageText =
    "usage: zolt load DIR [--data-part NAME] [--debug MODE]...\n"
    "  DIR               configuration directory (zoltGeoConfig.xml, zoltGeoSurvey.xml, ...)\n"
    "  --data-part NAME  data part this process works on; lines of other data parts are hidden\n"
    "  --debug MODE      switch a debug area on: data, mainView, axis, history, synoptic,\n"
    "                    profile, sms (data also writes the dumps into DIR/debug_info)\n";

int usageError(const QString &message)
{
    QTextStream err(stderr);
    err << "zolt load: " << message << "\n" << usageText;
    return 2;
}

CharString latin1(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return CharString(bytes.constData(), std::size_t(bytes.size()));
}

// Whether the host loaded the very library file this tool is linked with:
// then both share one model, and the summary below can read it.
bool isLinkedLibrary(const QString &loadedPath)
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&DataPool::getInstance), &info) || !info.dli_fname)
        return false;
    struct stat linked, loaded;
    return ::stat(info.dli_fname, &linked) == 0 &&
           ::stat(QFile::encodeName(loadedPath).constData(), &loaded) == 0 &&
           linked.st_dev == loaded.st_dev && linked.st_ino == loaded.st_ino;
}

void printLines(QTextStream &out)
{
    const DataPool &pool = DataPool::getInstance();
    for (const BeamLine *line : pool.getLines()) {
        int items = 0;
        for (const BeamLinePart *part : line->getParts())
            items += part->getEqpCount();
        QStringList flags;
        if (line->isCircle())
            flags << "circle";
        if (line->isHidden())
            flags << "hidden";
        if (line->isNotUsed())
            flags << "not used";
        out << QString("  line %1%2: %3 parts, %4 items\n")
                   .arg(line->getName(), flags.isEmpty() ? QString() : QString(" (%1)").arg(flags.join(", ")),
                        QString::number(line->getParts().count()), QString::number(items));
    }
}

int load(const QStringList &args)
{
    QString dir;
    QString dataPart;
    bool haveDataPart = false;
    QStringList debugModes;
    for (int i = 0; i < args.count(); i++) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            QTextStream(stdout) << usageText;
            return 0;
        }
        if (arg == QLatin1String("--data-part") || arg == QLatin1String("--debug")) {
            if (i + 1 >= args.count())
                return usageError(QString("%1 needs a value").arg(arg));
            const QString &value = args.at(++i);
            if (arg == QLatin1String("--debug")) {
                debugModes.append(value);
            } else {
                dataPart = value;
                haveDataPart = true;
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usageError(QString("unknown option %1").arg(arg));
        } else if (dir.isEmpty()) {
            dir = arg;
        } else {
            return usageError(QString("more than one directory given (%1 and %2)").arg(dir, arg));
        }
    }
    if (dir.isEmpty())
        return usageError("no configuration directory given");

    CtrlSession session;
    session.getThread().setLocation("zolt load");
    QString why;
    QString libraryPath;
    if (!session.loadExtension("ZoltData", why, &libraryPath)) {
        QTextStream(stderr) << "zolt load: " << why << "\n";
        return 1;
    }
    const bool summary = isLinkedLibrary(libraryPath);
    for (const QString &mode : qAsConst(debugModes)) {
        ExprList call;
        call.append(CtrlExpr::constant(new TextVar(latin1(mode)), "mode"));
        call.append(CtrlExpr::constant(new BitVar(true), "flag"));
        if (session.callInt("ZoltSetDebugMode", &call) != 1)
            return usageError(QString("unknown debug mode %1").arg(mode));
    }
    if (haveDataPart) {
        ExprList call;
        call.append(CtrlExpr::constant(new TextVar(latin1(dataPart)), "partName"));
        session.callInt("ZoltSetDataPart", &call);
    }

    QTextStream out(stdout);
    QStringList messages;
    const int passive = session.callInit("ZoltEqpInitPassive", dir, messages);
    out << "passive: " << passive << "\n";
    if (summary)
        printLines(out);
    for (const QString &message : qAsConst(messages))
        out << "message: " << message << "\n";

    // The active load runs whatever the passive result; the pool itself
    // refuses it after a failed passive load, with its message.
    messages.clear();
    const int active = session.callInit("ZoltEqpInitActive", dir, messages);
    out << "active: " << active << "\n";
    if (active >= 0 && summary) {
        out << QString("  %1 main parts, %2 sectors, %3 controllers\n")
                   .arg(QString::number(MainPart::getDict().count()),
                        QString::number(Sector::getDict().count()),
                        QString::number(DataPool::getInstance().getControllers().count()));
    }
    for (const QString &message : qAsConst(messages))
        out << "message: " << message << "\n";
    return passive > 0 && active == 1 ? 0 : 1;
}
} // namespace
