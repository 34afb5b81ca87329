/*
 * Keeps one element per name: dpes owns them, dpeIndex finds them.
 */
#include "ArchiveDp.h"

ArchiveDp::~ArchiveDp()
{
    qDeleteAll(dpes);
}

ArchiveDpe *ArchiveDp::findOrAddDpe(const QString &dpeName)
{
    // A new name gets a null entry, filled below.
    ArchiveDpe *&slot = dpeIndex[dpeName];
    if (!slot) {
        slot = new ArchiveDpe(dpeName);
        dpes.append(slot);
    }
    return slot;
}
