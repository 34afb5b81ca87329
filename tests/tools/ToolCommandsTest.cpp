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

// The output has to be one JSON document with an object at the top. For an array object() would
// return an empty object, so the type is checked on its own.
QJsonObject jsonOf(const ToolRun &run)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

// A copy of a configuration directory, to change or to watch for writes;
// named as the original unless a name is given.
QString copyOf(const QString &dir, const QTemporaryDir &into, const QString &name = QString())
{
    // With no name given the last part of the path is used: a copy of ".../lines" becomes "lines"
    // inside the temporary directory.
    const QString copy = into.filePath(name.isEmpty() ? QFileInfo(dir).fileName() : name);
    QDir().mkpath(copy);
    // Only the files directly in the directory are copied, not its subdirectories. QFile::copy
    // does not overwrite, so two copies in one temporary directory need different names.
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        QFile::copy(QDir(dir).filePath(name), QDir(copy).filePath(name));
    return copy;
}
} // namespace

TEST(ToolCommandsTest, HelpAndVersion)
{
    const ToolRun help = runZolt({"--help"});
    EXPECT_EQ(help.status, 0);
    // The leading blanks and the padding after each name belong to the text, so the layout of the
    // command list is checked as well. The descriptions are given only by their beginnings.
    for (const char *line :
         {"  archive   feed archived value changes", "  atlas     write the atlas of a configuration",
          "  colorbar  render the colour scale", "  load      load a configuration directory",
          "  query     load a configuration", "  run       run a CTRL script",
          "  synoptic  build the synoptic panel"})
        EXPECT_TRUE(help.out.contains(line)) << line << "\n" << help.out.toStdString();
    const ToolRun version = runZolt({"--version"});
    EXPECT_EQ(version.status, 0);
    // One line break in the whole output means that the version is a single line with nothing
    // after it.
    EXPECT_TRUE(version.out.startsWith("zolt ") && version.out.count('\n') == 1) << version.out.toStdString();
    // Nothing to do is a usage mistake; the help goes where errors go.
    const ToolRun none = runZolt({});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_TRUE(none.err.contains("usage: zolt COMMAND"));
    // An unknown command is a usage mistake, just like no command.
    EXPECT_EQ(runZolt({"frobnicate"}).status, 2);
    // Every command prints its usage.
    for (const char *name : {"archive", "atlas", "colorbar", "load", "query", "run", "synoptic"}) {
        const ToolRun usage = runZolt({name, "--help"});
        EXPECT_EQ(usage.status, 0) << name << "\n" << usage.err.toStdString();
        // Help that was asked for goes to the standard output with status 0, while the usage shown
        // after a mistake goes to the error output with status 2.
        EXPECT_TRUE(usage.out.startsWith(QString("usage: zolt %1 ").arg(name))) << usage.out.toStdString();
        EXPECT_TRUE(usage.err.isEmpty()) << name << "\n" << usage.err.toStdString();
    }
    // The usage of run says which part of CTRL it understands, and what its exit status means.
    const QString run = runZolt({"run", "--help"}).out;
    // The usage text is the place where a user learns which parts of the language work, so each of
    // these has to stay in it when the text is changed.
    for (const char *part : {"#uses", "dyn_dyn_anytype", "makeDynAnytype", "makeTime", "DebugN", "main()",
                             "Exit status 0 when no error reached the error handler, 1 when any did"})
        EXPECT_TRUE(run.contains(part)) << part << "\n" << run.toStdString();
}

// A fresh machine: no display, no runtime directory. The tool must not
// chatter about its offscreen set-up.
TEST(ToolCommandsTest, StartsQuietlyWithoutDisplayOrRuntimeDirectory)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The machine that runs the tests may have these variables set, which would hide the case, so
    // they are removed from a copy of the environment.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
        env.remove(name);
    const QStringList args{"load", examples + "/lines"};
    const ToolRun run = runZolt(args, env);
    EXPECT_EQ(run.status, 0) << describe(args, run);
    // Qt itself prints a warning when XDG_RUNTIME_DIR is not set. An empty error output shows that
    // no such line reaches the user.
    EXPECT_TRUE(run.err.isEmpty()) << describe(args, run);
}

// The tool never opens a window: a display that is set but does not answer
// changes nothing, whatever platform the environment names.
TEST(ToolCommandsTest, IgnoresAStaleDisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the platform and the Wayland display removed, DISPLAY is the only variable left that
    // could lead the tool to a window system.
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", ":99");
    // One call loads nothing and the other loads a configuration, so both kinds of start are
    // covered.
    for (const QStringList &args :
         {QStringList{"--version"}, QStringList{"load", fixtures + "/ctrl-sectors"}}) {
        const ToolRun run = runZolt(args, env);
        EXPECT_EQ(run.status, 0) << describe(args, run);
        EXPECT_TRUE(run.err.isEmpty()) << describe(args, run);
    }
    // Qt's xcb platform needs an X server that answers. Were the variable followed, the tool could
    // not start with this display, so status 0 shows that it is overridden.
    env.insert("QT_QPA_PLATFORM", "xcb");
    const ToolRun xcb = runZolt({"--version"}, env);
    EXPECT_EQ(xcb.status, 0) << describe({"--version"}, xcb);
}

// CTRL strings are Latin-1: a configuration directory named with é loads
// through every command that loads one, and one whose name holds a character
// beyond Latin-1 is refused with one message before anything is loaded.
TEST(ToolCommandsTest, DirectoriesNamedBeyondAsciiTravelAsLatin1)
{
    QTemporaryDir tmp;
    // The accented letter is beyond ASCII but within Latin-1, so this copy has to work in every
    // command below.
    const QString latin1 = copyOf(examples + "/lines", tmp, QString::fromUtf8("caf\u00e9-lines"));
    QStringList beyond; // the euro sign, an arrow, and one beyond the 16-bit range
    // The last character takes two UTF-16 units in a QString. The message has to quote both, as
    // half of the pair would not be the character.
    for (const char *character : {"\u20ac", "\u2192", "\U0001F600"})
        beyond.append(copyOf(examples + "/lines", tmp, QString::fromUtf8(character) + "-lines"));
    // The output path adds only plain characters, so in the first loop the name of the
    // configuration directory is the one thing that can be refused.
    const QString out = tmp.filePath("panels");
    const struct {
        QStringList args; // DIR stands for the directory
        const char *shows;
    } commands[] = {
        {{"load", "DIR"}, "\nactive: loaded\n"},
        {{"query", "DIR", "main-parts"}, "XTY\n"},
        {{"synoptic", "DIR", "--main-part", "XTY", "--out", out}, "natures: "},
        {{"atlas", "DIR", "--out", tmp.filePath("atlas")}, "/atlas/index.html\n"},
    };
    for (const auto &c : commands) {
        // Works on a copy, because replaceInStrings changes the list in place and the same
        // template is filled in again for each directory below.
        QStringList args = c.args;
        args.replaceInStrings("DIR", latin1);
        const ToolRun run = runZolt(args);
        EXPECT_EQ(run.status, 0) << describe(args, run);
        EXPECT_TRUE(run.out.contains(c.shows)) << describe(args, run);
        // A name garbled on its way to the functions would show as a file that cannot be found.
        EXPECT_FALSE(run.err.contains("File not found")) << describe(args, run);
        for (const QString &dir : beyond) {
            args = c.args;
            args.replaceInStrings("DIR", dir);
            const ToolRun refused = runZolt(args);
            EXPECT_EQ(refused.status, 1) << describe(args, refused);
            EXPECT_TRUE(refused.out.isEmpty()) << describe(args, refused);
            // The whole error output is compared, so the refusal has to be one line. The character
            // is cut from the path: after the temporary directory and its slash "€-lines" is left,
            // and the part before the first hyphen is "€".
            EXPECT_EQ(refused.err,
                      QString("zolt %1: the configuration directory %2 holds '%3', which CTRL "
                              "strings cannot carry: they are Latin-1\n")
                          .arg(args.first(), dir, dir.mid(tmp.path().size() + 1).section('-', 0, 0)))
                << describe(args, refused);
        }
    }
    // The other texts handed to the functions are checked alike.
    const QString euro = QString::fromUtf8("\u20ac");
    // The directory here is the one that loads, so the only text to refuse is the sector name.
    const QStringList name{"query", latin1, "devices", "S." + euro};
    const ToolRun badName = runZolt(name);
    EXPECT_EQ(badName.status, 1) << describe(name, badName);
    EXPECT_EQ(
        badName.err,
        QString("zolt query: the name S.%1 holds '%1', which CTRL strings cannot carry: they are Latin-1\n")
            .arg(euro))
        << describe(name, badName);
    const QStringList outDir{"synoptic", latin1, "--main-part", "XTY", "--out", tmp.filePath(euro)};
    const ToolRun badOut = runZolt(outDir);
    EXPECT_EQ(badOut.status, 1) << describe(outDir, badOut);
    // One line break means a single message, with no load messages before or after it.
    EXPECT_EQ(badOut.err.count('\n'), 1) << describe(outDir, badOut);
    EXPECT_TRUE(badOut.err.startsWith("zolt synoptic: the output directory")) << describe(outDir, badOut);
    // The refusal has to come before the directory is made, or an empty folder would stay behind.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(euro)));
    // The atlas's folder is written by the tool itself, not by the functions: any name will do.
    const QStringList atlas{"atlas", latin1, "--out", tmp.filePath(euro)};
    const ToolRun euroSite = runZolt(atlas);
    EXPECT_EQ(euroSite.status, 0) << describe(atlas, euroSite);
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(euro + "/index.html")));
}

TEST(ToolCommandsTest, LoadAsJson)
{
    // This configuration loads with one message and still counts as a success, so the document
    // shows messages and status 0 side by side.
    const ToolRun ok = runZolt({"load", fixtures + "/active-straight", "--json"});
    EXPECT_EQ(ok.status, 0);
    const QJsonObject doc = jsonOf(ok);
    // The number is the count of lines read. When the load fails it is -1, as the second half of
    // the test shows.
    EXPECT_EQ(doc["passive"].toInt(), 3);
    EXPECT_EQ(doc["passiveResult"].toString(), "3 lines loaded");
    EXPECT_EQ(doc["active"].toInt(), 1);
    EXPECT_EQ(doc["activeResult"].toString(), "loaded");
    EXPECT_EQ(doc["status"].toInt(), 0);
    // The key has to be there with a null value, since an undefined value is not null. A script
    // can then read the field without first asking whether it exists.
    EXPECT_TRUE(doc["problem"].isNull());
    EXPECT_TRUE(doc["missingFiles"].toArray().isEmpty());
    EXPECT_EQ(doc["mainParts"].toInt(), 3);
    EXPECT_EQ(doc["sectors"].toInt(), 6);
    const QJsonArray lines = doc["lines"].toArray();
    // The elements are read by index below, so a wrong size ends the test here.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].toObject()["name"].toString(), "L1");
    EXPECT_EQ(lines[0].toObject()["items"].toInt(), 13);
    const QJsonArray messages = doc["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["phase"].toString(), "active");
    EXPECT_EQ(messages[0].toObject()["text"].toString(), "Unknown source NOWHERE for CTRL1");
    // With --json the load messages belong to the document, so none of them may be repeated in the
    // error output.
    EXPECT_TRUE(ok.err.isEmpty()) << ok.err.toStdString();

    const ToolRun failed = runZolt({"load", "/nonexistent/config", "--json"});
    // A failed load still prints a complete document. The exit status and the status field both
    // say 1, so a caller may use either.
    EXPECT_EQ(failed.status, 1);
    const QJsonObject bad = jsonOf(failed);
    EXPECT_EQ(bad["status"].toInt(), 1);
    EXPECT_EQ(bad["passive"].toInt(), -1);
    EXPECT_EQ(bad["passiveResult"].toString(), "failed");
    EXPECT_EQ(bad["activeResult"].toString(), "failed");
    EXPECT_TRUE(bad["problem"].toString().startsWith("/nonexistent/config does not exist: "));
    // For a directory that does not exist only the three files common to both formats are listed.
    // The one needed by the circular-machine format alone is left out.
    EXPECT_EQ(bad["missingFiles"].toArray(),
              QJsonArray({"zoltGeoConfig.xml", "zoltGeoSurvey.xml", "zoltGeoEqp.xml"}));
    EXPECT_EQ(bad["messages"].toArray()[0].toObject()["text"].toString(),
              "File not found: /nonexistent/config/zoltGeoConfig.xml");
}

// Another copy of ZoltData on the search path: the tool still loads the one
// it reads the model with, so the summary is the same.
TEST(ToolCommandsTest, SummaryWhicheverCopyIsOnThePath)
{
    QTemporaryDir copy;
    // The wildcard also takes in names with a version suffix. Where such a name is a symbolic
    // link, QFile::copy copies the file behind it, so the new directory stands on its own.
    for (const QFileInfo &lib : QDir(ZOLT_LIB_DIR).entryInfoList({"libZoltData.so*"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(lib.absoluteFilePath(), copy.filePath(lib.fileName())));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOLT_LIB_PATH", copy.path());
    const QStringList args{"load", fixtures + "/active-straight"};
    const ToolRun run = runZolt(args, env);
    EXPECT_EQ(run.status, 0) << describe(args, run);
    // The same command is run again without the variable, and the two outputs have to be equal to
    // the letter.
    EXPECT_EQ(run.out, runZolt(args).out);
    // Equal outputs could both be wrong, so two lines with known counts are checked as well.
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
    // The file is there but its XML breaks off inside a tag, so the active load fails on its
    // content. The passive load is still expected to succeed, with a count above zero.
    eqp.write("<zoltGeoEqp><broken");
    eqp.close();
    const QStringList args{"load", dir};
    const ToolRun run = runZolt(args);
    EXPECT_EQ(run.status, 1) << describe(args, run);
    EXPECT_TRUE(QRegularExpression("^passive: [1-9]\\d* lines loaded\n").match(run.out).hasMatch())
        << describe(args, run);
    EXPECT_TRUE(run.out.contains("\nactive: failed\n")) << describe(args, run);
    EXPECT_FALSE(run.out.contains("main parts")) << describe(args, run);
    // The path is escaped because characters such as a dot have a meaning in a pattern. The active
    // result is 0 here, while the passive one is the count of lines that were read.
    EXPECT_TRUE(run.err.contains(
        QRegularExpression(QString("zolt load: the load of %1 failed \\(passive [1-9]\\d*, active 0\\)")
                               .arg(QRegularExpression::escape(dir)))))
        << describe(args, run);
    const QJsonObject doc = jsonOf(runZolt({"load", dir, "--json"}));
    // The key is left out altogether, because a count of 0 could be taken for the result of a
    // load.
    EXPECT_FALSE(doc.contains("mainParts"));
    EXPECT_EQ(doc["status"].toInt(), 1);
}

// A directory that is not there, or lacks a file a configuration needs, is
// said so in the first line, before the functions' own messages.
TEST(ToolCommandsTest, LoadNamesTheFilesAConfigurationNeeds)
{
    QTemporaryDir tmp;
    // The copies get names of their own, because they stand side by side in one temporary
    // directory and the names show up in the expected messages.
    const QString noEqp = copyOf(examples + "/lines", tmp, "no-eqp");
    ASSERT_TRUE(QFile::remove(noEqp + "/zoltGeoEqp.xml"));
    const QString noVac = copyOf(examples + "/ring", tmp, "no-vac");
    ASSERT_TRUE(QFile::remove(noVac + "/zoltGeoVacConfig.xml"));
    // This explanation ends each of the expected first lines, whichever file is missing, so it is
    // written once and appended to them.
    const QString needs = "a configuration directory holds zoltGeoConfig.xml, zoltGeoSurvey.xml and "
                          "zoltGeoEqp.xml, and zoltGeoVacConfig.xml in the circular-machine format";
    // The cases cover a path that does not exist, a path that is a file, and a missing file in
    // each of the two formats. The second uses zoltGeoConfig.xml from the first copy, which is
    // still there because only zoltGeoEqp.xml was removed.
    const struct {
        QString dir;
        QString firstLine;
        QString message; // the functions' own, which follows
    } cases[] = {
        {tmp.filePath("none"), tmp.filePath("none") + " does not exist: " + needs, "File not found: "},
        {tmp.filePath("no-eqp/zoltGeoConfig.xml"),
         tmp.filePath("no-eqp/zoltGeoConfig.xml") + " is not a directory: " + needs, "File not found: "},
        {noEqp, noEqp + " lacks zoltGeoEqp.xml: " + needs, "File not found: " + noEqp + "/zoltGeoEqp.xml"},
        {noVac, noVac + " lacks zoltGeoVacConfig.xml: " + needs,
         "File not found: " + noVac + "/zoltGeoVacConfig.xml"},
    };
    for (const auto &c : cases) {
        const QStringList args{"load", c.dir};
        const ToolRun run = runZolt(args);
        EXPECT_EQ(run.status, 1) << describe(args, run);
        // The passive result has to follow directly, so the problem takes exactly one line and
        // nothing comes before it.
        EXPECT_TRUE(run.out.startsWith(c.firstLine + "\npassive: ")) << describe(args, run);
        EXPECT_TRUE(run.out.contains(QString("\nmessage: %1").arg(c.message))) << describe(args, run);
    }
    // The optional extra survey file is not asked for.
    const QString noExtra = copyOf(examples + "/lines", tmp, "no-extra");
    ASSERT_TRUE(QFile::remove(noExtra + "/zoltGeoCSurveyExtra.xml"));
    const ToolRun extra = runZolt({"load", noExtra});
    // A problem would be the first line of the output, so starting with the passive result means
    // that none was reported.
    EXPECT_TRUE(extra.out.startsWith("passive: ")) << describe({"load", noExtra}, extra);
}

// Dump files go where the user says; the configuration directory is not written to.
TEST(ToolCommandsTest, DebugDumpsIntoAChosenDirectory)
{
    QTemporaryDir tmp;
    const QString dir = copyOf(examples + "/ring", tmp);
    // Neither level of this path exists, so the tool has to create both.
    const QString dumps = tmp.filePath("dumps/here");
    const QStringList args{"load", dir, "--debug", "data", "--debug-dir", dumps};
    const ToolRun run = runZolt(args);
    EXPECT_EQ(run.status, 0) << describe(args, run);
    // The size of a missing file is 0, so this covers both a file that was not written and one
    // that is empty.
    EXPECT_TRUE(QFileInfo(dumps + "/parsePassive.txt").size() > 0) << describe(args, run);
    EXPECT_FALSE(QDir(dumps).entryList({"*_parseActive.txt"}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir + "/debug_info"));
    // The copied example has four files. Finding four entries after the run, with directories
    // counted too, shows that nothing was added.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);

    // Messages still name the files as given.
    QFile::remove(dir + "/zoltGeoSurvey.xml");
    // Run without --debug, so the option for the directory is accepted on its own. The message has
    // to name the configuration directory and not the one for the dumps.
    const ToolRun missing = runZolt({"load", dir, "--debug-dir", dumps});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.contains(QString("message: File not found: %1/zoltGeoSurvey.xml").arg(dir)))
        << missing.out.toStdString();

    // A plain file where a directory would have to be made, so creating "sub" beneath it cannot
    // succeed.
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ToolRun blocked = runZolt({"load", dir, "--debug-dir", blocker.fileName() + "/sub"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_TRUE(blocked.err.contains("cannot write to the debug directory")) << blocked.err.toStdString();
}

TEST(ToolCommandsTest, QueryShowsLoadMessagesAndAnswersAsJson)
{
    // This configuration loads with one message. In text mode it goes to the error output, which
    // keeps the answer clean for a pipe: one name on each line and nothing else.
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
    // The first result is read by index below, so an empty answer ends the test here.
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(results[0].toObject()["nature"].toString(), "VVS");
    EXPECT_EQ(results[0].toObject()["count"].toInt(), 4);

    // The equipment name has a letter beyond ASCII, so this also shows that such a name on the
    // command line finds its device.
    const QJsonObject location = jsonOf(
        runZolt({"query", fixtures + "/ctrl-sectors", "location", QString::fromUtf8("VPé"), "--json"}));
    EXPECT_EQ(location["results"].toObject()["partition"].toString(), "P1");
    // The value 72.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(location["results"].toObject()["coord"].toDouble(), 72.5);

    // The function's own error is part of the document, not a line beside it.
    const ToolRun unknown = runZolt({"query", fixtures + "/ctrl-sectors", "distance", "NOPE", "--json"});
    EXPECT_EQ(unknown.status, 1);
    const QJsonObject failed = jsonOf(unknown);
    // A failed question gives null, which a script can tell from an empty list of results.
    EXPECT_TRUE(failed["results"].isNull());
    EXPECT_TRUE(failed["messages"].toArray().contains("ZoltEqpAccessPointDistance: Unknown eqp 'NOPE'"))
        << unknown.out.toStdString();
    // The hint with the command that lists the names comes last, after the messages of the
    // functions.
    EXPECT_EQ(
        failed["messages"].toArray().last().toString(),
        QString("no equipment named NOPE; `zolt query %1/ctrl-sectors devices SECTOR...` lists the devices "
                "of sectors")
            .arg(fixtures));
    EXPECT_TRUE(unknown.err.isEmpty()) << unknown.err.toStdString();
}

// A name that does not exist is an error in every command, never an empty
// success: one plain line, with a hint at what lists the names.
TEST(ToolCommandsTest, UnknownNamesFailEverywhere)
{
    const QString dir = fixtures + "/ctrl-sectors";
    const QString lines = examples + "/lines";
    // The hints repeat the directory as the user gave it, so the suggested command can be used as
    // printed. The expected lines are built once for the cases that share them.
    const QString noSector = QString("no sector named NOPE; `zolt query %1 sectors MAINPART...` lists the "
                                     "sectors of main parts\n")
                                 .arg(dir);
    const QString noEqp =
        QString("no equipment named NOPE; `zolt query %1 devices SECTOR...` lists the devices of sectors\n")
            .arg(dir);
    // Begins with a semicolon because the tool appends the hint to the function's own error, which
    // makes one line of the two.
    const QString synopticSectors =
        QString("; `zolt query %1 sectors MAINPART...` lists the sectors of main parts\n").arg(lines);
    // In the case with --types the natures are compared by letter case: VVS is accepted, while vgp
    // and NOPE are both refused although the area holds VGP.
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"query", dir, "devices", "NOPE"}, "zolt query: " + noSector},
        {{"query", dir, "devices", "C", "NOPE"}, "zolt query: " + noSector},
        {{"query", dir, "natures", "NOPE"}, "zolt query: " + noSector},
        {{"query", dir, "sectors", "MP1", "NOPE"},
         QString("zolt query: no main part named NOPE; `zolt query %1 main-parts` lists them\n").arg(dir)},
        {{"query", dir, "location", "NOPE"}, "zolt query: " + noEqp},
        {{"query", dir, "sector-location", "NOPE"}, "zolt query: " + noEqp},
        {{"query", dir, "distance", "NOPE"}, "zolt query: " + noEqp},
        {{"synoptic", lines, "--main-part", "NOPE"},
         QString("zolt synoptic: Unknown main part <NOPE> for synoptic; `zolt query %1 main-parts` lists the "
                 "main parts\n")
             .arg(lines)},
        {{"synoptic", lines, "--sectors", "NOPE", "S.XT.2"},
         "zolt synoptic: Unknown first sector <NOPE> for synoptic" + synopticSectors},
        {{"synoptic", lines, "--sectors", "S.XT.1", "NOPE"},
         "zolt synoptic: Unknown last sector <NOPE> for synoptic" + synopticSectors},
        {{"synoptic", lines, "--main-part", "XT", "--types", "VVS,vgp,NOPE"},
         "zolt synoptic: the area holds no device of nature vgp, NOPE; it holds VGP, VVS\n"},
        {{"archive", examples + "/archive/valves.csv", "--at", "2026-03-02T10:00:01.000", "--dp", "NOPE"},
         "zolt archive: DP <NOPE> not found in state archive pool\n"},
    };
    for (const auto &c : cases) {
        // A new directory for each case, so that files left by one cannot be blamed on another.
        QTemporaryDir out;
        QStringList args = c.args;
        // The directory exists only inside the loop, so its path is added here and not in the
        // table. Only synoptic takes it among these commands, and the check for leftovers below
        // needs it.
        if (args.first() == "synoptic")
            args << "--out" << out.path();
        const ToolRun run = runZolt(args);
        EXPECT_EQ(run.status, 1) << describe(args, run);
        EXPECT_TRUE(run.out.isEmpty()) << describe(args, run);
        // Compared whole and not searched, so a second line or a load message beside the expected
        // one fails.
        EXPECT_EQ(run.err, c.message) << describe(args, run);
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
    // The list mixes missing operands, options without their value, unknown options, options that
    // exclude each other and values out of form. The script and archive files named here need not
    // exist: status 2 is expected, so the arguments are judged before a file is opened.
    const QList<QStringList> mistakes = {
        {"load"},
        {"load", dir, "--frobnicate"},
        {"query", dir},
        {"query", dir, "colour"},
        {"archive"},
        {"archive", "a.csv", "--at"},
        {"run"},
        {"run", "a.ctl", "b.ctl"},
        {"run", "--bogus"},
        {"colorbar", "--rule", "5=reddish", "--convert", "1"},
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
        {"synoptic", dir, "--main-part", "XT", "--html"},
        {"atlas"},
        {"atlas", dir},
        {"atlas", dir, "--out"},
        {"atlas", dir, "--out", "site", "--font", "DejaVu Sans,8"},
        {"atlas", dir, "--out", "site", "--frobnicate"},
        {"atlas", dir, "other", "--out", "site"},
    };
    for (const QStringList &args : mistakes) {
        const ToolRun run = runZolt(args);
        EXPECT_EQ(run.status, 2) << describe(args, run);
        EXPECT_TRUE(run.out.isEmpty()) << describe(args, run);
        // The usage has to come with the error, and the standard output stays empty, so a script
        // that reads it gets nothing to mistake for a result.
        EXPECT_TRUE(run.err.contains("usage: zolt")) << describe(args, run);
    }
}
