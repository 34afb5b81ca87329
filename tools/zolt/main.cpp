// zolt: drives the extensions the way the platform would, without the platform.
#include "ZoltCommand.h"

#include <ZoltOffscreen.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

#ifndef ZOLT_VERSION
#define ZOLT_VERSION "unknown"
#endif

namespace
{
// The list is created on first use, so static ZoltCommand objects in other source files can
// register before main starts, whatever order those files are initialised in.
QList<const ZoltCommand *> &registry()
{
    static QList<const ZoltCommand *> commands;
    return commands;
}

void printHelp(QTextStream &out)
{
    out << "usage: zolt COMMAND [ARGS...]    drive the Zolt extensions without the platform\n"
           "       zolt COMMAND --help       the options of one command\n"
           "       zolt --version\n\ncommands:\n";
    // Sorts a copy, because registration order across source files is not fixed and the registry
    // itself must stay as it is.
    QList<const ZoltCommand *> commands = ZoltCommand::all();
    std::sort(commands.begin(), commands.end(),
              [](const ZoltCommand *a, const ZoltCommand *b) { return qstrcmp(a->name, b->name) < 0; });
    for (const ZoltCommand *c : commands) {
        // Two spaces plus a name padded to 10 put the purpose in column 12, level with the lines
        // below. Longer names are not cut.
        out << "  " << QString::fromLatin1(c->name).leftJustified(10) << c->purpose << "\n"
            << "            zolt " << c->usage << "\n"
            << "            e.g. " << c->example << "\n";
    }
    out << "\nExit status: 0 done, 1 failed (a load, a name that does not exist, a file),\n"
           "2 usage mistake. Extension libraries are searched in ZOLT_LIB_PATH, then in\n"
           "../lib beside the tool; ZoltData is always the copy the tool is linked with.\n";
}
} // namespace

// Stores the bare this pointer and the string pointers, so the object and its texts must live as
// long as the registry is used, as a static object with literals does.
ZoltCommand::ZoltCommand(const char *name, const char *purpose, const char *usage, const char *example,
                         Handler handler)
    : name(name), purpose(purpose), usage(usage), example(example), handler(handler)
{
    registry().append(this);
}

const QList<const ZoltCommand *> &ZoltCommand::all()
{
    return registry();
}

const ZoltCommand *ZoltCommand::find(const QString &name)
{
    // The match is exact and case-sensitive. If two commands share a name, the one registered
    // first wins.
    for (const ZoltCommand *c : registry()) {
        if (name == QLatin1String(c->name))
            return c;
    }
    return nullptr;
}

int main(int argc, char **argv)
{
    // Widgets and fonts need a platform plug-in. The tool never opens a
    // window, so it always takes the offscreen one: a display that is set but
    // gone (a stale DISPLAY) would otherwise abort every command.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    zoltSetUpOffscreenPlatform();
    // Declared before app and therefore destroyed after it, so the directory outlives everything
    // the application does.
    const std::unique_ptr<QTemporaryDir> runtimeDir = zoltSetUpRuntimeDir();
    QApplication app(argc, argv);
    zoltSetUpOffscreenFont();
    QStringList args = app.arguments();
    args.removeFirst();

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty()) {
        // A missing command is a usage mistake, so the help goes to stderr with status 2. Help
        // that was asked for goes to stdout with status 0.
        printHelp(err);
        return 2;
    }
    // Looks at the first argument only, so "zolt COMMAND --help" reaches the command's own
    // handler.
    if (args.first() == "--help" || args.first() == "-h" || args.first() == "help") {
        printHelp(out);
        return 0;
    }
    if (args.first() == "--version") {
        out << "zolt " << ZOLT_VERSION << "\n";
        return 0;
    }
    const ZoltCommand *command = ZoltCommand::find(args.first());
    if (!command) {
        err << "zolt: unknown command '" << args.first() << "' (see zolt --help)\n";
        return 2;
    }
    args.removeFirst();
    return command->handler(args);
}
