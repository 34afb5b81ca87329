// zolt archive, run as a user runs it.
#include "../tools/ToolRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace
{
// Until the tool has run, status is -1, which no test here expects. json stays an empty object
// when stdout is not one JSON object, so tests assert status first and read json afterwards.
struct ZoltRun {
    int status = -1;
    QJsonObject json;
    QString out;
    QString err;
};

// Puts command in front of args and runs the tool in a copy of this process's environment with
// three variables replaced. tz decides how times are read and printed: under the default UTC they
// end in Z, under Europe/Zurich in an offset such as +02:00.
ZoltRun zolt(const QStringList &args, const char *tz = "UTC", const char *command = "archive")
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOLT_LIB_PATH", ZOLT_LIB_DIR);
    // Qt's offscreen platform needs no display, so the tests also run on a headless machine.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TZ", tz);
    const ToolRun run = runZolt(QStringList{command} + args, env);
    ZoltRun r;
    r.status = run.status;
    r.out = run.out;
    r.err = run.err;
    // fromJson() gives a null document for text it cannot parse, and object() on that is empty.
    // Error output therefore needs no special case here.
    r.json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    return r;
}

QString fixture(const char *name)
{
    // The macro must expand to a string literal, because it is joined with the next literal at
    // compile time.
    return QString(ZOLT_FIXTURES_DIR "/history-csv/") + name;
}

// A value that is not an array gives an empty list, and an element that is not a string gives an
// empty string, so a wrong shape shows up as a failed comparison.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out.append(e.toString());
    return out;
}
} // namespace

TEST(ArchiveCommand, PrintsEveryRecordedTimeStampOfTheExample)
{
    const ZoltRun r = zolt({QString(ZOLT_EXAMPLES_DIR "/archive/valves.csv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.json["count"].toInt(), 5);
    EXPECT_EQ(strings(r.json["times"]),
              (QStringList{"2026-03-02T10:00:00.000Z", "2026-03-02T10:00:00.250Z", "2026-03-02T10:00:00.500Z",
                           "2026-03-02T10:00:00.750Z", "2026-03-02T10:00:01.000Z"}));
}

TEST(ArchiveCommand, StateOfADataPointWithItsNeighbours)
{
    // At a recorded time stamp of V1: its own state; .B and .C carried forward.
    ZoltRun r = zolt({fixture("mixed.csv"), "--dp", "V1", "--at", "2026-03-02T10:00:01.000"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject state = r.json["state"].toObject();
    EXPECT_EQ(state["time"].toString(), "2026-03-02T10:00:01.000Z");
    const QJsonArray values = state["values"].toArray();
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].toObject()["dpe"].toString(), ".A");
    EXPECT_EQ(values[0].toObject()["value"].toInt(), 3);
    EXPECT_EQ(values[1].toObject()["dpe"].toString(), ".B");
    EXPECT_EQ(values[1].toObject()["value"].toInt(), 0); // the text "1,5" is no number
    EXPECT_DOUBLE_EQ(values[2].toObject()["value"].toDouble(), 0.1);
    EXPECT_EQ(r.json["previous"].toObject()["time"].toString(), "2026-03-02T10:00:00.500Z");
    EXPECT_EQ(r.json["previous"].toObject()["index"].toInt(), 2);
    EXPECT_TRUE(r.json["next"].isNull());
    // The archive keeps the text "1,5" as 0 and no empty text: each is
    // warned on its own line, and the empty one is not fed.
    EXPECT_EQ(r.err,
              QString("zolt archive: warning: %1:6: the text \"1,5\" of V1 .B is kept as 0 (an archive keeps "
                      "true, false and numbers, and reads a text as a whole number of its digits or as 0)\n"
                      "zolt archive: warning: %1:10: the empty text of V2 .A is left out (an archive keeps "
                      "true, false and numbers, and reads a text as a whole number of its digits or as 0)\n")
                  .arg(fixture("mixed.csv")))
        << r.err.toStdString();

    // Between recorded time stamps: the state of the last change before.
    r = zolt({fixture("mixed.csv"), "--dp", "V1", "--at", "2026-03-02T10:00:00.700"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.json["state"].toObject()["time"].toString(), "2026-03-02T10:00:00.500Z");
    EXPECT_EQ(r.json["state"].toObject()["values"].toArray()[0].toObject()["value"].toInt(), -2);
    EXPECT_EQ(r.json["next"].toObject()["index"].toInt(), 3);

    // Before the first change: no state, no previous.
    r = zolt({fixture("mixed.csv"), "--dp", "V2", "--at", "2026-03-02T10:00:01.000"});
    // A data point that exists but has not changed yet is a success with a null state; an unknown
    // name such as V9 ends with status 1 instead.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.json["state"].isNull());
    EXPECT_TRUE(r.json["previous"].isNull());
    // This is V2's first change, yet its index is 4: the index does not start anew for each data
    // point.
    EXPECT_EQ(r.json["next"].toObject()["index"].toInt(), 4);
}

TEST(ArchiveCommand, MalformedLinesAreReportedAndNothingIsFed)
{
    const ZoltRun r = zolt({fixture("bad.csv")}, "Europe/Zurich");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    // Seven bad lines give the seven errors counted below, so reading goes on after the first
    // error. The colon on both sides of the number keeps 3 from matching a line such as 30.
    for (int line : {3, 4, 5, 6, 7, 8, 9})
        EXPECT_TRUE(r.err.contains(QString("bad.csv:%1: ").arg(line))) << line << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("bad.csv:2:"));
    EXPECT_TRUE(r.err.contains("nothing fed (7 errors)")) << r.err.toStdString();
}

// Pressures come in exponent form, with or without a decimal point; texts
// are kept as the archive keeps them, warned once an element.
TEST(ArchiveCommand, ExponentFormsAreFloatsAndChangedTextsAreWarned)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("values.csv");
    // csv closes when the lambda returns, which flushes the text before the tool opens the file.
    // Truncate drops the previous content, so the path can be reused. ASSERT_TRUE leaves just the
    // lambda, not the test.
    const auto write = [&path](const char *text) {
        QFile csv(path);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        csv.write(text);
    };
    write("P,.A,2026-03-02T10:00:00.000,1e-5\n"
          "P,.B,2026-03-02T10:00:00.000,2E3\n"
          "P,.C,2026-03-02T10:00:00.000,-1.5e+2\n"
          "P,.D,2026-03-02T10:00:00.000,\"7\"\n"
          "P,.E,2026-03-02T10:00:00.000,\"-5\"\n"
          "P,.E,2026-03-02T10:00:01.000,\"abc\"\n"
          "P,.F,2026-03-02T10:00:00.000,\"\"\n");
    // Asked one second after most of the records, so .A to .D are carried forward while .E has its
    // second value, "abc", which is kept as 0.
    ZoltRun r = zolt({path, "--dp", "P", "--at", "2026-03-02T10:00:01.000"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QMap<QString, double> values;
    for (const QJsonValue &v : r.json["state"].toObject()["values"].toArray())
        values.insert(v.toObject()["dpe"].toString(), v.toObject()["value"].toDouble());
    // QMap sorts its keys, so the order in the output does not matter. .F is missing because its
    // empty text was not fed.
    ASSERT_EQ(values.keys(), (QStringList{".A", ".B", ".C", ".D", ".E"}));
    // Compared in single precision, as 1e-5 has no exact binary form; 2000 and -150 are exact in a
    // float and can be compared with EXPECT_EQ.
    EXPECT_FLOAT_EQ(values[".A"], 1e-5f);
    EXPECT_EQ(values[".B"], 2000);
    EXPECT_EQ(values[".C"], -150);
    EXPECT_EQ(values[".D"], 7);
    EXPECT_EQ(values[".E"], 0);
    const QString why =
        "(an archive keeps true, false and numbers, and reads a text as a whole number of its "
        "digits or as 0)\n";
    // .E has two changed texts, "-5" and "abc", but gets one warning, placed at the first and
    // counting the other as "1 more". The "7" of .D is kept as 7 and gives none.
    EXPECT_EQ(r.err,
              QString("zolt archive: warning: %1:5: the text \"-5\" of P .E is kept as 0, and 1 more "
                      "value of it kept otherwise than written %2zolt archive: warning: %1:7: the empty "
                      "text of P .F is left out %2")
                  .arg(path, why));

    // In turn: no exponent digits, no mantissa, no exponent digits after a fraction, and a
    // fractional exponent.
    for (const char *bad : {"1e", "e5", "1.5e", "1e5.0"}) {
        write(QByteArray("P,.A,2026-03-02T10:00:00.000,") + bad + "\n");
        r = zolt({path});
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_TRUE(r.err.contains(QString(":1: invalid value '%1'").arg(bad))) << r.err.toStdString();
    }
}

TEST(ArchiveCommand, TheRepeatedAutumnHourKeepsBothInstants)
{
    // Zurich goes back from 03:00 to 02:00 on this date, so 02:30 comes twice: at 00:30 UTC with
    // +02:00 and at 01:30 UTC with +01:00. The offset is all that tells the two apart in the
    // output.
    const ZoltRun r = zolt({fixture("autumn.csv")}, "Europe/Zurich");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(strings(r.json["times"]),
              (QStringList{"2026-10-25T01:59:59.999+02:00", "2026-10-25T02:30:00.000+02:00",
                           "2026-10-25T02:30:00.000+01:00"}));
}

TEST(ArchiveCommand, UsageAndLookupErrors)
{
    // Status 2 stands for a wrong command line: no file, --dp without --at, or a time that cannot
    // be read. Status 1 is for a well-formed call that fails on its data, as in the last two
    // cases.
    EXPECT_EQ(zolt({}).status, 2);
    EXPECT_EQ(zolt({fixture("mixed.csv"), "--dp", "V1"}).status, 2);
    EXPECT_EQ(zolt({fixture("mixed.csv"), "--dp", "V1", "--at", "yesterday"}).status, 2);
    ZoltRun r = zolt({fixture("missing.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("cannot open")) << r.err.toStdString();
    r = zolt({fixture("mixed.csv"), "--dp", "V9", "--at", "2026-03-02T10:00:01.000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("DP <V9> not found in state archive pool")) << r.err.toStdString();
}

// Names and texts reach the extension as Latin-1: é is carried, a character
// beyond Latin-1 is refused before anything is fed.
TEST(ArchiveCommand, NamesTravelAsLatin1)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("names.csv");
    const auto write = [&path](const char *utf8) {
        QFile csv(path);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        csv.write(utf8);
    };
    write("Vann\u00e9,.\u00e9tat,2026-03-02T10:00:00.000,\"caf\u00e9\"\n");
    ZoltRun r = zolt({path, "--dp", QString::fromUtf8("Vann\u00e9"), "--at", "2026-03-02T10:00:00.000"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.json["state"].toObject()["values"].toArray()[0].toObject()["dpe"].toString(),
              QString::fromUtf8(".\u00e9tat"));

    // The first line is valid, yet stdout stays empty: one refused line keeps the whole file from
    // being fed. é is U+00E9 and fits in Latin-1, which ends at U+00FF; U+20AC and U+2192 do not.
    write("V1,.A,2026-03-02T10:00:00.000,1\nV\u20ac,.A,2026-03-02T10:00:01.000,2\n"
          "V1,.B,2026-03-02T10:00:01.000,\"\u2192\"\n");
    r = zolt({path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(r.err, QString::fromUtf8(
                         "%1:2: the data point name V\u20ac holds '\u20ac', which CTRL strings cannot "
                         "carry: they are Latin-1\n%1:3: the text \u2192 holds '\u2192', which CTRL "
                         "strings cannot carry: they are Latin-1\nzolt archive: nothing fed (2 errors)\n")
                         .arg(path));
    // The name given to --dp is checked too. It comes from no file, so the message starts with the
    // command instead of a path and line.
    r = zolt({fixture("mixed.csv"), "--dp", QString::fromUtf8("V\u20ac"), "--at", "2026-03-02T10:00:00.000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QString::fromUtf8(
                         "zolt archive: the data point name V\u20ac holds '\u20ac', which CTRL strings "
                         "cannot carry: they are Latin-1\n"));
}

TEST(ArchiveCommand, ScriptsUseTheExtension)
{
    // Runs a script with the run command. It prints one JSON array per line, so the test compares
    // the lines of out and leaves json alone.
    const ZoltRun r = zolt({QString(ZOLT_FIXTURES_DIR "/history-script/archive.ctl")}, "UTC", "run");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Times appear here without Z or offset, unlike in the archive command's output. The last line
    // carries the error for an ID that is not found, while the run itself still ends with status
    // 0.
    EXPECT_EQ(
        r.out.split('\n', Qt::SkipEmptyParts),
        (QStringList{
            R"([1,0,["2026-03-02T10:00:00.000","2026-03-02T10:00:00.500","2026-03-02T10:00:01.000"]])",
            R"([2,[".RR1",".MODE"],[true,7]])", R"([1,"2026-03-02T10:00:00.500",2,2,3])",
            R"([0,-1,["ERROR","ZoltStateArchiveDelete(): State archive data instance with ID 1 not found",""]])"}));
}
