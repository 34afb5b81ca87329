#pragma once
// The CTRL extension of the equipment data library: loads the model, answers
// location and membership questions, switches active sources and debug output,
// and (through the synoptic functions) drives the panel generator.
#include "ZoltExternHdl.h"

class ZoltData : public ZoltExternHdl
{
public:
    explicit ZoltData(BaseExternHdl *next);

    const Variable *execute(CallRecord &call) override;
    using ZoltExternHdl::execute;

private:
    int reset(CallRecord &call);
    int setDataPart(CallRecord &call);
    int initPassive(CallRecord &call);
    int initActive(CallRecord &call);
    int getAllMainParts(CallRecord &call);
    int getSectorsOfMainParts(CallRecord &call);
    int getDevicesAtSectors(CallRecord &call);
    int getDeviceNatureCountsAtSectors(CallRecord &call);
    int setActiveSrcIndex(CallRecord &call);
    int setActiveSrcName(CallRecord &call);
    int eqpLocation(CallRecord &call);
    int eqpSectorLocation(CallRecord &call);
    int eqpAccessPointDistance(CallRecord &call);
    int setDebugMode(CallRecord &call);

    // The synoptic functions (entries 13 to 21).
    int synSetViewArea(CallRecord &call);
    int synCreate(CallRecord &call);
    int synSetAreaMainPart(CallRecord &call);
    int synSetAreaSectors(CallRecord &call);
    int synGetInterlockNames(CallRecord &call);
    int synBuild(CallRecord &call);
    int synRelease(CallRecord &call);
    int synSetCommonGeomParams(CallRecord &call);
    int synSetElementGeomParams(CallRecord &call);
};
