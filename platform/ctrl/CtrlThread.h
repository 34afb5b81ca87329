#pragma once
// A CTRL script thread as the extensions see it: where it is in its script
// (used to identify the caller in error records) and its last-error list.
#include "CharString.h"
#include "ErrClass.h"
#include "ZoltCtrlPlatformExport.h"

#include <vector>

class ZOLTCTRLPLATFORM_EXPORT CtrlThread
{
public:
    explicit CtrlThread(const CharString &location = CharString()) : location(location) {}

    // "<script>:<line>" of the statement being run.
    const CharString &getLocation() const { return location; }
    void setLocation(const CharString &newLocation) { location = newLocation; }

    void clearLastError() { lastErrors.clear(); }
    // Keeps a copy of the record; null is ignored.
    void appendLastError(const ErrClass *err)
    {
        if (err)
            lastErrors.push_back(*err);
    }
    const std::vector<ErrClass> &getLastErrors() const { return lastErrors; }

private:
    CharString location;
    std::vector<ErrClass> lastErrors;
};
