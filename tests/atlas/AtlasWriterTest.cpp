// The atlas writer and site without a browser: the page's data as the
// script reads it, its policy, its file names, failed writes, the symbol
// kinds, and the pages of the examples against the synoptics they draw.
#include "AtlasWriter.h"
#include "AtlasDevice.h"
#include "AtlasPageData.h"
#include "AtlasSite.h"
#include "PanelColorTable.h"
#include "PanelDocument.h"

#include "DataPool.h"
#include "Eqp.h"
#include "EqpWidget.h"
#include "MainPart.h"
#include "Synoptic.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace
{
// Checks the atlas from single pages up to whole sites. The AtlasWriterTest cases call the writer
// directly with made-up data, and the AtlasDeviceTest case checks how a device gets its kind. The
// AtlasSiteTest cases use this fixture: load fills the DataPool from an example and records its
// folder in config, then writeSite writes the pages into out. That order is required, because the
// site is stamped from config and drawn from the pool. The tests then read the pages' JSON back
// and compare it with the example or with a synoptic built a second time.
class AtlasSiteTest : public ::testing::Test
{
protected:
    void load(const char *example)
    {
        DataPool &pool = DataPool::getInstance();
        // The pool is shared by the whole process, so it is emptied before an example is read into
        // it.
        pool.reset(true);
        QStringList messages;
        const QString dir = QString("%1/%2").arg(QStringLiteral(ZOLT_EXAMPLES_DIR), QLatin1String(example));
        ASSERT_GT(pool.initPassive(false, dir.toUtf8(), messages), 0) << messages.join('\n').toStdString();
        // The two stages report success differently: the passive one with a positive number, the
        // active one with exactly 1.
        ASSERT_EQ(pool.initActive(dir.toUtf8(), messages), 1) << messages.join('\n').toStdString();
        config = dir;
    }
    // Writes the atlas into out; the names of the files written.
    QStringList writeSite()
    {
        AtlasSite site(AtlasSite::stamp(config));
        QStringList errors, unknown;
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a list.
        EXPECT_TRUE(site.write(out.path(), PanelColorTable::builtin(), errors, unknown))
            << errors.join('\n').toStdString();
        EXPECT_EQ(unknown, QStringList());
        // The sort respects case, so names in capitals come before index.html and
        // line-BOOSTER.html in the expected lists.
        return QDir(out.path()).entryList(QDir::Files, QDir::Name);
    }
    void TearDown() override { DataPool::getInstance().reset(true); }

    QString config;
    QTemporaryDir out;
};
} // namespace

TEST(AtlasWriterTest, DataSurvivesScriptElementAndComesBackUnchanged)
{
    // Each text would break a page in its own way if copied in raw: ending the script element,
    // opening an HTML comment, ending a JavaScript line, closing a JSON string, or looking like a
    // placeholder of the template.
    const QStringList hostile = {QStringLiteral("</script><script>alert(1)</script>"),
                                 QStringLiteral("<!-- x -->"),
                                 QStringLiteral("a & b > c"),
                                 QString::fromUtf8("line\u2028sep\u2029end"),
                                 QStringLiteral("\"quoted\" \\ back'slash"),
                                 QStringLiteral("{{DATA}}")};
    QJsonObject data;
    data.insert(QStringLiteral("names"), QJsonArray::fromStringList(hostile));
    const QByteArray json = AtlasWriter::scriptJson(data);
    // The last two are the UTF-8 bytes of U+2028 and U+2029. The characters may appear only as
    // JSON escapes, which the parse below turns back into the same text.
    for (const char *raw : {"<", ">", "&", "\xE2\x80\xA8", "\xE2\x80\xA9"})
        EXPECT_FALSE(json.contains(raw)) << raw;
    EXPECT_EQ(QJsonDocument::fromJson(json).object(), data);

    // In a page: one data block, read back as it was; nothing of it filled in again.
    const QByteArray page = AtlasWriter::render(AtlasWriter::PanelPage, hostile.first(), data);
    EXPECT_EQ(dataOf(page), data);
    // The data block and the page's two inline scripts. The script tags in the title and in the
    // names must not add to the count.
    EXPECT_EQ(page.count("<script"), 3);
    EXPECT_EQ(page.count("</script>"), 3);
    EXPECT_TRUE(page.contains("<title>&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;</title>"));
    // One pair of braces left means that each placeholder of the template was filled, and that the
    // {{DATA}} among the names was not taken for one.
    EXPECT_EQ(page.count("{{"), 1); // the one in the data
}

// What HTML text cannot carry (NUL, which the parser drops or replaces, and a
// lone surrogate, which UTF-8 cannot hold) shows as U+FFFD in the title and
// the heading alike; the data keeps the name as it is.
TEST(AtlasWriterTest, TitleShowsWhatHtmlCannotCarryAsReplacementCharacter)
{
    const QChar nul(0), high(0xD800), low(0xDC00), replacement(QChar::ReplacementCharacter);
    // A surrogate counts as half of a pair only in the order high, low. So low, high, NUL gives
    // three replacement characters, while 0xDBFF 0xDFFF is the valid character U+10FFFF and stays.
    // The < after it shows that escaping still works behind such a pair.
    const struct {
        QString title;
        QString text;
    } cases[] = {
        {QString("a") + nul + "b", QString("a") + replacement + "b"},
        {QString("a") + high + "b", QString("a") + replacement + "b"},
        {QString("a") + low, QString("a") + replacement},
        {QString(low) + high + nul, QString(3, replacement)},
        // A pair is one character, kept.
        {QString("a") + QChar(0xDBFF) + QChar(0xDFFF) + "<",
         QString("a") + QChar(0xDBFF) + QChar(0xDFFF) + "&lt;"},
    };
    for (const auto &c : cases) {
        const QJsonObject data{{QStringLiteral("title"), c.title}};
        const QByteArray page = AtlasWriter::render(AtlasWriter::PanelPage, c.title, data);
        const QByteArray text = c.text.toUtf8();
        EXPECT_TRUE(page.contains("<title>" + text + "</title>")) << text.toHex().constData();
        EXPECT_TRUE(page.contains("<h1 id=\"title\">" + text + "</h1>")) << text.toHex().constData();
        EXPECT_FALSE(page.contains('\0'));
        // The page is UTF-8, which has no form for a lone surrogate, so the names can come back
        // equal only if the block holds them as JSON escapes.
        EXPECT_EQ(dataOf(page), data) << text.toHex().constData();
    }
}

TEST(AtlasWriterTest, PolicyAllowsExactlyThePagesOwnScriptsAndStyle)
{
    for (const AtlasWriter::Template kind : {AtlasWriter::PanelPage, AtlasWriter::IndexPage}) {
        const QString page = QString::fromUtf8(AtlasWriter::render(kind, QStringLiteral("t"), QJsonObject()));
        const QRegularExpressionMatch meta =
            QRegularExpression("<meta http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\">")
                .match(page);
        ASSERT_TRUE(meta.hasMatch());
        const QString policy = meta.captured(1);
        // With 'none' as the default, whatever the policy does not list is refused by the browser,
        // so the checks below need only look at what it adds.
        EXPECT_TRUE(policy.startsWith(QLatin1String("default-src 'none'; "))) << policy.toStdString();
        EXPECT_FALSE(policy.contains(QLatin1String("unsafe"))) << policy.toStdString();
        // Every inline script that runs and the style are allowed by their hashes, and nothing else is.
        QStringList hashes;
        // Matches bare tags only. The data block has attributes and is left out: a browser does
        // not run a script element of type application/json, so it needs no hash. The \\1 makes
        // the closing tag the same kind as the opening one.
        QRegularExpressionMatchIterator it =
            QRegularExpression("<(script|style)>(.*?)</\\1>", QRegularExpression::DotMatchesEverythingOption)
                .globalMatch(page);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // A policy hash is the Base64 form of the SHA-256 of the exact text between the tags.
            // A single changed space in a script gives another hash, and the browser would refuse
            // to run it.
            const QString hash = QString::fromLatin1(
                QCryptographicHash::hash(m.captured(2).toUtf8(), QCryptographicHash::Sha256).toBase64());
            hashes.append(hash);
            // The first hash of a directive stands right after its name, as in script-src
            // 'sha256-...'; a further one follows the hash before it and a space.
            EXPECT_TRUE(policy.contains(QString("%1-src 'sha256-%2'").arg(m.captured(1), hash)) ||
                        policy.contains(QString(" 'sha256-%1'").arg(hash)))
                << m.captured(1).toStdString();
        }
        // A panel page has two scripts and a style, the index one script and a style.
        EXPECT_EQ(hashes.size(), kind == AtlasWriter::PanelPage ? 3 : 2);
        // Equal counts mean that the policy holds no hash beyond those found in the page.
        EXPECT_EQ(policy.count(QLatin1String("'sha256-")), hashes.size());
    }
}

TEST(AtlasWriterTest, PageFileNamesAreSafeAndUnique)
{
    struct Case {
        QString name;
        QString file;
    };
    // The name of the index is taken from the start, so a main part called index cannot overwrite
    // it and gets index-2.html.
    QSet<QString> taken{QStringLiteral("index.html")};
    // The cases build on each other, as each name given out is then taken. The last XTY finds
    // XTY.html in use, and XTY-2.html too, because it differs from xty-2.html only in case, and so
    // becomes XTY-3.html. Replacement goes by character and includes dots: "../" gives three
    // underscores, and the sigma gives one although it is two bytes in UTF-8. A name of 100
    // letters is cut to 60.
    const Case cases[] = {
        {QStringLiteral("XTY"), QStringLiteral("XTY.html")},
        {QStringLiteral("xty"), QStringLiteral("xty-2.html")}, // the same file where case is ignored
        {QStringLiteral("index"), QStringLiteral("index-2.html")},
        {QStringLiteral("../etc/passwd"), QStringLiteral("___etc_passwd.html")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c.html")},
        {QStringLiteral("tab\there\nnew"), QStringLiteral("tab_here_new.html")},
        {QStringLiteral("<b>&\"'"), QStringLiteral("_b____.html")},
        {QStringLiteral("line-RB_2"), QStringLiteral("line-RB_2.html")},
        {QString(), QStringLiteral("page.html")},
        {QString::fromUtf8("\u03a3"), QStringLiteral("_.html")},
        {QString(100, QLatin1Char('x')), QString(60, QLatin1Char('x')) + QStringLiteral(".html")},
        {QStringLiteral("XTY"), QStringLiteral("XTY-3.html")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AtlasWriter::pageFileName(c.name, taken), c.file) << c.name.toStdString();
}

TEST(AtlasWriterTest, FailedWriteLeavesNoPageAndNamesTheFile)
{
    QTemporaryDir dir;
    // A directory where the page should go: the rename into place fails.
    const QString target = dir.filePath(QStringLiteral("XTY.html"));
    ASSERT_TRUE(QDir().mkdir(target));
    QString error;
    EXPECT_FALSE(
        AtlasWriter::write(target, AtlasWriter::PanelPage, QStringLiteral("t"), QJsonObject(), error));
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
    // The only entry is the directory made above, so the new page was not left behind under
    // another name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"XTY.html"});
    EXPECT_TRUE(QFileInfo(target).isDir());

    // Here the failure comes earlier: without its folder the file cannot even be created.
    const QString missing = dir.filePath(QStringLiteral("no/such/dir/page.html"));
    EXPECT_FALSE(
        AtlasWriter::write(missing, AtlasWriter::IndexPage, QStringLiteral("t"), QJsonObject(), error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
}

// A disk that fills while the page is written (here a limit on the size of
// the files this process writes): the earlier page of that name stays as it
// was, no part of the new one is left beside it, and the error names the file.
TEST(AtlasWriterTest, WriteThatFailsPartWayKeepsTheEarlierPage)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("XTY.html"));
    const QJsonObject earlier{{QStringLiteral("v"), 1}};
    QString error;
    ASSERT_TRUE(AtlasWriter::write(target, AtlasWriter::PanelPage, QStringLiteral("t"), earlier, error))
        << error.toStdString();
    const QByteArray written = readAll(target);

    // Half a page fits: the write stops in the middle of the file.
    const QJsonObject later{{QStringLiteral("v"), 2}};
    const rlim_t limit =
        rlim_t(AtlasWriter::render(AtlasWriter::PanelPage, QStringLiteral("t"), later).size() / 2);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const sighandler_t savedSignal = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal
    rlimit small = saved;
    // Only the soft limit is lowered. An ordinary process may raise that again up to the hard
    // limit, but could not raise a lowered hard limit.
    small.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, since a failing check in between could leave the test
    // with the limit still in force.
    const bool ok = AtlasWriter::write(target, AtlasWriter::PanelPage, QStringLiteral("t"), later, error);
    // The limit goes back before the signal handler does. In the other order a write in between
    // could end the process with SIGXFSZ.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith(QString("cannot write %1: ").arg(target))) << error.toStdString();
    // Hidden entries are listed too, so that a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{"XTY.html"});
    EXPECT_EQ(readAll(target), written);
    EXPECT_EQ(dataOf(readAll(target)), earlier);
}

TEST(AtlasDeviceTest, KindsFollowTheNatureAndTheSectorWidget)
{
    struct Case {
        ZoltDef::EqpType type;
        const char *nature;
        int widget;
        AtlasDevice::Kind kind;
    };
    // Natures beginning with VV, VG and VP give valve, gauge and pump, in capitals or not. VRPI
    // shows that the letters must stand at the start, and V and the empty nature that a short one
    // is simply Other. A sector type or a sector widget overrides the nature: VGP drawn by
    // WidgetSector is a SectorDevice, not a Gauge.
    const Case cases[] = {
        {ZoltDef::EqpActive, "VVS", EqpWidget::WidgetNormal, AtlasDevice::Valve},
        {ZoltDef::EqpActive, "vvgs", EqpWidget::WidgetReverse, AtlasDevice::Valve},
        {ZoltDef::EqpActive, "VGP", EqpWidget::WidgetNormalDefault, AtlasDevice::Gauge},
        {ZoltDef::EqpActive, "VGR", EqpWidget::WidgetNextToSource, AtlasDevice::Gauge},
        {ZoltDef::EqpActive, "VPI", EqpWidget::WidgetNormal, AtlasDevice::Pump},
        {ZoltDef::EqpActive, "VPG", EqpWidget::WidgetNone, AtlasDevice::Pump},
        {ZoltDef::EqpActive, "VRPI", EqpWidget::WidgetNormal, AtlasDevice::Other},
        {ZoltDef::EqpActive, "PLC", EqpWidget::WidgetNormal, AtlasDevice::Other},
        {ZoltDef::EqpActive, "V", EqpWidget::WidgetNormal, AtlasDevice::Other},
        {ZoltDef::EqpActive, "", EqpWidget::WidgetNormal, AtlasDevice::Other},
        // A sector's own device, and anything drawn by a sector widget.
        {ZoltDef::EqpSectorPco, "", EqpWidget::WidgetSector, AtlasDevice::SectorDevice},
        {ZoltDef::EqpSectorPco, "VVS", EqpWidget::WidgetNormal, AtlasDevice::SectorDevice},
        {ZoltDef::EqpActive, "VGP", EqpWidget::WidgetSector, AtlasDevice::SectorDevice},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AtlasDevice::kindOf(c.type, QLatin1String(c.nature), c.widget), c.kind) << c.nature;
    EXPECT_EQ(AtlasDevice::kindName(AtlasDevice::SectorDevice), QStringLiteral("sector"));
}

TEST_F(AtlasSiteTest, LinesMachineHasAPagePerMainPartAndOneOfTheCircularLine)
{
    load("lines");
    // Seven main parts, the index and the circular line make nine files. AUXR has a page although
    // it has no devices.
    EXPECT_EQ(writeSite(), QStringList({"AUXR.html", "BI.html", "RB1.html", "RB2.html", "TORVE.html",
                                        "XT.html", "XTY.html", "index.html", "line-BOOSTER.html"}));
    const QJsonObject index = dataOf(readAll(QDir(out.path()).filePath("index.html")));
    EXPECT_EQ(index.value("format").toString(), "lines");
    EXPECT_EQ(index.value("machine").toString(), "DPB");
    EXPECT_EQ(index.value("config").toString(), QDir::cleanPath(config));
    EXPECT_EQ(index.value("configTime").toString(), "2026-12-14 09:15:00");
    EXPECT_EQ(index.value("counts").toObject(),
              QJsonObject({{"lines", 9}, {"mainParts", 7}, {"sectors", 15}, {"devices", 30}}));
    // Main parts in their order, each with its sectors, its devices and its page.
    QStringList parts;
    for (const QJsonValue &v : index.value("parts").toArray()) {
        const QJsonObject p = v.toObject();
        // A part refers to its page by position in the pages array. The default of -1 is outside
        // the array, so a part without a page gives an empty name and not that of page 0.
        const QJsonArray page = index.value("pages").toArray().at(p.value("page").toInt(-1)).toArray();
        parts.append(QString("%1 %2 %3 %4")
                         .arg(p.value("name").toString(),
                              p.value("sectors").toVariant().toStringList().join(','),
                              QString::number(p.value("devices").toInt()), page.at(0).toString()));
    }
    // S.XT.1 belongs to both RB2 and XT, so the parts list 16 sectors where the machine has 15,
    // and a device in it counts for both.
    EXPECT_EQ(parts, QStringList({"RB1 S.RB1.1,S.RB1.2 6 RB1.html", "RB2 S.RB2.1,S.RB2.2,S.XT.1 10 RB2.html",
                                  "BI S.BI 2 BI.html", "XT S.XT.1,S.XT.2,S.XT.3 6 XT.html",
                                  "XTY S.XTY.1,S.XTYL,S.XTY.2,S.XTYU.1,S.XTYU.2 10 XTY.html",
                                  "TORVE S.TORVE 1 TORVE.html", "AUXR S.AUXR 0 AUXR.html"}));
    const QJsonObject line = index.value("line").toObject();
    // The circular line starts at its own first sector: it runs from RB2 to RB1, although RB1
    // comes first among the main parts.
    EXPECT_EQ(line.value("first").toString() + " " + line.value("last").toString(), "S.RB2.1 S.RB1.2");
    EXPECT_EQ(index.value("pages").toArray().at(line.value("page").toInt()).toArray().at(0).toString(),
              "line-BOOSTER.html");
    // The search covers every device of the machine, each with the pages it is on.
    const QJsonArray devices = index.value("devices").toArray();
    EXPECT_EQ(devices.size(), 30);
    QStringList seenOn;
    for (const QJsonValue &v : devices) {
        if (v.toArray().at(0).toString() != "VVS.XT.40")
            continue;
        // A device entry has its name at 0 and at 2 the positions of its pages, which are turned
        // into file names here.
        for (const QJsonValue &p : v.toArray().at(2).toArray())
            seenOn.append(index.value("pages").toArray().at(p.toInt()).toArray().at(0).toString());
    }
    // XT's own page, RB2's (whose sectors include S.XT.1) and the circular line's.
    EXPECT_EQ(seenOn, QStringList({"RB2.html", "XT.html", "line-BOOSTER.html"}));
}

TEST_F(AtlasSiteTest, PageHoldsThePanelFileAndThePlacementsOfItsSynoptic)
{
    load("lines");
    writeSite();
    QTemporaryDir panels;
    // This synoptic is built apart from the one behind the written pages, so the comparison sets
    // the page against the generator and not against itself.
    const int id = Synoptic::create(panels.path(), 1, QStringLiteral("DejaVu Sans"), 8, 50);
    Synoptic &syn = *Synoptic::find(id);
    for (const AtlasSite::Area &area : AtlasSite::areas()) {
        // The circular line is the area without a main part. It and XTY are the two compared; the
        // others are passed over.
        if (area.mainPart && area.mainPart->getName() != QLatin1String("XTY"))
            continue;
        QStringList errors;
        // The result is a file name within the panels folder, or empty when the build failed.
        const QString file = AtlasSite::build(syn, area, errors);
        ASSERT_FALSE(file.isEmpty()) << errors.join('\n').toStdString();
        PanelDocument panel;
        QString error;
        ASSERT_TRUE(panel.load(panels.filePath(file), error)) << error.toStdString();
        const QString page = area.mainPart ? "XTY.html" : "line-BOOSTER.html";
        const QJsonObject data = dataOf(readAll(QDir(out.path()).filePath(page)));
        EXPECT_EQ(data.value("title").toString(), area.title);
        EXPECT_EQ(data.value("size").toArray(),
                  QJsonArray({panel.getSize().width(), panel.getSize().height()}));
        // A page lists its colours once and refers to them by position, so the background is
        // looked up in that list.
        EXPECT_EQ(data.value("colors").toArray().at(data.value("background").toInt()).toString(), "#ecece6");
        // Every shape of the panel file, in its order.
        const QJsonArray shapes = data.value("shapes").toArray();
        ASSERT_EQ(shapes.size(), panel.getShapes().size());
        for (int i = 0; i < shapes.size(); ++i) {
            const PanelShape &s = panel.getShapes().at(i);
            const QJsonArray js = shapes.at(i).toArray();
            // A line is placed by its start point, which need not be its top left corner; other
            // shapes are placed by the corner of their rectangle.
            const QPoint at = s.kind == PanelShape::Line ? s.start : s.rect.topLeft();
            EXPECT_EQ(QPoint(js.at(1).toInt(), js.at(2).toInt()), at) << i;
            EXPECT_EQ(js.at(0).toInt(), int(s.kind)) << i;
        }
        // Every widget the generator placed, with its device, where it placed it.
        QStringList placed, onPage;
        for (const SynWidgetPlacement &p : syn.widgetPlacements()) {
            placed.append(QString("%1 %2,%3,%4,%5")
                              .arg(p.eqpName, QString::number(p.rect.x()), QString::number(p.rect.y()),
                                   QString::number(p.rect.width()), QString::number(p.rect.height())));
        }
        const QJsonArray devices = data.value("devices").toArray();
        for (const QJsonValue &v : data.value("widgets").toArray()) {
            const QJsonArray w = v.toArray();
            // A widget entry holds the position of its device in the devices array, then left,
            // top, width and height.
            onPage.append(QString("%1 %2,%3,%4,%5")
                              .arg(devices.at(w.at(0).toInt()).toObject().value("name").toString(),
                                   QString::number(w.at(1).toInt()), QString::number(w.at(2).toInt()),
                                   QString::number(w.at(3).toInt()), QString::number(w.at(4).toInt())));
        }
        // Without this, two empty lists would pass as equal.
        EXPECT_FALSE(placed.isEmpty());
        EXPECT_EQ(onPage, placed);
    }
    Synoptic::release(id);
}

TEST_F(AtlasSiteTest, RingMainPartsAreListedWithWhyTheyHaveNoSynoptic)
{
    load("ring");
    EXPECT_EQ(writeSite(), QStringList({"TL2.html", "TX6.html", "index.html"}));
    const QJsonObject index = dataOf(readAll(QDir(out.path()).filePath("index.html")));
    EXPECT_EQ(index.value("format").toString(), "circular machine");
    // The ring has no circular line to draw, which is why no line page is among its files.
    EXPECT_TRUE(index.value("line").isNull());
    int without = 0;
    for (const QJsonValue &v : index.value("parts").toArray()) {
        const QJsonObject p = v.toObject();
        // A part without a page has no page key at all, and gives a reason instead.
        if (p.contains("page"))
            continue;
        ++without;
        EXPECT_EQ(p.value("reason").toString(),
                  QString("Failed to build synoptic for main part <%1>: no equipment?")
                      .arg(p.value("name").toString()));
        EXPECT_FALSE(p.value("sectors").toArray().isEmpty());
        EXPECT_EQ(p.value("deviceNames").toArray().size(), p.value("devices").toInt());
    }
    // Guards the loop: if each part had a page, none of its checks would have run.
    EXPECT_GT(without, 0);
}

// The pages are written side by side: when one of them cannot be written
// (here the largest, the whole line, over a limit on the size of the files
// this process writes), the write fails naming that file, no part of it is
// left, no index is written, and every page that was written is whole.
TEST_F(AtlasSiteTest, PageThatCannotBeWrittenFailsTheSiteAndNamesIt)
{
    load("lines");
    // A first, complete run supplies the page sizes for choosing the limit, and the pages to
    // compare with at the end.
    const QStringList all = writeSite();
    QList<qint64> sizes;
    for (const QString &file : all)
        sizes.append(QFileInfo(QDir(out.path()).filePath(file)).size());
    std::sort(sizes.begin(), sizes.end());
    ASSERT_GE(sizes.size(), 3);
    // The limit has to fall between the two largest files, so their sizes must differ, and the
    // largest must be the line's page for the expected message to hold.
    ASSERT_LT(sizes.at(sizes.size() - 2), sizes.last());
    ASSERT_EQ(QFileInfo(QDir(out.path()).filePath("line-BOOSTER.html")).size(), sizes.last());

    // A folder of its own, so that pages of the first run cannot be taken for pages of this one.
    QTemporaryDir site;
    AtlasSite atlas(AtlasSite::stamp(config));
    QStringList errors, unknown;
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const sighandler_t savedSignal = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal
    rlimit small = saved;
    // Halfway between the two: with sizes of 100 and 140 the limit is 120, which stops the largest
    // page only. If they differ by a single byte it rounds down to the smaller size, which still
    // fits.
    small.rlim_cur = rlim_t((sizes.at(sizes.size() - 2) + sizes.last()) / 2);
    // The limit applies to the whole process, so it also covers pages written from other threads.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = atlas.write(site.path(), PanelColorTable::builtin(), errors, unknown);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(ok);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().startsWith(QString("cannot write %1/line-BOOSTER.html: ").arg(site.path())))
        << errors.first().toStdString();
    const QStringList left =
        QDir(site.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    EXPECT_FALSE(left.contains("line-BOOSTER.html"));
    EXPECT_FALSE(left.contains("index.html"));
    for (const QString &file : left) {
        EXPECT_TRUE(all.contains(file)) << file.toStdString();
        // A page cut short would have no complete data block, and dataOf would give an empty
        // object without a title.
        EXPECT_EQ(dataOf(readAll(QDir(site.path()).filePath(file))).value("title"),
                  dataOf(readAll(QDir(out.path()).filePath(file))).value("title"))
            << file.toStdString();
    }
}
