#uses "ZoltFrameTestExt"
main()
{
  int rc = 1;
  rc = FrameArgs("x", 1 2);
}
