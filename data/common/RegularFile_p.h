#pragma once
// Opening files that the library reads or writes while the data pool is
// locked: only regular files, and never in a way that waits on the outside
// world.
#include <QFile>
#include <QString>

// Opens fileName with mode (ReadOnly, or WriteOnly with Truncate, creating the
// file) when it is a regular file. A FIFO, a device, a socket or a directory
// is refused before it is opened, as opening or reading it can wait for ever
// for the other side; one swapped in after that check is refused as well.
// False with the reason in `reason` (the system's text, or "not a regular file").
bool openRegularFile(QFile &file, const QString &fileName, QIODevice::OpenMode mode, QString &reason);
