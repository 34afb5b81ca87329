/*
 * Turns command-line arguments into XML files describing a generated machine, plus an optional CSV
 * history. parseArgs fills the options; generate checks scale and directory again, lets Generator
 * build the machine, renders the text of every file in memory and only then starts writing files.
 * The summary is handed over last, so a caller gets it only after all files are in place.
 * historyCsv reads the finished machine with a random sequence of its own, so asking for a history
 * leaves the other files unchanged.
 */
#include "GenConfig.h"
#include "Generator_p.h"
#include "XmlWriters_p.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

namespace
{

// Through a save file, so that a failed write (a full disk shows only when
// the data is flushed) is reported and leaves no truncated file behind.
bool writeFile(const QString &path, const std::string &content, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(content.data(), qint64(content.size())) != qint64(content.size()) || !f.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// An archive of value changes of the machine's valves and gauges in the CSV
// form zolt archive reads: every one of them starts (valves open, gauges at
// their base pressure), then changes follow one another a few hundred
// milliseconds apart, now and then several at one time stamp: valves moving
// and closing or opening, pressures drifting and now and then spiking.
std::string historyCsv(const Machine &m, qint64 changes, quint64 seed)
{
    // The running state of one valve or gauge. device points into m.devices, so the machine must
    // not change while the tracks are in use.
    struct Track {
        const Device *device;
        bool valve;
        int state = 32; // valves: 32 open, 16 closed, 0 moving
        double base = 0, pressure = 0;
    };
    Rng rng(seed * 7919 + 17);
    std::vector<Track> tracks;
    for (const Device &d : m.devices) {
        const bool valve = d.nature == "VVS";
        // rfind with position 0 matches only at the start, so this is a prefix test: natures
        // starting with VG count as gauges, and devices that are neither are skipped.
        if (!valve && d.nature.rfind("VG", 0) != 0)
            continue;
        Track t{&d, valve};
        // The exponent is drawn, not the pressure, which spreads the bases over about 3.2e-11 to
        // 1e-8 mbar instead of crowding them near the top.
        t.base = t.pressure = std::pow(10.0, rng.uniform(-10.5, -8.0));
        tracks.push_back(t);
    }
    std::string out = "# History of a generated machine: valves (.RR1: 32 open, 16 closed, 0 moving)\n"
                      "# and gauges (.PR, mbar).\ndp,dpe,time,value\n";
    // Without a valve or gauge the result is the header alone; the loop below needs at least one
    // track to pick from.
    if (tracks.empty())
        return out;
    out.reserve(size_t(changes) * 48);
    // Wall time, no time zone: early January has no change to summer time.
    qint64 now = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    char line[160];
    auto writeChange = [&](const Track &t, const char *value) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
        const QDate d = at.date();
        const QTime h = at.time();
        std::snprintf(line, sizeof line, "%s,%s,%04d-%02d-%02dT%02d:%02d:%02d.%03d,%s\n",
                      t.device->name.c_str(), t.valve ? ".RR1" : ".PR", d.year(), d.month(), d.day(),
                      h.hour(), h.minute(), h.second(), h.msec(), value);
        out += line;
    };
    char value[32];
    // Two significant digits, such as 3.2e-11. The returned pointer is the shared value buffer, so
    // the text must be used before the next call overwrites it.
    auto pressureText = [&](double p) {
        std::snprintf(value, sizeof value, "%.2g", p);
        return value;
    };
    qint64 written = 0;
    // The first rows all carry the starting time and count towards the total, so when changes is
    // smaller than the number of tracks only the first tracks get one.
    for (size_t i = 0; i < tracks.size() && written < changes; ++i, ++written)
        writeChange(tracks[i], tracks[i].valve ? "32" : pressureText(tracks[i].pressure));
    // now never goes back, so the rows come out in time order. With steps of 20 to 819 ms, a
    // million changes span about four and a half days.
    while (written < changes) {
        // One change in twenty shares the time stamp of the one before.
        if (rng.below(20) != 0)
            now += 20 + rng.below(800);
        Track &t = tracks[size_t(rng.below(int(tracks.size())))];
        if (t.valve) {
            // A valve passes through 0 between its end states: 32 goes to 0, and the next change
            // of that valve settles it at 16 or 32, so it may return to where it was.
            t.state = t.state == 0 ? (rng.below(2) ? 16 : 32) : 0;
            std::snprintf(value, sizeof value, "%d", t.state);
            writeChange(t, value);
        } else {
            // One draw picks a spike (1 in 50), a return to base (4 in 50) or drift. A spike is 32
            // to 10000 times the base, not the current pressure, so spikes do not pile up. Drift
            // multiplies by about 0.83 to 1.2, which keeps the pressure positive, and goes on from
            // a spike's height until a return to base.
            const int kind = rng.below(50);
            if (kind == 0)
                t.pressure = t.base * std::pow(10.0, rng.uniform(1.5, 4.0)); // a spike
            else if (kind < 5)
                t.pressure = t.base; // back to its base
            else
                t.pressure *= std::pow(10.0, rng.uniform(-0.08, 0.08));
            writeChange(t, pressureText(t.pressure));
        }
        ++written;
    }
    return out;
}

} // namespace

QString GenConfig::usage()
{
    // The limits 50 and 50000000 are spelled out in this text and must follow maxScale and
    // maxHistory when those change.
    return QStringLiteral("usage: zolt-genconfig --format ring|lines --scale S --seed N --out DIR\n"
                          "       zolt-genconfig --version\n"
                          "Writes the configuration files of a synthetic machine into DIR.\n"
                          "  --format  ring: the circular machine in its own format; lines: a circular\n"
                          "            line with a tree of straight lines\n"
                          "  --scale   size, a number greater than 0 and at most 50; 1 is a large machine\n"
                          "            (about 40000 surveyed elements, 6000 devices, 400 sectors)\n"
                          "  --seed    non-negative integer; the same arguments give the same files\n"
                          "  --out     output directory, created when missing\n"
                          "  --history N  also write history.csv: N value changes of the machine's valves\n"
                          "            and gauges over a few days, as zolt archive and zolt atlas --archive\n"
                          "            read them (0 to 50000000)\n");
}

// Options are collected in o and copied out only on success, so an error or --help leaves *options
// untouched. A repeated option takes its last value. Unlike generate, this needs a non-null error.
bool GenConfig::parseArgs(const QStringList &args, GenConfigOptions *options, bool *help, QString *error)
{
    *help = false;
    GenConfigOptions o;
    bool haveFormat = false, haveScale = false, haveSeed = false, haveOut = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Help ends the parsing at once: later arguments are not looked at and required options
        // are not asked for, but an error in an earlier argument has already been returned.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            *help = true;
            return true;
        }
        QString name = arg, value;
        bool inlineValue = false;
        int eq = arg.indexOf(QLatin1Char('='));
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        }
        // The chain below relies on this check: its last branch takes whatever name is left as
        // --out, so a new option needs an entry in both places.
        if (name != QLatin1String("--format") && name != QLatin1String("--scale") &&
            name != QLatin1String("--seed") && name != QLatin1String("--out") &&
            name != QLatin1String("--history")) {
            *error = QStringLiteral("unknown argument '%1'").arg(arg);
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            value = args.at(++i);
        }
        if (name == QLatin1String("--format")) {
            if (value == QLatin1String("ring"))
                o.format = GenConfigOptions::Ring;
            else if (value == QLatin1String("lines"))
                o.format = GenConfigOptions::Lines;
            else {
                *error = QStringLiteral("unknown format '%1' (ring or lines)").arg(value);
                return false;
            }
            haveFormat = true;
        } else if (name == QLatin1String("--scale")) {
            bool ok = false;
            double s = value.toDouble(&ok);
            if (!ok || !std::isfinite(s) || s <= 0 || s > maxScale) {
                *error = QStringLiteral("invalid scale '%1' (a number greater than 0 and at most %2)")
                             .arg(value, QString::number(maxScale, 'g', 6));
                return false;
            }
            o.scale = s;
            haveScale = true;
        } else if (name == QLatin1String("--seed")) {
            bool ok = false;
            quint64 seed = value.toULongLong(&ok);
            if (!ok) {
                *error = QStringLiteral("invalid seed '%1' (a non-negative integer)").arg(value);
                return false;
            }
            o.seed = seed;
            haveSeed = true;
        } else if (name == QLatin1String("--history")) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0 || n > maxHistory) {
                *error = QStringLiteral("invalid history '%1' (a number of value changes from 0 to %2)")
                             .arg(value, QString::number(maxHistory));
                return false;
            }
            o.history = n;
        } else {
            if (value.isEmpty()) {
                *error = QStringLiteral("--out needs a directory");
                return false;
            }
            o.outDir = value;
            haveOut = true;
        }
    }
    QStringList missing;
    if (!haveFormat)
        missing << QStringLiteral("--format");
    if (!haveScale)
        missing << QStringLiteral("--scale");
    if (!haveSeed)
        missing << QStringLiteral("--seed");
    if (!haveOut)
        missing << QStringLiteral("--out");
    if (!missing.isEmpty()) {
        *error = QStringLiteral("missing %1").arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    *options = o;
    return true;
}

bool GenConfig::generate(const GenConfigOptions &options, GenConfigSummary *summary, QString *error)
{
    // Callers may pass a null error; messages then go to dummy, and the code below can write them
    // without checking.
    QString dummy;
    if (!error)
        error = &dummy;
    // Written as a negation so that nan is refused too, since options can be filled in without
    // parseArgs.
    if (!(options.scale > 0) || options.scale > maxScale) {
        *error = QStringLiteral("invalid scale %1").arg(QString::number(options.scale, 'g', 6));
        return false;
    }
    if (options.outDir.isEmpty()) {
        *error = QStringLiteral("no output directory");
        return false;
    }
    Generator g(options);
    const Machine &m = g.build();

    QDir dir(options.outDir);
    if (!dir.exists() && !QDir().mkpath(options.outDir)) {
        *error = QStringLiteral("cannot create directory %1").arg(options.outDir);
        return false;
    }
    struct F {
        const char *name;
        std::string content;
    };
    std::vector<F> files;
    files.push_back({"zoltGeoConfig.xml", configXml(m)});
    files.push_back({"zoltGeoSurvey.xml", surveyXml(m, false)});
    files.push_back({"zoltGeoCSurveyExtra.xml", surveyXml(m, true)});
    if (m.kyr)
        files.push_back({"zoltGeoVacConfig.xml", vacConfigXml(m)});
    files.push_back({"zoltGeoEqp.xml", eqpXml(m)});
    if (options.history > 0)
        files.push_back({"history.csv", historyCsv(m, options.history, options.seed)});

    GenConfigSummary sum;
    sum.machine = QString::fromStdString(m.name);
    sum.lines = int(m.lines.size());
    sum.surveyElements = m.surveyCount;
    sum.devices = int(m.devices.size() + m.controllers.size());
    sum.sectors = int(m.sectors.size());
    sum.mainParts = int(m.mainParts.size());
    sum.historyChanges = options.history;
    // Each file is committed by itself. When one fails, those written before it stay in the
    // directory, and the caller gets false with *summary unchanged.
    for (const F &f : files) {
        QString path = dir.filePath(QString::fromLatin1(f.name));
        if (!writeFile(path, f.content, error))
            return false;
        sum.files << path;
        sum.bytes += qint64(f.content.size());
    }
    if (summary)
        *summary = sum;
    return true;
}
