// Found by the ctrl-run campaign: a view area far beyond int (x 9e50, width
// 100000) after builds of the lines example; the rectangle overflowed.
#uses "ZoltData"
main()
{
  dyn_string exceptionInfo;
  int rc = ZoltEqpInitPassive("examples/lines", exceptionInfo);
  rc = ZoltEqpInitActive("examples/lines", exceptionInfo);
  int id = ZoltSynCreate(".", 1, "DejaVu Sans", 8, 50);
  rc = ZoltSynSetCommonGeomParams(id, 10, +0, 5, 20, 3, exceptionInfo);
  rc = ZoltSynSetElementGeomParams(id, 4, 10, 2, 8, exceptionInfo);
  rc = ZoltSynSetAreaMainPart(id, "XT", exceptionInfo);
  dyn_string interlocks, allTypeNames;
  rc = ZoltSynGetInterlockNames(id, interlocks, exceptionInfo);
  string panelFileName;
  rc = ZoltSynBuild(id, makeDynString(), false, allTypeNames, panelFileName, exceptionInfo);
  dyn_dyn_anytype widgets;
  rc = ZoltSynSetViewArea(id, 5, 0, 800, 400, widgets, exceptionInfo);
  DebugN(rc, panelFileName, allTypeNames, dynlen(widgets), interlocks, exceptionInfo);
  rc = ZoltSynSetAreaSectors(id, "S.RB2.1", "S.RB2.2", exceptionInfo);
  rc = ZoltSynBuild(id, makeDynString("VVS"), true, allTypeNames, panelFileName, exceptionInfo);
  rc = ZoltSynSetViewArea(id,9e50, 20, 100000, 5, widgets, exceptionInfo);
  DebugN(rc, panelFileName, dynlen(widgets), exceptionInfo);
  rc = ZoltSynRelease(id, exceptionInfo);
  rc = ZoltSynRelease(id, exceptionInfo);
  DebugN(rc, exceptionInfo);
}
