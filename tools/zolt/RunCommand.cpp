// zolt run SCRIPT: runs a CTRL script against the extension libraries.
#include "CtrlScript.h"
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include <QFile>
#include <QTextStream>

namespace
{
// Both --help and every usage mistake print this text, the first to standard output with status 0,
// the second to standard error with status 2. The exit statuses it promises are the return values
// of runScript(), so the two change together.
const char *const usageText =
    "usage: zolt run SCRIPT    (SCRIPT may be - for standard input)\n"
    "Runs a script in a subset of CTRL against the extension libraries, calling\n"
    "their functions as a panel script does. The subset:\n"
    "  #uses \"ZoltData\", #uses \"ZoltHistoryData\"   loads an extension library\n"
    "  declarations with an optional initialiser, of the types bool int uint float\n"
    "    string time anytype dyn_bool dyn_int dyn_uint dyn_float dyn_string dyn_time\n"
    "    dyn_anytype dyn_dyn_anytype\n"
    "  assignments, and calls as statements or initialisers: a variable passed where\n"
    "    the function declares a reference goes in as the variable itself\n"
    "  literals: integers and floats with an optional sign, \"strings\" (escapes \\\" \\\\\n"
    "    \\n \\t; Latin-1 characters only, as CTRL strings are), true, false\n"
    "  an element of a dyn variable: name[index]\n"
    "  builtins: DebugN(a, b, ...) prints one line, a JSON array of the values;\n"
    "    makeDynString, makeDynInt, makeDynUInt, makeDynFloat, makeDynBool,\n"
    "    makeDynTime, makeDynAnytype; makeTime(year, month, day, hour, minute,\n"
    "    second, millisecond) in local time; dynlen\n"
    "  // and /* */ comments; an optional main() { ... } around the statements\n"
    "Errors that reach the platform's error handler are printed to standard error,\n"
    "one JSON object a line: {\"prio\":2,\"type\":3,\"code\":75,\"notes\":[\"<script>:<line>\",\n"
    "\"<function>\",\"<message>\"]}. As in CTRL, the script runs on after such an error.\n"
    "Exit status 0 when no error reached the error handler, 1 when any did (or the\n"
    "script or a library cannot be read), 2 for a syntax error or a usage mistake.\n";

// Returns the exit status. The steps build on each other: parse() takes the source,
// loadLibraries() comes next, and resolve() runs only once the libraries are in, so nothing of the
// script is executed before all three succeed.
int runScript(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() == 1 && (args.first() == "--help" || args.first() == "-h")) {
        out << usageText;
        return 0;
    }
    // Only the first mistake found is reported. A lone "-" passes the option test and means
    // standard input, while "-x" is refused as an unknown option.
    QString mistake;
    if (args.isEmpty())
        mistake = "no script given";
    else if (args.size() > 1)
        mistake = "more than one script given";
    else if (args.first().startsWith('-') && args.first() != "-")
        mistake = QString("unknown option %1").arg(args.first());
    if (!mistake.isEmpty()) {
        err << "zolt run: " << mistake << "\n" << usageText;
        return 2;
    }
    const QString path = args.first();
    QFile file;
    bool opened;
    // Wraps the stream that is already open instead of opening a file by name, so no file name is
    // set in this case.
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
    // Standard input has no path, so the script goes by the name "stdin" there. The session is
    // declared first and therefore outlives the script that uses it.
    CtrlScript script(session, path == "-" ? QString("stdin") : path);
    if (!script.parse(source)) {
        err << "zolt run: " << script.getError() << "\n";
        return 2;
    }
    // A library that fails to load gives status 1, whereas failures of parse() and resolve() count
    // as mistakes in the script and give 2.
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
    // run() returns nothing, so the outcome is read from the session. The count is folded to 0 or
    // 1: three errors give 1, because 2 is kept for syntax and usage mistakes.
    return session.getErrorCount() > 0 ? 1 : 0;
}

const ZoltCommand command("run", "run a CTRL script (a subset) against the extension libraries",
                          "run SCRIPT|-", "zolt run tests/fixtures/ctrl-golden/ring-all-functions.ctl",
                          runScript);
} // namespace
