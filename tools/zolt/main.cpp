// zolt: drives the extensions the way the platform would, without the platform.
#include "ZoltCommand.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
QList<const ZoltCommand *> &registry()
{
    static QList<const ZoltCommand *> commands;
    return commands;
}

void printHelp(QTextStream &out)
{
    out << "usage: zolt COMMAND [ARGS...]\n\ncommands:\n";
    QList<const ZoltCommand *> commands = ZoltCommand::all();
    std::sort(commands.begin(), commands.end(),
              [](const ZoltCommand *a, const ZoltCommand *b) { return qstrcmp(a->name, b->name) < 0; });
    for (const ZoltCommand *c : commands) {
        out << "  " << c->usage << "\n      e.g. " << c->example << "\n";
    }
}
} // namespace

ZoltCommand::ZoltCommand(const char *name, const char *usage, const char *example, Handler handler)
    : name(name), usage(usage), example(example), handler(handler)
{
    registry().append(this);
}

const QList<const ZoltCommand *> &ZoltCommand::all() { return registry(); }

const ZoltCommand *ZoltCommand::find(const QString &name)
{
    for (const ZoltCommand *c : registry()) {
        if (name == QLatin1String(c->name))
            return c;
    }
    return nullptr;
}

int main(int argc, char **argv)
{
    // Widgets and fonts need a platform plug-in; without a display use the offscreen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h" || args.first() == "help") {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    const ZoltCommand *command = ZoltCommand::find(args.first());
    if (!command) {
        err << "zolt: unknown command '" << args.first() << "' (see zolt --help)\n";
        return 2;
    }
    args.removeFirst();
    return command->handler(args);
}
