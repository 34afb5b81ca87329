#include "CtrlFuzzSupport.h"

#include "CtrlCall.h"
#include "CtrlSession.h"

#include <DynVar.h>
#include <ErrHdl.h>
#include <Synoptic.h>

namespace
{
const char *const debugModes[] = {"data", "mainView", "axis", "history", "synoptic", "profile", "sms"};
} // namespace

namespace ZoltFuzz
{
void resetExtensions(CtrlSession &session)
{
    bool hasData = false;
    CtrlCall reset;
    session.call("ZoltReset", reset, &hasData);
    if (hasData) {
        // Ids are never reused, so the registry is the only list of them.
        for (int id : Synoptic::getIds()) {
            DynVar info(DYNTEXT_VAR);
            session.callInt("ZoltSynRelease", CtrlCall().val(id).ref(info));
        }
        session.callInt("ZoltSetDataPart", CtrlCall().val(""));
        for (const char *mode : debugModes)
            session.callInt("ZoltSetDebugMode", CtrlCall().val(mode).val(false));
    }
    // A new archive gets the largest id plus one: every id below it may be in use.
    const int next = session.callInt("ZoltStateArchiveCreate");
    for (int id = 1; id <= next; ++id) {
        DynVar info(DYNTEXT_VAR);
        session.callInt("ZoltStateArchiveDelete", CtrlCall().val(id).ref(info));
    }
    ErrHdl::clearLog();
}
} // namespace ZoltFuzz
