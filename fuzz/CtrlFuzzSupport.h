#pragma once
// For the targets that go through the zolt tool's CTRL session: arguments of
// a call, and putting every extension back into its initial state after an
// input, since the libraries stay loaded and their registries would carry one
// input's state into the next.
#include <ExprList.h>

class CtrlSession;
class Variable;

namespace ZoltFuzz
{
// The arguments of one CTRL call: constants, which the call owns, and
// references to the caller's variables, which must outlive it.
class CallArgs
{
public:
    CallArgs &val(Variable *value);
    CallArgs &ref(Variable &variable);
    ExprList *list() { return &args; }

private:
    ExprList args;
};

// Releases every synoptic instance, resets the data pool, the data part and
// the debug switches of ZoltData, deletes every state archive of
// ZoltHistoryData (each only when the session has it loaded) and empties the
// platform's error log.
void resetExtensions(CtrlSession &session);
} // namespace ZoltFuzz
