// zolt run: the script runner, through the real tool binary.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace
{

struct RunResult {
    int exitCode;
    QString out;
    QString err;
};

RunResult runZolt(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOLT_LIB_PATH", ZOLT_LIB_DIR);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TZ", "UTC");
    p.setProcessEnvironment(env);
    p.start(QString(ZOLT_BIN_DIR) + "/zolt", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString script(const char *name)
{
    return QString(ZOLT_FIXTURES_DIR) + "/ctrl-scripts/" + name;
}

// The script runs on after an error that reaches the error handler, as in
// CTRL (the last line prints after it); the exit status tells of the error.
TEST(RunTest, PrintsValuesAsJsonAndErrorsAsJsonLines)
{
    RunResult r = runZolt({"run", script("frame-calls.ctl")});
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.err);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << qPrintable(r.out);
    // The variable went in by reference; the Latin-1 name came back unchanged.
    EXPECT_EQ(lines[0],
              QString::fromUtf8(R"([2,[5,-3,42],["earlier","ERROR","FrameArgs(): café \"quoted\" \\",""]])"));
    EXPECT_EQ(lines[1], R"([1.5,-2,4000000000,true,"","2024-03-01T12:30:05.250",0.1,"ERROR"])");
    EXPECT_EQ(lines[2], R"([null,[1,"x",[1,2]],[],3])");
    EXPECT_EQ(lines[3], "[-1]");
    EXPECT_TRUE(r.err.contains(QString(R"({"prio":2,"type":3,"code":78,"notes":["%1:16","FrameArgs",)"
                                       R"("Argument inOut is not lvalue"]})")
                                   .arg(script("frame-calls.ctl"))))
        << qPrintable(r.err);
}

TEST(RunTest, ScriptProblemsGiveAClearMessage)
{
    struct Case {
        const char *script;
        int exitCode;
        QString message;
    } cases[] = {
        {"syntax-error.ctl", 2, script("syntax-error.ctl") + ":5: syntax error: expected ')' before '2'"},
        {"unterminated-string.ctl", 2,
         script("unterminated-string.ctl") + ":3: syntax error: unterminated string"},
        {"missing-brace.ctl", 2, script("missing-brace.ctl") + ":2: syntax error: main has no closing '}'"},
        {"deep-nesting.ctl", 2,
         script("deep-nesting.ctl") + ":2: syntax error: expression nested too deeply"},
        {"unknown-function.ctl", 2, script("unknown-function.ctl") + ":3: unknown function 'NoSuchFunction'"},
        {"missing-library.ctl", 1,
         script("missing-library.ctl") + ":1: cannot find library \"NoSuchLibrary\""},
        {"not-an-extension.ctl", 1, "is not a CTRL extension: it does not export getVersionString"},
    };
    for (const Case &c : cases) {
        RunResult r = runZolt({"run", script(c.script)});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
        EXPECT_TRUE(r.err.contains(c.message)) << c.script << ": " << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty()) << c.script; // nothing ran
    }
    RunResult r = runZolt({"run", "/nonexistent/script.ctl"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("cannot read /nonexistent/script.ctl")) << qPrintable(r.err);
}

} // namespace

namespace
{

QString readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path) << " is missing";
    return QString::fromUtf8(f.readAll());
}

// Every ZoltData function but the synoptic ones on the ring example, through
// the tool: standard output and the error lines against the committed files.
TEST(RunTest, GoldenRunOfEveryDataFunctionOnTheRing)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOLT_LIB_PATH", ZOLT_LIB_DIR);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(ZOLT_SOURCE_DIR);
    p.start(QString(ZOLT_BIN_DIR) + "/zolt", {"run", "tests/fixtures/ctrl-golden/ring-all-functions.ctl"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1); // the script's calls with names that do not exist
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QStringList errorLines;
    for (const QString &line : QString::fromUtf8(p.readAllStandardError()).split('\n')) {
        if (line.startsWith('{'))
            errorLines.append(line);
    }
    const QString golden = QString(ZOLT_FIXTURES_DIR) + "/ctrl-golden/ring-all-functions";
    EXPECT_EQ(out, readFile(golden + ".out"));
    EXPECT_EQ(errorLines.join('\n') + '\n', readFile(golden + ".err"));
}

} // namespace

namespace
{

// zolt load and zolt query, which drive the same functions through the host.
TEST(RunTest, LoadAndQueryCommands)
{
    const QString fixture = QString(ZOLT_FIXTURES_DIR) + "/ctrl-sectors";
    struct Case {
        QStringList args;
        int exitCode;
        QString out;
        QString err; // part of standard error
    } cases[] = {
        {{"load", fixture}, 0, "passive: 3 lines loaded\n", ""},
        {{"load", "/nonexistent/config"}, 1, "/nonexistent/config does not exist: ", ""},
        {{"query", fixture, "main-parts"}, 0, "MP1\nMP2\n", ""},
        {{"query", fixture, "sectors", "MP2"}, 0, "C\nD\n", ""},
        {{"query", fixture, "sectors", "MP2", "NOPE"},
         1,
         "",
         QString("zolt query: no main part named NOPE; `zolt query %1 main-parts` lists them\n")
             .arg(fixture)},
        {{"query", fixture, "devices", "D", "C"}, 0, QString::fromUtf8("VVS3\nVGD\nVVS2\nVPé\n"), ""},
        {{"query", fixture, "natures", "B", "C", "C"}, 0, "VVS 6\nVG 1\nVP 2\n", ""},
        {{"query", fixture, "location", QString::fromUtf8("VPé")}, 0, "P1 72.5\n", ""},
        {{"query", fixture, "sector-location", "VVS3"},
         0,
         "vacType: 1\nsector1: C\nsector2: D\nmainPart: MP2\nisBorder: true\n",
         ""},
        {{"query", fixture, "distance", "VVS3"}, 0, "10\n", ""},
        {{"query", fixture, "distance", "NOPE"}, 1, "", "zolt query: no equipment named NOPE; "},
        {{"query", fixture, "colour"}, 2, "", "unknown question or wrong arguments: colour"},
        {{"query", "/nonexistent/config", "main-parts"},
         1,
         "",
         "cannot load /nonexistent/config (passive -1"},
    };
    for (const Case &c : cases) {
        RunResult r = runZolt(c.args);
        const QString what = c.args.join(' ');
        EXPECT_EQ(r.exitCode, c.exitCode) << qPrintable(what) << "\n" << qPrintable(r.err);
        if (c.args.first() == "load") {
            EXPECT_TRUE(r.out.startsWith(c.out)) << qPrintable(what) << "\n" << qPrintable(r.out);
        } else {
            EXPECT_EQ(r.out, c.out) << qPrintable(what);
        }
        EXPECT_TRUE(r.err.contains(c.err)) << qPrintable(what) << "\n" << qPrintable(r.err);
    }
    RunResult loaded = runZolt({"load", fixture});
    EXPECT_TRUE(loaded.out.endsWith("active: loaded\n  2 main parts, 4 sectors, 1 controllers\n"))
        << qPrintable(loaded.out);
}

} // namespace

namespace
{

// A script on standard input, written in Latin-1 rather than UTF-8.
TEST(RunTest, ReadsTheScriptFromStandardInput)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOLT_LIB_PATH", ZOLT_LIB_DIR);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QString(ZOLT_BIN_DIR) + "/zolt", {"run", "-"});
    ASSERT_TRUE(p.waitForStarted(60000));
    p.write("string s = \"caf\xe9\";\nDebugN(s, makeDynUInt(1, \"2\"), makeDynBool(0, 1));\nDebugN(s[1]);\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1); // the error of line 3
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              QString::fromUtf8("[\"café\",[1,2],[false,true]]\n"));
    // Indexing a string is not part of the subset: reported at its line, the statement is dropped.
    EXPECT_TRUE(
        QString::fromUtf8(p.readAllStandardError()).contains(R"("notes":["stdin:3","","s is not a dyn"])"));
}

} // namespace

namespace
{

struct ChildResult {
    QProcess::ExitStatus status;
    int exitCode;
    QString out;
    QString err;
};

// zolt run - with the script on standard input; with stackKiB the tool runs
// under that stack limit, so that a runaway recursion crashes the child,
// never the suite.
ChildResult runScriptText(const QByteArray &text, int stackKiB = 0)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOLT_LIB_PATH", ZOLT_LIB_DIR);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    const QString zolt = QString(ZOLT_BIN_DIR) + "/zolt";
    if (stackKiB > 0)
        p.start("/bin/sh", {"-c", QString("ulimit -s %1 && exec \"$0\" run -").arg(stackKiB), zolt});
    else
        p.start(zolt, {"run", "-"});
    EXPECT_TRUE(p.waitForStarted(60000));
    p.write(text);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus(), p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Each assignment wraps a in one more dyn. Copying, freeing and printing such
// a value recurse, so past 100 levels the runner refuses to build it, and a
// small stack is enough.
TEST(RunTest, ValuesNestedBeyondTheLimitAreRefused)
{
    QByteArray text = "dyn_anytype a;\n";
    for (int i = 0; i < 2000; ++i)
        text += "a = makeDynAnytype(a);\n";
    text += "DebugN(a);\n";
    ChildResult r = runScriptText(text, 256);
    ASSERT_EQ(r.status, QProcess::NormalExit) << "the tool crashed";
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.err.left(500)); // the refusals reached the error handler
    // a kept 100 levels (the empty dyn it started as and 99 wrappings) inside DebugN's brackets.
    EXPECT_EQ(r.out.toStdString(), std::string(101, '[') + std::string(101, ']') + "\n");
    const QString refused = R"({"prio":2,"type":3,"code":51,"notes":["stdin:%1","makeDynAnytype",)"
                            R"("Value nested too deeply: more than 100 levels of dyn"]})";
    EXPECT_FALSE(r.err.contains(refused.arg(100))) << qPrintable(r.err.left(500));
    EXPECT_TRUE(r.err.contains(refused.arg(101))) << qPrintable(r.err.left(500));
    EXPECT_EQ(r.err.count("nested too deeply"), 1901);
}

// CTRL strings are Latin-1: a configuration directory whose name holds é loads
// through the CTRL functions from a script written in UTF-8 or in Latin-1; a
// character that Latin-1 lacks cannot be written in a string.
TEST(RunTest, ConfigurationPathsArriveAsLatin1)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QString::fromUtf8("caf\u00e9-config"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString fixture = QString(ZOLT_FIXTURES_DIR) + "/ctrl-sectors";
    for (const QString &file : QDir(fixture).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(fixture + "/" + file, dir + "/" + file)) << qPrintable(file);

    const QString script = QString("#uses \"ZoltData\"\n"
                                   "dyn_string passiveErrors, activeErrors;\n"
                                   "int passive = ZoltEqpInitPassive(\"%1\", passiveErrors);\n"
                                   "int active = ZoltEqpInitActive(\"%1\", activeErrors);\n"
                                   "DebugN(passive, active, passiveErrors, activeErrors);\n")
                               .arg(dir);
    for (const QByteArray &text : {script.toUtf8(), script.toLatin1()}) {
        ChildResult r = runScriptText(text);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out.toStdString(), "[3,1,[],[]]\n") << qPrintable(r.err);
    }

    ChildResult beyond = runScriptText(QString::fromUtf8("string s = \"\u0142\";\n").toUtf8());
    EXPECT_EQ(beyond.exitCode, 2);
    EXPECT_TRUE(
        beyond.err.contains(QString::fromUtf8("stdin:1: syntax error: '\u0142' in a string is not a Latin-1 "
                                              "character")))
        << qPrintable(beyond.err);
}

} // namespace
