main()
{
  DebugN("never closed);
}
