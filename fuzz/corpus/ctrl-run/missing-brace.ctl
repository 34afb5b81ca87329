#uses "ZoltFrameTestExt"
main()
{
  int rc = 1;
