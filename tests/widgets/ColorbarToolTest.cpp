// zolt colorbar, run as a user runs it: the tool loads the plug-in through the
// widget host and renders it offscreen.
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Starts the built zolt executable with its colorbar command in a child process, then checks the
// exit status, the printed text and the images written. Both tests go through run(), which picks a
// platform that needs no display and hands back status, output and errors together. Images go to a
// temporary directory that disappears at the end of the test. When the executable is absent, the
// tests skip instead of failing.
const QString zolt = QStringLiteral(ZOLT_BIN_DIR "/zolt");

struct ToolRun {
    // Stays -1 when the process does not start, crashes or exceeds the time limit, so such a run
    // cannot pass for one of the expected statuses 0, 1 and 2.
    int status = -1;
    QString out, err;
};

ToolRun run(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZOLT_LIB_PATH", ZOLT_LIB_DIR);
    process.setProcessEnvironment(env);
    process.start(zolt, QStringList{"colorbar"} + args);
    ToolRun r;
    // On a timeout r goes back with status -1 and empty texts; the QProcess destructor then kills
    // a process that is still running.
    if (!process.waitForFinished(60000))
        return r;
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}
} // namespace

TEST(ColorbarToolTest, RendersAndConverts)
{
    if (!QFileInfo(zolt).isExecutable())
        GTEST_SKIP() << "zolt not built";
    QTemporaryDir dir;
    const QString png = dir.filePath("bar.png");
    // The colour at 50 is a mix by hue: green is 120 degrees, red is 0, halfway is 60, pure
    // yellow. Mixing the RGB parts would give a darker colour. -1 lies below the lowest rule and
    // takes that rule's green.
    const ToolRun r = run({"--rule", "0=green", "--rule", "100=red", "--labels", "--size", "400x60", "--out",
                           png, "--convert", "50", "--convert", "-1", "--convert", "100"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Each value beside its colour.
    EXPECT_EQ(r.out, QStringLiteral("50 {255,255,0}\n-1 {0,255,0}\n100 {255,0,0}\n"));
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(400, 60));
    EXPECT_EQ(image.pixel(200, 5), QColor(Qt::yellow).rgb());
    EXPECT_EQ(image.pixel(0, 5), QColor(Qt::gray).rgb());

    const QString vertical = dir.filePath("vbar.png");
    const ToolRun v = run({"--vertical", "--log", "--rule", "1e-9={0,0,255}", "--rule",
                           "1e-3={255,255,255,128}", "--out", vertical, "--convert", "1e-6"});
    ASSERT_EQ(v.status, 0) << v.err.toStdString();
    EXPECT_EQ(QImage(vertical).size(), QSize(80, 400));
    // Three commas mean four components: between an opaque and a half transparent rule the result
    // carries an alpha part.
    EXPECT_TRUE(v.out.startsWith("1e-6 {") && v.out.count(',') == 3) << v.out.toStdString();
}

TEST(ColorbarToolTest, BadArgumentsAreRefusedAndWriteNothing)
{
    if (!QFileInfo(zolt).isExecutable())
        GTEST_SKIP() << "zolt not built";
    QTemporaryDir dir;
    const QString png = dir.filePath("bad.png");
    // A colour that does not exist is a usage mistake (2), as is every
    // argument the tool itself can tell is wrong; the plug-in's refusals are failures (1).
    const struct {
        QStringList args;
        const char *message;
        int status;
    } cases[] = {
        {{}, "nothing to do", 2},
        {{"--bogus", "--out", png}, "unknown argument '--bogus'", 2},
        {{"--rule", "5", "--out", png}, "--rule 5: expected VALUE=COLOUR", 2},
        {{"--rule", "x=red", "--out", png}, "'x' is not a finite number", 2},
        {{"--rule", "inf=red", "--out", png}, "'inf' is not a finite number", 2},
        {{"--rule", "1=red", "--rule", "1.0=blue", "--out", png}, "value already given by --rule 1=red", 2},
        {{"--rule", "5=reddish", "--out", png}, "--rule 5=reddish: no colour is named reddish", 2},
        {{"--rule", "5={1,2,300}", "--out", png}, "--rule 5={1,2,300}: no colour is named {1,2,300}", 2},
        {{"--log", "--rule", "0=red", "--out", png}, "a logarithmic scale takes only values above 0", 1},
        {{"--size", "5x5", "--out", png}, "--size 5x5: expected WxH", 2},
        {{"--size", "400", "--out", png}, "--size 400: expected WxH", 2},
        {{"--out", png, "--convert", "abc"}, "--convert abc: argument 1 (value) is not float", 1},
        {{"--convert"}, "--convert needs a value", 2},
    };
    for (const auto &c : cases) {
        // The cases share one image path, so a file left by one case also fails those after it.
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.message;
        EXPECT_FALSE(QFileInfo::exists(png)) << c.message;
    }
    // The arguments are valid here but the target directory does not exist, hence status 1 and not
    // 2.
    const ToolRun r = run({"--out", dir.filePath("no/such/dir/bar.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("cannot write")) << r.err.toStdString();
}
