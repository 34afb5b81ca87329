// Every function of ZoltData except the synoptic ones, on the ring example,
// main paths and errors. Run from the source directory.
#uses "ZoltData"

main()
{
  DebugN("ZoltReset", ZoltReset());
  DebugN("ZoltSetDebugMode", ZoltSetDebugMode("data", false), ZoltSetDebugMode("Data", true));
  DebugN("ZoltSetDataPart", ZoltSetDataPart(""));

  dyn_string exceptionInfo;
  int rc = ZoltEqpInitPassive("examples/ring", exceptionInfo);
  DebugN("ZoltEqpInitPassive", rc, exceptionInfo);
  rc = ZoltEqpInitActive("examples/ring", exceptionInfo);
  DebugN("ZoltEqpInitActive", rc, exceptionInfo);
  // A second passive load answers the number of lines without loading again.
  rc = ZoltEqpInitPassive("examples/ring", exceptionInfo);
  DebugN("ZoltEqpInitPassive again", rc, exceptionInfo);

  dyn_string mainParts;
  rc = ZoltGetAllMainParts(mainParts);
  DebugN("ZoltGetAllMainParts", rc, mainParts);

  dyn_string sectors;
  rc = ZoltGetSectorsOfMainParts(makeDynString("ARC12", "IR1"), sectors);
  DebugN("ZoltGetSectorsOfMainParts", rc, sectors);
  dyn_string none;
  rc = ZoltGetSectorsOfMainParts(makeDynString("IR1", "NOPE"), none);
  DebugN("ZoltGetSectorsOfMainParts unknown", rc, none);

  dyn_string devices;
  rc = ZoltGetDevicesAtSectors(sectors, devices);
  DebugN("ZoltGetDevicesAtSectors", rc, devices);
  rc = ZoltGetDevicesAtSectors(makeDynString("NOPE"), devices);
  DebugN("ZoltGetDevicesAtSectors unknown", rc, devices);

  dyn_string natures;
  dyn_int counts;
  rc = ZoltGetDeviceNatureCountsAtSectors(sectors, natures, counts);
  DebugN("ZoltGetDeviceNatureCountsAtSectors", rc, natures, counts);

  dyn_string sourceInfo;
  rc = ZoltEqpSetActiveSrcIndex("VVS.100.R", 2, sourceInfo);
  DebugN("ZoltEqpSetActiveSrcIndex", rc, sourceInfo);
  rc = ZoltEqpSetActiveSrcIndex("VVS.100.R", 5, sourceInfo);
  DebugN("ZoltEqpSetActiveSrcIndex bad index", rc, sourceInfo);
  rc = ZoltEqpSetActiveSrcName("VVS.100.R", "VGPB.95.R", sourceInfo);
  DebugN("ZoltEqpSetActiveSrcName", rc, sourceInfo);
  rc = ZoltEqpSetActiveSrcName("NOPE", "VGPB.95.R", sourceInfo);
  DebugN("ZoltEqpSetActiveSrcName unknown", rc, sourceInfo);

  string partition;
  float coord;
  rc = ZoltEqpLocation("VGPB.105.R", partition, coord);
  DebugN("ZoltEqpLocation", rc, partition, coord);
  rc = ZoltEqpLocation("NOPE", partition, coord);
  DebugN("ZoltEqpLocation unknown", rc, partition, coord);

  int vac;
  string sector1, sector2, mainPart;
  bool isBorder;
  rc = ZoltEqpSectorLocation("VVS.100.R", vac, sector1, sector2, mainPart, isBorder);
  DebugN("ZoltEqpSectorLocation", rc, vac, sector1, sector2, mainPart, isBorder);
  rc = ZoltEqpSectorLocation("VGPB.105.R", vac, sector1, sector2, mainPart, isBorder);
  DebugN("ZoltEqpSectorLocation one sector", rc, vac, sector1, sector2, mainPart, isBorder);

  float distance;
  rc = ZoltEqpAccessPointDistance("VVS.TL2.50", distance);
  DebugN("ZoltEqpAccessPointDistance", rc, distance);
  rc = ZoltEqpAccessPointDistance("NOPE", distance);
  DebugN("ZoltEqpAccessPointDistance unknown", rc, distance);

  // A constant where the function writes its result.
  rc = ZoltGetAllMainParts(makeDynString());
  DebugN("ZoltGetAllMainParts constant", rc);

  DebugN("ZoltReset", ZoltReset());
  dyn_string after;
  DebugN("ZoltGetAllMainParts after reset", ZoltGetAllMainParts(after), after);
}
