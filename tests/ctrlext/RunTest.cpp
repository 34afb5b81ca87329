// zolt run: the script runner, through the real tool binary.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace {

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
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString script(const char *name) { return QString(ZOLT_FIXTURES_DIR) + "/ctrl-scripts/" + name; }

TEST(RunTest, PrintsValuesAsJsonAndErrorsAsJsonLines)
{
    RunResult r = runZolt({"run", script("frame-calls.ctl")});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << qPrintable(r.out);
    // The variable went in by reference; the Latin-1 name came back unchanged.
    EXPECT_EQ(lines[0], QString::fromUtf8(
                            R"([2,[5,-3,42],["earlier","ERROR","FrameArgs(): café \"quoted\" \\",""]])"));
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
        {"unknown-function.ctl", 2, script("unknown-function.ctl") + ":3: unknown function 'NoSuchFunction'"},
        {"missing-library.ctl", 1, script("missing-library.ctl") + ":1: cannot find library \"NoSuchLibrary\""},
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

namespace {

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
    EXPECT_EQ(p.exitCode(), 0);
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
