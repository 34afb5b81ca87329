// The zolt tool as a whole, tried as a new user would: help and version,
// JSON documents, names that do not exist, exit codes, a quiet start.
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{
const QString fixtures = ZOLT_FIXTURES_DIR;
const QString examples = ZOLT_EXAMPLES_DIR;

QJsonObject jsonOf(const ToolRun &run)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

// A copy of a configuration directory, to change or to watch for writes.
QString copyOf(const QString &dir, const QTemporaryDir &into)
{
    const QString copy = into.filePath(QFileInfo(dir).fileName());
    QDir().mkpath(copy);
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        QFile::copy(QDir(dir).filePath(name), QDir(copy).filePath(name));
    return copy;
}
} // namespace

TEST(ToolCommandsTest, HelpAndVersion)
{
    const ToolRun help = runZolt({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *line : {"  archive   feed archived value changes", "  colorbar  render the colour scale",
                             "  load      load a configuration directory", "  query     load a configuration",
                             "  run       run a CTRL script", "  synoptic  build the synoptic panel"})
        EXPECT_TRUE(help.out.contains(line)) << line << "\n" << help.out.toStdString();
    const ToolRun version = runZolt({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("zolt ") && version.out.count('\n') == 1) << version.out.toStdString();
    // Nothing to do is a usage mistake; the help goes where errors go.
    const ToolRun none = runZolt({});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_TRUE(none.err.contains("usage: zolt COMMAND"));
    EXPECT_EQ(runZolt({"frobnicate"}).status, 2);
}

// A fresh machine: no display, no runtime directory. The tool must not
// chatter about its offscreen set-up.
TEST(ToolCommandsTest, StartsQuietlyWithoutDisplayOrRuntimeDirectory)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
        env.remove(name);
    const QStringList args{"load", examples + "/lines"};
    const ToolRun run = runZolt(args, env);
    EXPECT_EQ(run.status, 0) << describe(args, run);
    EXPECT_TRUE(run.err.isEmpty()) << describe(args, run);
}

TEST(ToolCommandsTest, LoadAsJson)
{
    const ToolRun ok = runZolt({"load", fixtures + "/active-straight", "--json"});
    EXPECT_EQ(ok.status, 0);
    const QJsonObject doc = jsonOf(ok);
    EXPECT_EQ(doc["passive"].toInt(), 3);
    EXPECT_EQ(doc["active"].toInt(), 1);
    EXPECT_EQ(doc["status"].toInt(), 0);
    EXPECT_EQ(doc["mainParts"].toInt(), 3);
    EXPECT_EQ(doc["sectors"].toInt(), 6);
    const QJsonArray lines = doc["lines"].toArray();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].toObject()["name"].toString(), "L1");
    EXPECT_EQ(lines[0].toObject()["items"].toInt(), 13);
    const QJsonArray messages = doc["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["phase"].toString(), "active");
    EXPECT_EQ(messages[0].toObject()["text"].toString(), "Unknown source NOWHERE for CTRL1");
    EXPECT_TRUE(ok.err.isEmpty()) << ok.err.toStdString();

    const ToolRun failed = runZolt({"load", "/nonexistent/config", "--json"});
    EXPECT_EQ(failed.status, 1);
    const QJsonObject bad = jsonOf(failed);
    EXPECT_EQ(bad["status"].toInt(), 1);
    EXPECT_EQ(bad["passive"].toInt(), -1);
    EXPECT_EQ(bad["messages"].toArray()[0].toObject()["text"].toString(),
              "File not found: /nonexistent/config/zoltGeoConfig.xml");
}

// Another copy of ZoltData on the search path: the tool still loads the one
// it reads the model with, so the summary is the same.
TEST(ToolCommandsTest, SummaryWhicheverCopyIsOnThePath)
{
    QTemporaryDir copy;
    for (const QFileInfo &lib : QDir(ZOLT_LIB_DIR).entryInfoList({"libZoltData.so*"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(lib.absoluteFilePath(), copy.filePath(lib.fileName())));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOLT_LIB_PATH", copy.path());
    const QStringList args{"load", fixtures + "/active-straight"};
    const ToolRun run = runZolt(args, env);
    EXPECT_EQ(run.status, 0) << describe(args, run);
    EXPECT_EQ(run.out, runZolt(args).out);
    EXPECT_TRUE(run.out.contains("  line L1: 1 parts, 13 items\n")) << describe(args, run);
    EXPECT_TRUE(run.out.contains("  3 main parts, 6 sectors, 2 controllers\n")) << describe(args, run);
}

// A failed active load reports the failure, not counts of a half-filled model.
TEST(ToolCommandsTest, FailedActiveLoadGivesNoCounts)
{
    QTemporaryDir tmp;
    const QString dir = copyOf(examples + "/lines", tmp);
    QFile eqp(dir + "/zoltGeoEqp.xml");
    ASSERT_TRUE(eqp.open(QIODevice::WriteOnly | QIODevice::Truncate));
    eqp.write("<zoltGeoEqp><broken");
    eqp.close();
    const QStringList args{"load", dir};
    const ToolRun run = runZolt(args);
    EXPECT_EQ(run.status, 1) << describe(args, run);
    EXPECT_TRUE(QRegularExpression("^passive: [1-9]\\d*\n").match(run.out).hasMatch()) << describe(args, run);
    EXPECT_TRUE(run.out.contains("\nactive: 0\n")) << describe(args, run);
    EXPECT_FALSE(run.out.contains("main parts")) << describe(args, run);
    EXPECT_TRUE(run.err.contains(
        QRegularExpression(QString("zolt load: the load of %1 failed \\(passive [1-9]\\d*, active 0\\)")
                               .arg(QRegularExpression::escape(dir)))))
        << describe(args, run);
    const QJsonObject doc = jsonOf(runZolt({"load", dir, "--json"}));
    EXPECT_FALSE(doc.contains("mainParts"));
    EXPECT_EQ(doc["status"].toInt(), 1);
}

// Dump files go where the user says; the configuration directory is not written to.
TEST(ToolCommandsTest, DebugDumpsIntoAChosenDirectory)
{
    QTemporaryDir tmp;
    const QString dir = copyOf(examples + "/ring", tmp);
    const QString dumps = tmp.filePath("dumps/here");
    const QStringList args{"load", dir, "--debug", "data", "--debug-dir", dumps};
    const ToolRun run = runZolt(args);
    EXPECT_EQ(run.status, 0) << describe(args, run);
    EXPECT_TRUE(QFileInfo(dumps + "/parsePassive.txt").size() > 0) << describe(args, run);
    EXPECT_FALSE(QDir(dumps).entryList({"*_parseActive.txt"}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir + "/debug_info"));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);

    // Messages still name the files as given.
    QFile::remove(dir + "/zoltGeoSurvey.xml");
    const ToolRun missing = runZolt({"load", dir, "--debug-dir", dumps});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.contains(QString("message: File not found: %1/zoltGeoSurvey.xml").arg(dir)))
        << missing.out.toStdString();

    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ToolRun blocked = runZolt({"load", dir, "--debug-dir", blocker.fileName() + "/sub"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_TRUE(blocked.err.contains("cannot write to the debug directory")) << blocked.err.toStdString();
}

TEST(ToolCommandsTest, QueryShowsLoadMessagesAndAnswersAsJson)
{
    const QString dir = fixtures + "/active-straight";
    const ToolRun text = runZolt({"query", dir, "main-parts"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "MP1\nMP2\nMP3\n");
    EXPECT_TRUE(text.err.contains("message: Unknown source NOWHERE for CTRL1")) << text.err.toStdString();

    const ToolRun json = runZolt({"query", fixtures + "/ctrl-sectors", "natures", "B", "C", "--json"});
    EXPECT_EQ(json.status, 0);
    const QJsonObject doc = jsonOf(json);
    EXPECT_EQ(doc["question"].toString(), "natures");
    EXPECT_EQ(doc["status"].toInt(), 0);
    const QJsonArray results = doc["results"].toArray();
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(results[0].toObject()["nature"].toString(), "VVS");
    EXPECT_EQ(results[0].toObject()["count"].toInt(), 4);

    const QJsonObject location = jsonOf(
        runZolt({"query", fixtures + "/ctrl-sectors", "location", QString::fromUtf8("VPé"), "--json"}));
    EXPECT_EQ(location["results"].toObject()["partition"].toString(), "P1");
    EXPECT_EQ(location["results"].toObject()["coord"].toDouble(), 72.5);

    // The function's own error is part of the document, not a line beside it.
    const ToolRun unknown = runZolt({"query", fixtures + "/ctrl-sectors", "distance", "NOPE", "--json"});
    EXPECT_EQ(unknown.status, 1);
    const QJsonObject failed = jsonOf(unknown);
    EXPECT_TRUE(failed["results"].isNull());
    EXPECT_TRUE(failed["messages"].toArray().contains("ZoltEqpAccessPointDistance: Unknown eqp 'NOPE'"))
        << unknown.out.toStdString();
    EXPECT_TRUE(unknown.err.isEmpty()) << unknown.err.toStdString();
}

// A name that does not exist is an error in every command, never an empty success.
TEST(ToolCommandsTest, UnknownNamesFailEverywhere)
{
    const QString dir = fixtures + "/ctrl-sectors";
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"query", dir, "devices", "NOPE"}, "zolt query: unknown sector <NOPE>"},
        {{"query", dir, "devices", "C", "NOPE"}, "zolt query: unknown sector <NOPE>"},
        {{"query", dir, "natures", "NOPE"}, "zolt query: unknown sector <NOPE>"},
        {{"query", dir, "sectors", "MP1", "NOPE"}, "zolt query: unknown main part <NOPE>"},
        {{"query", dir, "location", "NOPE"}, "Unknown eqp 'NOPE'"},
        {{"query", dir, "sector-location", "NOPE"}, "Unknown eqp 'NOPE'"},
        {{"synoptic", examples + "/lines", "--main-part", "NOPE"}, "Unknown main part <NOPE> for synoptic"},
        {{"synoptic", examples + "/lines", "--sectors", "NOPE", "S.XT.2"},
         "Unknown first sector <NOPE> for synoptic"},
        {{"synoptic", examples + "/lines", "--sectors", "S.XT.1", "NOPE"},
         "Unknown last sector <NOPE> for synoptic"},
        {{"archive", examples + "/archive/valves.csv", "--at", "2026-03-02T10:00:01.000", "--dp", "NOPE"},
         "NOPE"},
    };
    for (const auto &c : cases) {
        QTemporaryDir out;
        QStringList args = c.args;
        if (args.first() == "synoptic")
            args << "--out" << out.path();
        const ToolRun run = runZolt(args);
        EXPECT_EQ(run.status, 1) << describe(args, run);
        EXPECT_TRUE(run.out.isEmpty()) << describe(args, run);
        EXPECT_TRUE(run.err.contains(c.message)) << describe(args, run);
        if (args.first() == "synoptic") { // nothing left behind
            EXPECT_TRUE(
                QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        }
    }
}

// The same kind of mistake gives the same exit code in every command: usage 2.
TEST(ToolCommandsTest, UsageMistakesExitWithTwo)
{
    const QString dir = examples + "/lines";
    const QList<QStringList> mistakes = {
        {"load"},
        {"load", dir, "--frobnicate"},
        {"query", dir},
        {"query", dir, "colour"},
        {"archive"},
        {"archive", "a.csv", "--at"},
        {"run"},
        {"colorbar", "--bogus"},
        {"synoptic"},
        {"synoptic", dir},
        {"synoptic", dir, "--main-part", "XT", "--sectors", "S.XT.1", "S.XT.2"},
        {"synoptic", dir, "--main-part"},
        {"synoptic", dir, "--sectors", "S.XT.1"},
        {"synoptic", dir, "--main-part", "XT", "--scale", "0"},
        {"synoptic", dir, "--main-part", "XT", "--scale", "x"},
        {"synoptic", dir, "--main-part", "XT", "--view", "1,2,3"},
        {"synoptic", dir, "--main-part", "XT", "--view", "0,0,0,10"},
        {"synoptic", dir, "--main-part", "XT", "--font", "DejaVu Sans,8"},
        {"synoptic", dir, "--main-part", "XT", "--font", "DejaVu Sans,8,100"},
        {"synoptic", dir, "--main-part", "XT", "--debug", "Data"},
        {"synoptic", dir, "--main-part", "XT", "--frobnicate"},
        {"synoptic", dir, "other", "--main-part", "XT"},
    };
    for (const QStringList &args : mistakes) {
        const ToolRun run = runZolt(args);
        EXPECT_EQ(run.status, 2) << describe(args, run);
        EXPECT_TRUE(run.out.isEmpty()) << describe(args, run);
        EXPECT_TRUE(run.err.contains("usage: zolt")) << describe(args, run);
    }
}
