// The machine configuration reader on an in-memory document.
#include "ConfigParser_p.h"
#include "ReaderFuzz.h"

#include <DataPool.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ZoltFuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        ConfigParser parser; // deletes the lines it read
        ZoltFuzz::readDocument(parser, ZoltFuzz::bytes(data, size));
    }
    // The functional-type wildcards the document declared.
    DataPool::getInstance().reset(true);
    return 0;
}
