// zolt query DIR WHAT...: loads a configuration directory and asks the model
// one question, all through the ZoltData CTRL functions.
#include "CtrlScript.h"
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include <BitVar.h>
#include <CtrlExpr.h>
#include <DynVar.h>
#include <ExprList.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <QTextStream>

namespace
{
const char *const usageText =
    "usage: zolt query DIR QUESTION\n"
    "  main-parts              all main parts, in order\n"
    "  sectors MAINPART...     sectors of the main parts, in sector order\n"
    "  devices SECTOR...       devices in the sectors\n"
    "  natures SECTOR...       device natures in the sectors with their counts\n"
    "  location EQP            survey partition and position of an item\n"
    "  sector-location EQP     vacuum type, sectors, main part and border flag of an item\n"
    "  distance EQP            position of an item along its line\n";

QString text(const Variable &v)
{
    return QString::fromLatin1(v.formatValue().c_str());
}

CharString latin1(const QString &s)
{
    const QByteArray b = s.toLatin1();
    return CharString(b.constData(), std::size_t(b.size()));
}

DynVar *dynOf(const QStringList &names)
{
    DynVar *dyn = new DynVar(DYNTEXT_VAR);
    for (const QString &name : names)
        dyn->append(TextVar(latin1(name)));
    return dyn;
}

int query(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 2 || args.contains("--help")) {
        (args.contains("--help") ? out : err) << usageText;
        return args.contains("--help") ? 0 : 2;
    }
    const QString dir = args.at(0);
    const QString what = args.at(1);
    const QStringList rest = args.mid(2);
    const bool takesList = what == "sectors" || what == "devices" || what == "natures";
    const bool takesOne = what == "location" || what == "sector-location" || what == "distance";
    if (!(what == "main-parts" && rest.isEmpty()) && !(takesList && !rest.isEmpty()) &&
        !(takesOne && rest.size() == 1)) {
        err << "zolt query: unknown question or wrong arguments: " << args.mid(1).join(' ') << "\n"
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
    QStringList messages;
    const int passive = session.callInit("ZoltEqpInitPassive", dir, messages);
    const int active = passive > 0 ? session.callInit("ZoltEqpInitActive", dir, messages) : -1;
    if (passive <= 0 || active != 1) {
        err << QString("zolt query: cannot load %1 (passive %2, active %3)\n")
                   .arg(dir, QString::number(passive), QString::number(active));
        for (const QString &m : messages)
            err << "message: " << m << "\n";
        return 1;
    }

    ExprList call;
    int rc = -1;
    if (what == "main-parts") {
        DynVar names(DYNTEXT_VAR);
        call.append(CtrlExpr::reference(&names, "mainParts"));
        rc = session.callInt("ZoltGetAllMainParts", &call);
        for (unsigned int i = 1; i <= names.getNumberOfItems(); ++i)
            out << text(*names.getAt(i)) << "\n";
    } else if (what == "sectors" || what == "devices") {
        DynVar names(DYNTEXT_VAR);
        call.append(CtrlExpr::constant(dynOf(rest), what == "sectors" ? "mainParts" : "sectors"));
        call.append(CtrlExpr::reference(&names, what == "sectors" ? "sectors" : "devices"));
        rc = session.callInt(what == "sectors" ? "ZoltGetSectorsOfMainParts" : "ZoltGetDevicesAtSectors",
                             &call);
        for (unsigned int i = 1; i <= names.getNumberOfItems(); ++i)
            out << text(*names.getAt(i)) << "\n";
    } else if (what == "natures") {
        DynVar natures(DYNTEXT_VAR), counts(DYNINTEGER_VAR);
        call.append(CtrlExpr::constant(dynOf(rest), "sectors"));
        call.append(CtrlExpr::reference(&natures, "natures"));
        call.append(CtrlExpr::reference(&counts, "counts"));
        rc = session.callInt("ZoltGetDeviceNatureCountsAtSectors", &call);
        for (unsigned int i = 1; i <= natures.getNumberOfItems(); ++i)
            out << text(*natures.getAt(i)) << " " << text(*counts.getAt(i)) << "\n";
    } else {
        call.append(CtrlExpr::constant(new TextVar(latin1(rest.first())), "eqpName"));
        if (what == "location") {
            TextVar partition;
            FloatVar coord;
            call.append(CtrlExpr::reference(&partition, "surveyPartition"));
            call.append(CtrlExpr::reference(&coord, "coord"));
            rc = session.callInt("ZoltEqpLocation", &call);
            if (rc == 0)
                out << text(partition) << " " << CtrlScript::toJson(&coord) << "\n";
        } else if (what == "sector-location") {
            IntegerVar vac;
            TextVar sector1, sector2, mainPart;
            BitVar isBorder;
            call.append(CtrlExpr::reference(&vac, "vac"));
            call.append(CtrlExpr::reference(&sector1, "sector1"));
            call.append(CtrlExpr::reference(&sector2, "sector2"));
            call.append(CtrlExpr::reference(&mainPart, "mainPart"));
            call.append(CtrlExpr::reference(&isBorder, "isBorder"));
            rc = session.callInt("ZoltEqpSectorLocation", &call);
            if (rc == 0) {
                out << "vacType: " << text(vac) << "\nsector1: " << text(sector1)
                    << "\nsector2: " << text(sector2) << "\nmainPart: " << text(mainPart)
                    << "\nisBorder: " << (isBorder.getValue() ? "true" : "false") << "\n";
            }
        } else {
            FloatVar distance;
            call.append(CtrlExpr::reference(&distance, "distance"));
            rc = session.callInt("ZoltEqpAccessPointDistance", &call);
            if (rc == 0)
                out << CtrlScript::toJson(&distance) << "\n";
        }
    }
    // The functions report unknown names through the error handler (printed on stderr).
    return rc < 0 ? 1 : 0;
}

const ZoltCommand command("query",
                          "query DIR main-parts | sectors MP... | devices SECTOR... | natures SECTOR... | "
                          "location EQP | sector-location EQP | distance EQP",
                          "zolt query examples/ring devices S.A12.R S.A12B.R", query);
} // namespace
