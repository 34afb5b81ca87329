// The reader of the vacuum common configuration file of the circular
// machine on an in-memory document.
#include "ReaderFuzz.h"
#include "VacConfigParser_p.h"

#include <KyrRegion.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ZoltFuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<KyrRegion *> ipRegions, arcRegions, beamRegions;
    {
        VacConfigParser parser;
        ZoltFuzz::readDocument(parser, ZoltFuzz::bytes(data, size));
        parser.takeRegions(ipRegions, arcRegions, beamRegions);
    }
    qDeleteAll(ipRegions);
    qDeleteAll(arcRegions);
    qDeleteAll(beamRegions);
    return 0;
}
