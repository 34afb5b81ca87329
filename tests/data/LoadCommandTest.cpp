// zolt load, run as a user runs it: results, messages and exit status.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Outcome of one finished run. Standard output and standard error are kept apart because the tests
// expect load results and messages in out, and argument errors with the usage text in err.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs the built binary with "load" put in front of args, so zolt({}) is the command without a
// directory. It blocks until the process ends, and the caller judges the exit code.
ToolRun zolt(const QStringList &args)
{
    QProcess process;
    process.setProgram(ZOLT_BIN_DIR "/zolt");
    process.setArguments(QStringList("load") + args);
    process.start();
    // The wait is capped at two minutes so that a stuck tool fails the test. The output is read
    // after this, once both streams are complete.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
} // namespace

TEST(LoadCommandTest, LoadsTheExamples)
{
    const ToolRun ring = zolt({ZOLT_EXAMPLES_DIR "/ring"});
    EXPECT_EQ(ring.exitCode, 0) << ring.out.toStdString() << ring.err.toStdString();
    EXPECT_TRUE(ring.out.startsWith("passive: 3 lines loaded\n  line RING (circle): 1 parts, 66 items\n"))
        << ring.out.toStdString();
    EXPECT_FALSE(ring.out.contains("message:"));

    const ToolRun lines = zolt({ZOLT_EXAMPLES_DIR "/lines", "--data-part", "DPB"});
    EXPECT_EQ(lines.exitCode, 0) << lines.out.toStdString();
    EXPECT_TRUE(lines.out.startsWith("passive: 9 lines loaded\n")) << lines.out.toStdString();
    EXPECT_TRUE(lines.out.contains("  line AUXR (hidden, not used): 1 parts, 3 items\n"))
        << lines.out.toStdString();
}

// A load that fails exits with 1, which keeps it apart from the 2 given for a wrong command line.
TEST(LoadCommandTest, FailedLoadPrintsItsMessages)
{
    QTemporaryDir empty;
    const ToolRun run = zolt({empty.path()});
    EXPECT_EQ(run.exitCode, 1);
    // The single arg() fills both %1 places with the directory. The text also fixes the order: the
    // hint, the failed result, then the pool's message.
    EXPECT_TRUE(run.out.startsWith(QString("%1 holds no configuration: a configuration directory holds "
                                           "zoltGeoConfig.xml, zoltGeoSurvey.xml and zoltGeoEqp.xml, and "
                                           "zoltGeoVacConfig.xml in the circular-machine format\npassive: "
                                           "failed\nmessage: File not found: %1/zoltGeoConfig.xml\n")
                                       .arg(empty.path())))
        << run.out.toStdString();
}

TEST(LoadCommandTest, BadArguments)
{
    const struct {
        QStringList args;
        const char *error;
    } cases[] = {
        {{}, "zolt load: no configuration directory given\n"},
        {{"a", "b"}, "zolt load: more than one directory given (a and b)\n"},
        {{"a", "--data-part"}, "zolt load: --data-part needs a value\n"},
        {{"a", "--debug", "Data"}, "zolt load: unknown debug mode Data\n"},
        {{"a", "--verbose"}, "zolt load: unknown option --verbose\n"},
    };
    for (const auto &c : cases) {
        const ToolRun run = zolt(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.error;
        // contains() is used because the usage text shares this stream with the error.
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("usage: zolt load DIR")) << c.error;
        EXPECT_TRUE(run.out.isEmpty()) << c.error;
    }
}
