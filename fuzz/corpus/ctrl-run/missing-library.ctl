#uses "NoSuchLibrary"
DebugN(1);
