#pragma once
// For the targets that go through the zolt tool's CTRL session: putting every
// extension back into its initial state after an input, since the libraries
// stay loaded and their registries would carry one input's state into the
// next. Calls are built with the tool's CtrlCall.
class CtrlSession;

namespace ZoltFuzz
{
// Releases every synoptic instance, resets the data pool, the data part and
// the debug switches of ZoltData, deletes every state archive of
// ZoltHistoryData (each only when the session has it loaded) and empties the
// platform's error log.
void resetExtensions(CtrlSession &session);
} // namespace ZoltFuzz
