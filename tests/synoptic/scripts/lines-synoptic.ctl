// The synoptic of one main part of the straight lines through the nine
// functions: create, area, build, the view rows of the whole panel, rebuild,
// release. Run with examples/ reachable from the working directory; the panel
// files go to panels/ there.
#uses "ZoltData"

main()
{
  dyn_string exceptionInfo;
  DebugN("ZoltEqpInitPassive", ZoltEqpInitPassive("examples/lines", exceptionInfo), exceptionInfo);
  DebugN("ZoltEqpInitActive", ZoltEqpInitActive("examples/lines", exceptionInfo), exceptionInfo);

  int id = ZoltSynCreate("panels", 1, "DejaVu Sans", 10, 50);
  DebugN("ZoltSynCreate", id);
  dyn_string allTypeNames;
  string panelFileName;
  int rc = ZoltSynBuild(id, makeDynString("VGP", "VVS"), false, allTypeNames, panelFileName, exceptionInfo);
  DebugN("ZoltSynBuild without area", rc, panelFileName, exceptionInfo);
  dyn_string none;
  rc = ZoltSynSetAreaMainPart(id, "NOPE", none);
  DebugN("ZoltSynSetAreaMainPart unknown", rc, none);
  dyn_string exc;
  rc = ZoltSynSetAreaMainPart(id, "XT", exc);
  DebugN("ZoltSynSetAreaMainPart", rc, exc);

  dyn_string interlockNames;
  rc = ZoltSynGetInterlockNames(id, interlockNames, exc);
  DebugN("ZoltSynGetInterlockNames", rc, interlockNames, exc);

  rc = ZoltSynBuild(id, makeDynString("VGP", "VVS"), false, allTypeNames, panelFileName, exc);
  DebugN("ZoltSynBuild", rc, allTypeNames, panelFileName, exc);

  dyn_dyn_anytype widgetList;
  rc = ZoltSynSetViewArea(id, 0, 0, 10000, 10000, widgetList, exc);
  DebugN("ZoltSynSetViewArea whole panel", rc, widgetList, exc);
  rc = ZoltSynSetViewArea(id, 0, 0, 10000, 10000, widgetList, exc);
  DebugN("ZoltSynSetViewArea same rectangle", rc, widgetList, exc);
  rc = ZoltSynSetViewArea(id, 0, 0, 100, 10000, widgetList, exc);
  DebugN("ZoltSynSetViewArea left part", rc, widgetList, exc);

  dyn_string natures;
  rc = ZoltSynBuild(id, makeDynString("VGP", "VVS"), false, natures, panelFileName, exc);
  DebugN("ZoltSynBuild again", rc, natures, panelFileName, exc);
  rc = ZoltSynSetViewArea(id, 0, 0, 10000, 10000, widgetList, exc);
  DebugN("ZoltSynSetViewArea after rebuild", rc, widgetList, exc);

  rc = ZoltSynRelease(id, exc);
  DebugN("ZoltSynRelease", rc, exc);
  rc = ZoltSynRelease(id, exc);
  DebugN("ZoltSynRelease again", rc, exc);
  rc = ZoltSynSetViewArea(id, 0, 0, 10000, 10000, widgetList, exc);
  DebugN("ZoltSynSetViewArea released", rc, widgetList, exc);
  DebugN("ZoltSynCreate next", ZoltSynCreate("panels", 1, "DejaVu Sans", 10, 50));
}
