// zolt run SCRIPT: runs a CTRL script against the extension libraries.
#include "CtrlScript.h"
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include <QFile>
#include <QTextStream>

namespace
{
int runScript(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: zolt run SCRIPT   (SCRIPT may be - for standard input)\n";
        return 2;
    }
    const QString path = args.first();
    QFile file;
    bool opened;
    if (path == "-")
        opened = file.open(stdin, QIODevice::ReadOnly);
    else {
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        err << "zolt run: cannot read " << path << ": " << file.errorString() << "\n";
        return 1;
    }
    const QByteArray source = file.readAll();

    CtrlSession session;
    CtrlScript script(session, path == "-" ? QString("stdin") : path);
    if (!script.parse(source)) {
        err << "zolt run: " << script.getError() << "\n";
        return 2;
    }
    if (!script.loadLibraries()) {
        err << "zolt run: " << script.getError() << "\n";
        return 1;
    }
    if (!script.resolve()) {
        err << "zolt run: " << script.getError() << "\n";
        return 2;
    }
    err.flush();
    script.run(out);
    out.flush();
    return 0;
}

const ZoltCommand command("run", "run a CTRL script (a subset) against the extension libraries",
                          "run SCRIPT|-", "zolt run tests/fixtures/ctrl-golden/ring-all-functions.ctl",
                          runScript);
} // namespace
