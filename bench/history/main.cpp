// bench-history: a generated scale-1 machine of lines with a history of
// 1 000 000 value changes and the same machine with 10 000, each replayed on
// its atlas (zolt atlas --archive), and the whole circular line's page of
// each stepped in a browser. Prints:
//   history_write_s_1m          writing the atlas with the million changes
//   history_bytes_per_change    bytes of the history in the whole line's page
//                               / the value changes of its devices (target <= 12)
//   history_step_ms_1m          median time of one step of the time bar (the
//   history_step_ms_10k         click until its frame is drawn), on each page
//   history_step_ratio          the first / the second (target <= 2)
// The page figures come from headless Chromium with its frame-rate limit off
// (history_step.py beside this file, run with /usr/bin/python3 and selenium).
#include "AtlasWriter.h"
#include "BenchCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

namespace
{
using namespace ZoltBench;

void run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QString("%1 %2 failed").arg(program, args.join(' ')));
}

// A machine with a history of `changes`, and its atlas; the whole line's page.
QString atlasWithHistory(const QString &dir, const QString &name, int changes, double *seconds)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString config = QDir(dir).filePath(name);
    run(bin + "/zolt-genconfig", {"--format", "lines", "--scale", "1", "--seed", "1", "--out", config,
                                  "--history", QString::number(changes)});
    QElapsedTimer clock;
    clock.start();
    run(bin + "/zolt", {"atlas", config, "--out", config + "-site", "--archive", config + "/history.csv"});
    if (seconds)
        *seconds = clock.elapsed() / 1000.0;
    return config + "-site/line-CIRCLE.html";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail("no temporary directory");
    double writeSeconds = 0;
    const QString big = atlasWithHistory(tmp.path(), "m1", 1000000, &writeSeconds);
    const QString small = atlasWithHistory(tmp.path(), "m2", 10000, nullptr);

    // The history's bytes in the page against the value changes of the
    // page's devices in the archive.
    QJsonObject data;
    if (!AtlasWriter::readData(big, data))
        fail(QString("no page %1").arg(big));
    const QJsonObject history = data.value("history").toObject();
    const qint64 bytes = AtlasWriter::scriptJson(history).size();
    QSet<QString> onPage;
    for (const QJsonValue &d : history.value("devices").toArray())
        onPage.insert(data.value("devices")
                          .toArray()
                          .at(d.toArray().at(0).toInt())
                          .toObject()
                          .value("name")
                          .toString());
    QFile csv(tmp.filePath("m1/history.csv"));
    if (!csv.open(QIODevice::ReadOnly))
        fail("no history.csv");
    qint64 changes = 0;
    while (!csv.atEnd()) {
        const QByteArray line = csv.readLine();
        const int comma = line.indexOf(',');
        if (comma > 0 && !line.startsWith('#') && onPage.contains(QString::fromLatin1(line.left(comma))))
            ++changes;
    }
    if (changes == 0)
        fail("the page holds no change");

    out << "history_write_s_1m: " << figure(writeSeconds) << "\n";
    out << "history_bytes_per_change: " << figure(double(bytes) / double(changes)) << "\n";
    out.flush();

    QProcess step;
    step.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    step.start("/usr/bin/python3", {ZOLT_HISTORY_STEP_SCRIPT, big, small});
    if (!step.waitForFinished(1800000) || step.exitStatus() != QProcess::NormalExit || step.exitCode() != 0)
        fail("the step benchmark in Chromium failed (history_step.py)");
    const QStringList lines = QString::fromUtf8(step.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() != 2)
        fail("history_step.py gave no figures");
    const double bigMs = lines[0].section(' ', 1, 1).toDouble();
    const double smallMs = lines[1].section(' ', 1, 1).toDouble();
    if (bigMs <= 0 || smallMs <= 0)
        fail(QString("history_step.py: %1").arg(lines.join("; ")));
    out << "history_step_ms_1m: " << figure(bigMs) << "\n";
    out << "history_step_ms_10k: " << figure(smallMs) << "\n";
    out << "history_step_ratio: " << figure(bigMs / smallMs) << "\n";
    return 0;
}
