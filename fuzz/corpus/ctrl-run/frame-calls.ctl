// Calls the frame's test extension the way a panel script does.
#uses "ZoltFrameTestExt"

main()
{
  dyn_int inOut = makeDynInt(5, -3);
  dyn_string exceptionInfo = makeDynString("earlier");
  string name = "café \"quoted\" \\";
  int rc = FrameArgs(name, "42", inOut, exceptionInfo);
  DebugN(rc, inOut, exceptionInfo);
  DebugN(1.5, -2, 4000000000, true, "", makeTime(2024, 3, 1, 12, 30, 5, 250), 0.1, exceptionInfo[2]);
  anytype nothing;
  dyn_anytype mixed = makeDynAnytype(1, "x", makeDynInt(1, 2));
  dyn_dyn_anytype table;
  DebugN(nothing, mixed, table, dynlen(mixed));
  rc = FrameArgs(name, 1, makeDynInt(), exceptionInfo);
  DebugN(rc);
}
