// A shared library that is not a CTRL extension: it exports neither entry point.
extern "C" __attribute__((visibility("default"))) int notAnExtension()
{
    return 1;
}
