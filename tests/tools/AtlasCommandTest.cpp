// zolt atlas run as a user runs it: the sites of both examples, what it
// prints, the files it writes and those it leaves alone, and its failures.
#include "../atlas/AtlasPageData.h"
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
const QString examples = ZOLT_EXAMPLES_DIR;

// The data a page carries, as its script reads it.
QJsonObject dataOf(const QString &page)
{
    return ::dataOf(readAll(page));
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QStringList deviceNames(const QJsonObject &page)
{
    QStringList names;
    for (const QJsonValue &d : page.value("devices").toArray())
        names.append(d.toObject().value("name").toString());
    names.sort();
    return names;
}
} // namespace

// Both examples: a page per main part that has a synoptic, the whole circular
// line of the lines machine, the index, and nothing else in the folder.
TEST(AtlasCommandTest, WritesTheAtlasOfBothExamples)
{
    const struct {
        const char *config;
        QStringList pages;
        QStringList withoutPage; // titles of the areas with no synoptic
    } cases[] = {
        {"lines",
         {"AUXR.html", "BI.html", "RB1.html", "RB2.html", "TORVE.html", "XT.html", "XTY.html", "index.html",
          "line-BOOSTER.html"},
         {}},
        {"ring", {"TL2.html", "TX6.html", "index.html"}, {"Main part IR1", "Main part ARC41"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir tmp;
        const QString site = tmp.filePath("new/atlas"); // created, parents too
        const QStringList args{"atlas", examples + "/" + c.config, "--out", site};
        const ToolRun run = runZolt(args);
        ASSERT_EQ(run.status, 0) << describe(args, run);
        EXPECT_EQ(run.err, QString()) << describe(args, run);
        EXPECT_EQ(filesIn(site), c.pages) << describe(args, run);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << describe(args, run);
        EXPECT_EQ(lines[0], "index: " + QFileInfo(site + "/index.html").absoluteFilePath());
        EXPECT_EQ(lines[1], QString("pages: %1").arg(c.pages.size() - 1));
        for (const QString &title : c.withoutPage) {
            EXPECT_TRUE(lines.contains(QString("no page: %1: Failed to build synoptic for main part <%2>: no "
                                               "equipment?")
                                           .arg(title, title.section(' ', 2))))
                << describe(args, run);
        }
        // The index links every page it wrote.
        QStringList linked;
        for (const QJsonValue &p : dataOf(site + "/index.html").value("pages").toArray())
            linked.append(p.toArray().at(0).toString());
        linked.append("index.html");
        linked.sort();
        EXPECT_EQ(linked, c.pages);
    }
}

// The page of the whole circular line shows the whole ring: every device on
// it, all the way round, with the lines joined to it.
TEST(AtlasCommandTest, CircularLinePageShowsTheWholeRing)
{
    QTemporaryDir tmp;
    const QStringList args{"atlas", examples + "/lines", "--out", tmp.path()};
    const ToolRun run = runZolt(args);
    ASSERT_EQ(run.status, 0) << describe(args, run);
    const QJsonObject page = dataOf(tmp.filePath("line-BOOSTER.html"));
    EXPECT_EQ(page.value("title").toString(), "Circular line BOOSTER (sectors S.RB2.1 to S.RB1.2)");
    const QStringList devices = deviceNames(page);
    for (const char *ring : {"VVS.RB25", "VGP.RB40", "VVS.RB58", "VGP.RB75", "VVS.RB95", "VGP.RB120",
                             "VVS.RB135", "VVS.XT.40", "VVS.BI.20"})
        EXPECT_TRUE(devices.contains(ring)) << ring << ": " << devices.join(' ').toStdString();
    // Wider than every main part's page: the ring is drawn along its whole length.
    const int width = page.value("size").toArray().at(0).toInt();
    for (const char *part : {"RB1.html", "RB2.html"})
        EXPECT_GT(width, dataOf(tmp.filePath(part)).value("size").toArray().at(0).toInt()) << part;
}

// Other files in the folder stay; an earlier atlas is replaced, and said so,
// and its pages this one has not are named; a file of a page's name that is
// not a page of an atlas is not overwritten and nothing is written.
TEST(AtlasCommandTest, WritesOnlyItsOwnFiles)
{
    QTemporaryDir tmp;
    const QString site = tmp.filePath("site");
    QDir().mkpath(site);
    QFile notes(site + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("mine\n");
    notes.close();
    const QStringList lines{"atlas", examples + "/lines", "--out", site};
    ASSERT_EQ(runZolt(lines).status, 0);
    EXPECT_EQ(readAll(site + "/notes.txt"), "mine\n");

    const QStringList ring{"atlas", examples + "/ring", "--out", site};
    const ToolRun again = runZolt(ring);
    ASSERT_EQ(again.status, 0) << describe(ring, again);
    EXPECT_EQ(again.err,
              QString("zolt atlas: %1 held an earlier atlas: 1 of its pages replaced\n"
                      "zolt atlas: pages of the earlier atlas that this one does not have are left "
                      "as they were, linked from nowhere: RB1.html, RB2.html, BI.html, XT.html, "
                      "XTY.html, TORVE.html, AUXR.html, line-BOOSTER.html\n")
                  .arg(site))
        << describe(ring, again);
    EXPECT_EQ(dataOf(site + "/index.html").value("format").toString(), "circular machine");
    EXPECT_EQ(readAll(site + "/notes.txt"), "mine\n");

    // A page of someone else's under the name of the index.
    const QString other = tmp.filePath("other");
    QDir().mkpath(other);
    QFile index(other + "/index.html");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<html>my own index</html>\n");
    index.close();
    const QStringList refused{"atlas", examples + "/lines", "--out", other};
    const ToolRun run = runZolt(refused);
    EXPECT_EQ(run.status, 1) << describe(refused, run);
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(run.err,
              QString("zolt atlas: cannot write %1/index.html: a file of that name is there and is not "
                      "a page of an atlas; the atlas replaces only its own pages\n")
                  .arg(other))
        << describe(refused, run);
    EXPECT_EQ(filesIn(other), QStringList{"index.html"});
    EXPECT_EQ(readAll(other + "/index.html"), "<html>my own index</html>\n");
}

// One document of the pages, the messages and the status; progress a line
// a page when asked (standard error is not a terminal here).
TEST(AtlasCommandTest, JsonDocumentAndProgress)
{
    QTemporaryDir tmp;
    const QStringList args{"atlas", examples + "/ring", "--out", tmp.path(), "--json", "--progress"};
    const ToolRun run = runZolt(args);
    ASSERT_EQ(run.status, 0) << describe(args, run);
    const QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(doc.value("status").toInt(-1), 0);
    EXPECT_EQ(doc.value("index").toString(), QFileInfo(tmp.filePath("index.html")).absoluteFilePath());
    EXPECT_TRUE(doc.value("messages").toArray().isEmpty()) << run.out.toStdString();
    QStringList pages;
    int areas = 0;
    for (const QJsonValue &v : doc.value("pages").toArray()) {
        const QJsonObject p = v.toObject();
        ++areas;
        if (p.value("file").isNull())
            EXPECT_FALSE(p.value("reason").toString().isEmpty()) << p.value("title").toString().toStdString();
        else
            pages.append(QString("%1 %2").arg(p.value("title").toString(), p.value("file").toString()));
    }
    EXPECT_EQ(pages, QStringList({"Main part TL2 TL2.html", "Main part TX6 TX6.html"}));
    const QStringList progress = run.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(progress.size(), areas) << run.err.toStdString();
    EXPECT_EQ(progress.first(),
              QString("zolt atlas: page 1/%1: Main part %2")
                  .arg(QString::number(areas),
                       doc.value("pages").toArray().at(0).toObject().value("title").toString().mid(10)));
}

// A failed load or write: exit status 1 and one line naming what failed.
TEST(AtlasCommandTest, FailuresGiveOneClearLine)
{
    QTemporaryDir tmp;
    QFile file(tmp.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QStringList args;
        QString error;
    } cases[] = {
        {{"atlas", tmp.filePath("nowhere"), "--out", tmp.filePath("site")},
         QString("zolt atlas: cannot load %1 (passive -1, active -1): %1 does not exist: a configuration "
                 "directory holds zoltGeoConfig.xml, zoltGeoSurvey.xml and zoltGeoEqp.xml, and "
                 "zoltGeoVacConfig.xml in the circular-machine format\n")
             .arg(tmp.filePath("nowhere"))},
        {{"atlas", examples + "/lines", "--out", tmp.filePath("plain/site")},
         QString("zolt atlas: cannot create directory %1\n").arg(tmp.filePath("plain/site"))},
        {{"atlas", examples + "/lines", "--out", tmp.filePath("site"), "--colors", tmp.filePath("none.txt")},
         QString()},
    };
    for (const auto &c : cases) {
        const ToolRun run = runZolt(c.args);
        EXPECT_EQ(run.status, 1) << describe(c.args, run);
        EXPECT_EQ(run.out, QString()) << describe(c.args, run);
        // The load's own messages come first ("message: ..."); the tool's one line last.
        const QString last = run.err.section('\n', -2);
        EXPECT_EQ(run.err.count("zolt atlas: "), 1) << describe(c.args, run);
        if (!c.error.isEmpty())
            EXPECT_EQ(last, c.error) << describe(c.args, run);
        else
            EXPECT_TRUE(last.contains(tmp.filePath("none.txt"))) << describe(c.args, run);
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("site/index.html")));
}

// A history: a bad line of the archive or of the state table is one message
// naming the file and line, exit 1 and nothing written; the archive's data
// points that are no device are named in the index; pages carry the history
// of their devices only.
TEST(AtlasCommandTest, HistoryFailsWholeOrIsReplayed)
{
    QTemporaryDir tmp;
    const auto write = [&tmp](const char *name, const QByteArray &content) {
        QFile file(tmp.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return tmp.filePath(name);
    };
    const QString badCsv = write("bad.csv", "VVS.XT.10,.RR1,2026-03-02T10:00:00.000,16\n"
                                            "VVS.XT.10,.RR1,yesterday,32\n");
    const QString goodCsv = write("good.csv", "VVS.XT.10,.RR1,2026-03-02T10:00:00.000,16\n"
                                              "NOT.A.DEVICE,.PR,2026-03-02T10:00:01.000,1e-9\n");
    const struct {
        QStringList extra;
        QString error;
        int status;
    } cases[] = {
        {{"--archive", badCsv},
         QString("zolt atlas: %1:2: invalid time 'yesterday' (expected ISO 8601 local time such as "
                 "2026-03-02T10:00:00.500)\n")
             .arg(badCsv),
         1},
        {{"--archive", goodCsv, "--states",
          write("states.txt", "nature VVS\nelement .RR1\nstate 0x10/0x30 "
                              "closed nocolour\n")},
         QString(
             "zolt atlas: %1:3: unknown colour 'nocolour' (a name of the panel colour table or #rrggbb)\n")
             .arg(tmp.filePath("states.txt")),
         1},
        {{"--archive", goodCsv, "--states",
          write("scale.txt", "nature VGP\nelement .PR\nscale log 0=#000000 "
                             "1=#ffffff\n")},
         QString("zolt atlas: %1:3: the rule 0=#000000 of a logarithmic scale is not above 0\n")
             .arg(tmp.filePath("scale.txt")),
         1},
        {{"--archive", goodCsv, "--states", write("open.txt", "nature VVS\nstate 1 open #00ff00\n")},
         QString("zolt atlas: %1:1: the block of VVS names no element\n").arg(tmp.filePath("open.txt")),
         1},
        {{"--states", tmp.filePath("states.txt")}, QString(), 2},
    };
    for (const auto &c : cases) {
        const QStringList args =
            QStringList{"atlas", examples + "/lines", "--out", tmp.filePath("site")} + c.extra;
        const ToolRun run = runZolt(args);
        EXPECT_EQ(run.status, c.status) << describe(args, run);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(run.err, c.error) << describe(args, run);
        }
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath("site"))) << describe(args, run);
    }

    const QStringList args{"atlas", examples + "/lines", "--out", tmp.filePath("site"), "--archive", goodCsv};
    const ToolRun run = runZolt(args);
    ASSERT_EQ(run.status, 0) << describe(args, run);
    const QJsonObject history = dataOf(tmp.filePath("site/index.html")).value("history").toObject();
    EXPECT_EQ(history.value("unmatched").toArray(), QJsonArray({"NOT.A.DEVICE"}));
    EXPECT_EQ(history.value("times").toInt(), 2);
    // XT draws VVS.XT.10; XTY does not, and carries no history of it.
    const auto historyDevices = [&](const char *page) {
        const QJsonObject data = dataOf(tmp.filePath(page));
        QStringList names;
        for (const QJsonValue &d : data.value("history").toObject().value("devices").toArray())
            names.append(data.value("devices")
                             .toArray()
                             .at(d.toArray().at(0).toInt())
                             .toObject()
                             .value("name")
                             .toString());
        return names;
    };
    EXPECT_EQ(historyDevices("site/XT.html"), QStringList({"VVS.XT.10"}));
    EXPECT_EQ(historyDevices("site/XTY.html"), QStringList());
}
