#uses "ZoltNoEntryTestExt"
DebugN(1);
