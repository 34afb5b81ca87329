#include "CtrlFuzzSupport.h"

#include "CtrlSession.h"

#include <BitVar.h>
#include <CtrlExpr.h>
#include <DynVar.h>
#include <ErrHdl.h>
#include <IntegerVar.h>
#include <Synoptic.h>
#include <TextVar.h>

namespace
{
const char *const debugModes[] = {"data", "mainView", "axis", "history", "synoptic", "profile", "sms"};
} // namespace

namespace ZoltFuzz
{
CallArgs &CallArgs::val(Variable *value)
{
    args.append(CtrlExpr::constant(value, "constant"));
    return *this;
}

CallArgs &CallArgs::ref(Variable &variable)
{
    args.append(CtrlExpr::reference(&variable, "variable"));
    return *this;
}

void resetExtensions(CtrlSession &session)
{
    bool hasData = false;
    session.call("ZoltReset", nullptr, &hasData);
    if (hasData) {
        // Ids are never reused, so the registry is the only list of them.
        for (int id : Synoptic::getIds()) {
            DynVar info(DYNTEXT_VAR);
            session.callInt("ZoltSynRelease", CallArgs().val(new IntegerVar(id)).ref(info).list());
        }
        session.callInt("ZoltSetDataPart", CallArgs().val(new TextVar("")).list());
        for (const char *mode : debugModes)
            session.callInt("ZoltSetDebugMode",
                            CallArgs().val(new TextVar(mode)).val(new BitVar(false)).list());
    }
    // A new archive gets the largest id plus one: every id below it may be in use.
    const int next = session.callInt("ZoltStateArchiveCreate", CallArgs().list());
    for (int id = 1; id <= next; ++id) {
        DynVar info(DYNTEXT_VAR);
        session.callInt("ZoltStateArchiveDelete", CallArgs().val(new IntegerVar(id)).ref(info).list());
    }
    ErrHdl::clearLog();
}
} // namespace ZoltFuzz
