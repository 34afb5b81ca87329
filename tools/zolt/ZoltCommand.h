#pragma once
// A sub-command of the zolt tool. Each command lives in its own source file and
// registers itself with a static ZoltCommand object, so adding a command never
// touches the dispatcher.
#include <QList>
#include <QString>
#include <QStringList>

class ZoltCommand
{
public:
    // args: the command's own arguments (without "zolt" and the command name).
    // Returns the process exit status.
    using Handler = int (*)(const QStringList &args);

    // purpose: one line for the tool's help; usage: the command's synopsis
    // without "zolt"; example: a complete command line.
    ZoltCommand(const char *name, const char *purpose, const char *usage, const char *example,
                Handler handler);

    static const QList<const ZoltCommand *> &all();
    static const ZoltCommand *find(const QString &name);

    const char *name;
    const char *purpose;
    const char *usage;
    const char *example;
    Handler handler;
};
