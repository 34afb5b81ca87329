#uses "ZoltHistoryData"
// A panel script stepping through the history of one valve.
main()
{
  dyn_string exceptionInfo;
  int id = ZoltStateArchiveCreate();
  dyn_time times = makeDynTime(makeTime(2026, 3, 2, 10, 0, 0, 0), makeTime(2026, 3, 2, 10, 0, 0, 500), makeTime(2026, 3, 2, 10, 0, 1, 0));
  int rc = ZoltStateArchiveSetValues(id, "VVS.A1", ".RR1", makeDynAnytype(1, 2.5, true), times, exceptionInfo);
  ZoltStateArchiveSetValues(id, "VVS.A1", ".MODE", makeDynAnytype("7"), makeDynTime(makeTime(2026, 3, 2, 10, 0, 0, 500)), exceptionInfo);
  ZoltStateArchiveProcess(id, exceptionInfo);
  dyn_time all;
  ZoltStateArchiveGetAllTs(id, all, exceptionInfo);
  DebugN(id, rc, all);
  dyn_string dpes;
  dyn_anytype values;
  int n = ZoltStateArchiveGetValues(id, "VVS.A1", makeTime(2026, 3, 2, 10, 0, 1, 0), dpes, values, exceptionInfo);
  DebugN(n, dpes, values);
  time prev;
  int found = ZoltStateArchiveGetPreviousTs(id, "VVS.A1", makeTime(2026, 3, 2, 10, 0, 0, 700), prev, exceptionInfo);
  int prevIdx;
  int nextIdx;
  int k = ZoltStateArchiveNeighbourIndexes(id, "VVS.A1", makeTime(2026, 3, 2, 10, 0, 0, 700), prevIdx, nextIdx, exceptionInfo);
  DebugN(found, prev, k, prevIdx, nextIdx);
  DebugN(ZoltStateArchiveDelete(id, exceptionInfo), ZoltStateArchiveDelete(id, exceptionInfo), exceptionInfo);
}
