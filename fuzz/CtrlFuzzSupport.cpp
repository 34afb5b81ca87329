#include "CtrlFuzzSupport.h"

#include "CtrlSession.h"

#include <BitVar.h>
#include <CtrlExpr.h>
#include <DynVar.h>
#include <ErrHdl.h>
#include <ExprList.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <initializer_list>

namespace
{
// Calls a function with constant arguments (owned by the call), plus an
// exceptionInfo reference when asked. -1 when it is not loaded or gives no int.
int call(CtrlSession &session, const char *name, std::initializer_list<Variable *> constants,
         bool exceptionInfo = false)
{
    ExprList args;
    for (Variable *value : constants)
        args.append(CtrlExpr::constant(value, "constant"));
    DynVar info(DYNTEXT_VAR);
    if (exceptionInfo)
        args.append(CtrlExpr::reference(&info, "exceptionInfo"));
    return session.callInt(name, &args);
}

const char *const debugModes[] = {"data", "mainView", "axis", "history", "synoptic", "profile", "sms"};
} // namespace

namespace ZoltFuzz
{
void resetExtensions(CtrlSession &session)
{
    bool hasData = false;
    session.call("ZoltReset", nullptr, &hasData);
    if (hasData) {
        call(session, "ZoltSetDataPart", {new TextVar("")});
        for (const char *mode : debugModes)
            call(session, "ZoltSetDebugMode", {new TextVar(mode), new BitVar(false)});
    }
    // A new archive gets the largest id plus one: every id below it may be in use.
    const int next = call(session, "ZoltStateArchiveCreate", {});
    for (int id = 1; id <= next; ++id)
        call(session, "ZoltStateArchiveDelete", {new IntegerVar(id)}, true);
    ErrHdl::clearLog();
}
} // namespace ZoltFuzz
