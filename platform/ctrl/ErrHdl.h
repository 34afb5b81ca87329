#pragma once
// The platform's error handling: a process-wide log of every error record
// handed in, and an optional listener that sees each record as it arrives
// (the tool prints them). Not synchronised: the platform calls extensions
// one at a time.
#include "ErrClass.h"
#include "ZoltCtrlPlatformExport.h"

#include <functional>
#include <vector>

class ZOLTCTRLPLATFORM_EXPORT ErrHdl
{
public:
    using Listener = std::function<void(const ErrClass &)>;

    // Keeps a copy of the record.
    static void error(const ErrClass &err);
    static const std::vector<ErrClass> &getLog();
    static void clearLog();
    // Replaces the listener; an empty one removes it.
    static void setListener(const Listener &listener);

    ErrHdl() = delete;
};
