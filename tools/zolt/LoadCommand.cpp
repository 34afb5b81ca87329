// zolt load: loads a configuration directory into the equipment model, the
// passive phase and then the active one, and prints the result of each phase
// and every message of the load.
#include "ZoltCommand.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "MainPart.h"
#include "Sector.h"

#include <QTextStream>

namespace {
int load(const QStringList &args);

const ZoltCommand command("load", "load DIR [--data-part NAME] [--debug MODE]...", "zolt load examples/ring", load);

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
    for (const QString &mode : qAsConst(debugModes)) {
        if (!DebugCtl::setMode(mode, true))
            return usageError(QString("unknown debug mode %1").arg(mode));
    }

    DataPool &pool = DataPool::getInstance();
    if (haveDataPart)
        pool.setDataPart(dataPart.toLatin1());
    QStringList errors;
    const int result = pool.initPassive(false, dir.toUtf8(), errors);

    QTextStream out(stdout);
    out << "passive: " << result << "\n";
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
    for (const QString &message : qAsConst(errors))
        out << "message: " << message << "\n";

    // The active load runs whatever the passive result; the pool itself
    // refuses it after a failed passive load, with its message.
    QStringList activeErrors;
    const int activeResult = pool.initActive(dir.toUtf8(), activeErrors);
    out << "active: " << activeResult << "\n";
    if (activeResult >= 0) {
        out << QString("  %1 main parts, %2 sectors, %3 controllers\n")
                   .arg(QString::number(MainPart::getDict().count()), QString::number(Sector::getDict().count()),
                        QString::number(pool.getControllers().count()));
    }
    for (const QString &message : qAsConst(activeErrors))
        out << "message: " << message << "\n";
    return result > 0 && activeResult == 1 ? 0 : 1;
}
} // namespace
