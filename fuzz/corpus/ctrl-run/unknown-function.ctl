#uses "ZoltFrameTestExt"

int rc = NoSuchFunction(1);
