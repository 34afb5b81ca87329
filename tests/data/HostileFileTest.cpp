// Hostile input: every broken file gives one clear message and a failed load,
// never a crash, a hang or runaway memory; a reset then makes the pool usable.
#include "PassiveTestUtil.h"

#include "DataPool.h"
#include "DebugCtl.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
class HostileFileTest : public ::testing::Test
{
protected:
    void SetUp() override { resetPool(); }
    void TearDown() override { resetPool(); }

    // Replaces one file of the ring example and loads it: one message about that file.
    QString loadBroken(const QString &fileName, const QByteArray &content)
    {
        resetPool();
        TempConfig dir = TempConfig::fromExample("ring");
        dir.write(fileName, content);
        const LoadResult r = loadPassive(dir.path());
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.errors.count(), 1) << r.errors.join('\n').toStdString();
        const QString prefix =
            QString("Error parsing file %1: Fatal error in line ").arg(dir.filePath(fileName));
        const QString message = r.errors.value(0);
        EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
        // The pool refuses until it is reset, then loads the intact example.
        QStringList again;
        EXPECT_EQ(DataPool::getInstance().initPassive(false, dir.path().toUtf8(), again), -1);
        EXPECT_EQ(again, QStringList({"DataPool::initPassive() failed before this call()"}));
        resetPool();
        const LoadResult good = loadPassive(ZOLT_EXAMPLES_DIR "/ring");
        EXPECT_EQ(good.result, 3);
        EXPECT_TRUE(good.errors.isEmpty());
        return message.mid(prefix.length());
    }
};

// Runs `load` in a thread and tells whether it returned in bounded time. A
// load stuck in the FIFO is released by opening the FIFO's other end (and
// draining it), so that a regression fails the test instead of hanging it.
bool returnsWithoutWaiting(const QString &fifo, const std::function<void()> &load)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        load();
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!inTime) {
        const QByteArray path = QFile::encodeName(fifo);
        const int readEnd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        const int writeEnd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        if (writeEnd >= 0)
            ::close(writeEnd);
        char buffer[4096];
        while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            if (readEnd >= 0 && ::read(readEnd, buffer, sizeof buffer) < 0)
                continue;
        }
        if (readEnd >= 0)
            ::close(readEnd);
    }
    worker.join();
    return inTime;
}

void makeFifo(const TempConfig &dir, const QString &fileName)
{
    dir.remove(fileName);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(fileName)).constData(), 0600), 0);
}

QByteArray exampleFile(const char *name)
{
    return readTextFile(QString(ZOLT_EXAMPLES_DIR "/ring/%1").arg(name)).toUtf8();
}
} // namespace

TEST_F(HostileFileTest, NotWellFormed)
{
    EXPECT_EQ(loadBroken("zoltGeoConfig.xml", "<config>\n<machine name=\"K\">\n</config>\n"),
              "3 column 9: tag mismatch");
    loadBroken("zoltGeoSurvey.xml",
               "<surveyData><surveyPart name=\"RING\"><eqp name=\"a\" start=\"1\" end=\"2\"/>"
               "</surveyData>");
    loadBroken("zoltGeoVacConfig.xml", "<vacCommonConfig><ip coord=\"1\" coord=\"2\"/></vacCommonConfig>");
    loadBroken("zoltGeoConfig.xml", "<config><machine name=\"K\"/></config><config/>");
    loadBroken("zoltGeoConfig.xml", "no markup at all");
    loadBroken("zoltGeoConfig.xml", "");
}

TEST_F(HostileFileTest, Truncated)
{
    for (const char *name : {"zoltGeoConfig.xml", "zoltGeoSurvey.xml", "zoltGeoVacConfig.xml"}) {
        const QByteArray full = exampleFile(name);
        ASSERT_GT(full.size(), 100) << name;
        for (int cut : {full.size() / 3, full.size() / 2, full.size() - 3})
            loadBroken(name, full.left(cut));
    }
}

TEST_F(HostileFileTest, UnknownElement)
{
    EXPECT_EQ(loadBroken("zoltGeoSurvey.xml", "<surveyData>\n<script>x</script>\n</surveyData>"),
              "2 column 8: Start of unexpected element <script>");
}

TEST_F(HostileFileTest, DeeplyNested)
{
    // The reader recurses once per level: a deep tree is refused at a fixed depth
    // instead of exhausting the stack.
    const auto nested = [](int depth) {
        return "<config>" + QByteArray("<machine name=\"K\">").repeated(depth - 1) +
               QByteArray("</machine>").repeated(depth - 1) + "</config>";
    };
    EXPECT_TRUE(
        loadBroken("zoltGeoConfig.xml", nested(200000)).endsWith(": Elements nested deeper than 256 levels"));
    // 256 levels are still read: nesting of these elements is not checked otherwise.
    EXPECT_TRUE(loadBroken("zoltGeoConfig.xml", nested(256))
                    .endsWith(": No beam lines found when end of <config> encountered"));
    EXPECT_TRUE(
        loadBroken("zoltGeoConfig.xml", nested(257)).endsWith(": Elements nested deeper than 256 levels"));
    // Deep and unclosed, in the other readers.
    const QByteArray open = QByteArray("<ip coord=\"1\">").repeated(100000);
    loadBroken("zoltGeoVacConfig.xml", "<vacCommonConfig>" + open);
    loadBroken("zoltGeoSurvey.xml", "<surveyData>" + QByteArray("<eqp name=\"e\">").repeated(100000));
}

TEST_F(HostileFileTest, EntityExpansionBomb)
{
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE config [\n<!ENTITY a0 \"lolololololololololo\">\n";
    for (int i = 1; i <= 12; i++)
        bomb += QString("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">\n")
                    .arg(QString::number(i), QString::number(i - 1))
                    .toUtf8();
    bomb += "]>\n<config><machine name=\"&a12;\"/></config>\n";
    loadBroken("zoltGeoConfig.xml", bomb);
    // The same bomb in element content.
    bomb.replace("<config><machine name=\"&a12;\"/></config>", "<config>&a12;</config>");
    loadBroken("zoltGeoConfig.xml", bomb);
}

TEST_F(HostileFileTest, ExternalEntityIsNotRead)
{
    // A reference to a local file must not pull its content into the model.
    const QByteArray doc =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE config [\n<!ENTITY secret SYSTEM \"/etc/hostname\">\n]>\n"
        "<config><machine name=\"&secret;\"/></config>\n";
    loadBroken("zoltGeoConfig.xml", doc);
}

TEST_F(HostileFileTest, BinaryGarbage)
{
    QRandomGenerator random(20261216);
    for (int round = 0; round < 5; round++) {
        QByteArray garbage(4096, '\0');
        for (char &c : garbage)
            c = char(random.bounded(256));
        if (round == 1)
            garbage.prepend("<?xml version=\"1.0\"?><config>");
        loadBroken(round % 2 ? "zoltGeoSurvey.xml" : "zoltGeoConfig.xml", garbage);
    }
    // Valid bytes, invalid characters.
    loadBroken("zoltGeoConfig.xml", QByteArray("<config><machine name=\"a\x01\x02\"/></config>"));
}

TEST_F(HostileFileTest, FifoInPlaceOfAConfigurationFileIsRefusedAtOnce)
{
    // The load must not wait in open() for a writer, with the pool locked.
    for (const char *name : {"zoltGeoConfig.xml", "zoltGeoSurvey.xml", "zoltGeoCSurveyExtra.xml",
                             "zoltGeoVacConfig.xml", "zoltGeoEqp.xml"}) {
        resetPool();
        TempConfig dir = TempConfig::fromExample("ring");
        makeFifo(dir, name);
        LoadResult passive, active;
        const bool inTime = returnsWithoutWaiting(dir.filePath(name), [&] {
            passive = loadPassive(dir.path());
            active.result = DataPool::getInstance().initActive(dir.path().toUtf8(), active.errors);
        });
        EXPECT_TRUE(inTime) << name;
        const QString message =
            QString("Error parsing file %1: Cannot open file: not a regular file").arg(dir.filePath(name));
        if (QByteArray(name) == "zoltGeoEqp.xml") {
            EXPECT_EQ(passive.result, 3);
            EXPECT_EQ(active.result, 0);
            EXPECT_EQ(active.errors, QStringList({message}));
        } else {
            EXPECT_EQ(passive.result, -1) << name;
            EXPECT_EQ(passive.errors, QStringList({message})) << name;
        }
    }
}

TEST_F(HostileFileTest, FifoInPlaceOfADumpIsLeftAlone)
{
    TempConfig dir = TempConfig::fromExample("ring");
    ASSERT_TRUE(QDir(dir.path()).mkdir("debug_info"));
    makeFifo(dir, "debug_info/parsePassive.txt");
    DebugCtl::setData(true);
    LoadResult r;
    EXPECT_TRUE(returnsWithoutWaiting(dir.filePath("debug_info/parsePassive.txt"),
                                      [&] { r = loadPassive(dir.path()); }));
    EXPECT_EQ(r.result, 3);
    EXPECT_TRUE(r.errors.isEmpty());
}

TEST_F(HostileFileTest, FileAboveTheSizeLimitIsRefusedBeforeReading)
{
    // An unterminated comment would be kept in memory whole: a file of more
    // than 256 MiB is refused without reading it (a sparse file, nothing written).
    const qint64 limit = 256 * 1024 * 1024;
    TempConfig dir = TempConfig::fromExample("ring");
    dir.write("zoltGeoSurvey.xml", "<?xml version=\"1.0\"?><surveyData><!--");
    QFile big(dir.filePath("zoltGeoSurvey.xml"));
    ASSERT_TRUE(big.resize(limit + 1));
    const LoadResult r = loadPassive(dir.path());
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.errors,
              QStringList({QString("Error parsing file %1: File of %2 bytes is larger than the limit "
                                   "of %3 bytes")
                               .arg(dir.filePath("zoltGeoSurvey.xml"), QString::number(limit + 1),
                                    QString::number(limit))}));
}
