// Geometry parameters at the edge of int (a passive height of 2147483647):
// the build refuses them instead of overflowing the layout.
#uses "ZoltData"
main()
{
  dyn_string exceptionInfo;
  int rc = ZoltEqpInitPassive("examples/lines", exceptionInfo);
  rc = ZoltEqpInitActive("examples/lines", exceptionInfo);
  int id = ZoltSynCreate(".", 1, "DejaVu Sans", 8, 50);
  rc = ZoltSynSetCommonGeomParams(id, 10, 0, 5, 20, 3, exceptionInfo);
  rc = ZoltSynSetElementGeomParams(id, 4, 2147483647, 2, 8, exceptionInfo);
  rc = ZoltSynSetAreaMainPart(id, "XTY", exceptionInfo);
  dyn_string allTypeNames;
  string panelFileName;
  rc = ZoltSynBuild(id, makeDynString(), false, allTypeNames, panelFileName, exceptionInfo);
  dyn_dyn_anytype widgets;
  rc = ZoltSynSetViewArea(id, 0, 0, 800, 400, widgets, exceptionInfo);
  DebugN(rc, panelFileName, exceptionInfo);
}
