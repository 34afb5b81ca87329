#pragma once
// Data the platform may attach to a call for the extension; opaque here.
#include "ZoltCtrlPlatformExport.h"

class ZOLTCTRLPLATFORM_EXPORT ExternData
{
public:
    virtual ~ExternData();
};
