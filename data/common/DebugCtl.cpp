/*
 * Holds the process-wide debug switches, all off at start, and opens the dump files. Dumps depend
 * on the data path being set first, not on any switch.
 */
#include "DebugCtl.h"

#include "RegularFile_p.h"

#include <QDebug>
#include <QDir>
#include <QFile>

bool DebugCtl::data = false;
bool DebugCtl::mainView = false;
bool DebugCtl::axis = false;
bool DebugCtl::history = false;
bool DebugCtl::synoptic = false;
bool DebugCtl::profile = false;
bool DebugCtl::sms = false;

namespace
{
QString &dataPathStorage()
{
    // Built on first use, so the path is usable even during the initialisation of other static
    // objects.
    static QString path;
    return path;
}
} // namespace

const QString &DebugCtl::getDataPath()
{
    return dataPathStorage();
}

void DebugCtl::setDataPath(const QString &path)
{
    dataPathStorage() = path;
}

bool DebugCtl::setMode(const QString &mode, bool flag)
{
    // Each name is paired with the address of its switch, so a new switch needs a row here before
    // setMode can reach it. The comparison is case-sensitive.
    static const struct {
        const char *name;
        bool *flag;
    } modes[] = {{"data", &data},         {"mainView", &mainView}, {"axis", &axis}, {"history", &history},
                 {"synoptic", &synoptic}, {"profile", &profile},   {"sms", &sms}};
    for (const auto &m : modes) {
        if (mode == QLatin1String(m.name)) {
            *m.flag = flag;
            return true;
        }
    }
    // The constant true prints this whatever the switches say.
    message(true, QString("Unknown mode <%1> for DebugCtl\n").arg(mode));
    return false;
}

void DebugCtl::message(bool flag, const QString &text)
{
    if (flag)
        qDebug().noquote() << text;
}

bool DebugCtl::openForWriting(const QString &fileName, QFile &file)
{
    const QString &path = getDataPath();
    if (path.isEmpty())
        return false;
    const QString dirName = path + QLatin1String("/debug_info");
    if (!QDir().mkpath(dirName))
        return false;
    // The dumps are written while the data pool is locked: a FIFO in their
    // place must not make the write wait for a reader.
    QString reason;
    // The reason for a refusal is dropped; callers learn only that the open failed.
    return openRegularFile(file, dirName + QLatin1Char('/') + fileName,
                           QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text, reason);
}
