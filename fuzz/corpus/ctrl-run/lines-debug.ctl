// The straight lines example with the data dumps on and a data part chosen.
#uses "ZoltData"
#uses "ZoltHistoryData"
dyn_string exceptionInfo;
ZoltSetDebugMode("data", true);
ZoltSetDataPart("DPB");
int rc = ZoltEqpInitPassive("examples/lines", exceptionInfo);
rc = ZoltEqpInitActive("examples/lines", exceptionInfo);
dyn_string mainParts, sectors, devices;
rc = ZoltGetAllMainParts(mainParts);
rc = ZoltGetSectorsOfMainParts(mainParts, sectors);
rc = ZoltGetDevicesAtSectors(sectors, devices);
DebugN(rc, mainParts, sectors, dynlen(devices), makeTime(2026, 3, 2, 10, 0, 0, 500), 1.5e-3, -7u);
int id = ZoltStateArchiveCreate();
rc = ZoltStateArchiveSetValues(id, "V1", ".A", makeDynAnytype(1, "x", true, 2.5), makeDynTime(makeTime(2026, 1, 1, 0, 0, 0, 0), makeTime(2026, 1, 1, 0, 0, 0, 1), makeTime(2025, 1, 1, 0, 0, 0, 0), makeTime(2026, 1, 1, 0, 0, 0, 0)), exceptionInfo);
rc = ZoltStateArchiveProcess(id, exceptionInfo);
dyn_time times;
rc = ZoltStateArchiveGetAllTs(id, times, exceptionInfo);
DebugN(rc, times, exceptionInfo);
