// zolt atlas: loads a configuration once through the ZoltData functions and
// writes its atlas, a folder of static pages (one per main part that has a
// synoptic, one of the whole circular line of a machine of lines, and an
// index) that a browser opens from the file system. The synoptics are built
// by the library linked into the tool, the copy the functions loaded: the
// areas are the model's own main parts and sectors, not names that would
// have to travel as Latin-1 CTRL strings and back.
#include "CtrlSession.h"
#include "ZoltCommand.h"

#include "ArchiveHistory.h"
#include "AtlasHistory.h"
#include "AtlasSite.h"
#include "AtlasStates.h"
#include "PanelColorTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace
{
int atlas(const QStringList &args);

const ZoltCommand command(
    "atlas", "write the atlas of a configuration: static pages of its synoptics",
    "atlas DIR --out SITE [--archive FILE.csv [--states FILE]] [--colors FILE] [--font FAMILY,SIZE,WEIGHT] "
    "[--progress] [--json]",
    "zolt atlas examples/lines --out /tmp/atlas && xdg-open /tmp/atlas/index.html", atlas);

const char *const usageText =
    "usage: zolt atlas DIR --out SITE [options]\n"
    "  DIR                   configuration directory, loaded once\n"
    "  --out SITE            folder of the atlas, created if missing: index.html and one\n"
    "                        page per main part that has a synoptic (and, for a machine of\n"
    "                        lines, one of its whole circular line). Other files in it stay;\n"
    "                        pages of an earlier atlas are replaced\n"
    "  --archive FILE.csv    a recorded history to replay on the pages (the CSV form zolt\n"
    "                        archive reads): a time bar steps through it, and the devices\n"
    "                        show their states\n"
    "  --states FILE         the state table of the history (format in the built-in one,\n"
    "                        printed by zolt atlas --states-help)\n"
    "  --colors FILE         colour table instead of the built-in one: one NAME {r,g,b} a line\n"
    "  --font FAMILY,SIZE,WEIGHT  font of the synoptics (default DejaVu Sans,8,50)\n"
    "  --progress            a line for every page on standard error (a bar on a terminal)\n"
    "                        from the start; without it, only once the work takes a second\n"
    "  --json                print one JSON document: index, pages, messages, status\n"
    "Prints the path of index.html; open it in a browser, no server needed. Exit status\n"
    "1 when the load or a page fails, or DIR holds a character beyond Latin-1 (CTRL\n"
    "strings cannot carry it), 2 for a usage mistake.\n";

// An empty text means the option was not given: without colors the built-in colour table stays,
// without archive no history is read. The font fields start with values that already pass the
// range check in parseArguments.
struct Options {
    QString dir;
    QString outDir;
    QString archive;
    QString states;
    QString colors;
    QString fontFamily = "DejaVu Sans";
    int fontSize = 8;
    int fontWeight = 50;
    bool progress = false;
    bool json = false;
};

int usageError(const QString &message)
{
    QTextStream(stderr) << "zolt atlas: " << message << "\n" << usageText;
    return 2;
}

// Empty on success, else the usage mistake.
QString parseArguments(const QStringList &args, Options &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--progress") {
            o.progress = true;
        } else if (a.startsWith("--")) {
            // The two flags are handled above, so what arrives here takes the next argument as its
            // value, whatever that looks like: --out --json names a folder --json.
            if (i + 1 >= args.size())
                return QString("%1 needs a value").arg(a);
            const QString v = args[++i];
            if (a == "--out" || a == "--colors" || a == "--archive" || a == "--states") {
                // An empty value is refused because an empty field stands for an option not given.
                // The conditional below picks a field, not a copy, so the assignment lands in the
                // chosen member of o; a repeated option keeps its last value.
                if (v.isEmpty())
                    return QString("%1 needs a name").arg(a);
                (a == "--out"       ? o.outDir
                 : a == "--colors"  ? o.colors
                 : a == "--archive" ? o.archive
                                    : o.states) = v;
            } else if (a == "--font") {
                // "DejaVu Sans,8,50" gives three parts, trimmed one by one. With another number of
                // parts both flags stay false, so the check below refuses the text, a family name
                // with a comma in it included.
                const QStringList parts = v.split(',');
                bool sizeOk = false, weightOk = false;
                if (parts.size() == 3) {
                    o.fontFamily = parts[0].trimmed();
                    o.fontSize = parts[1].trimmed().toInt(&sizeOk);
                    o.fontWeight = parts[2].trimmed().toInt(&weightOk);
                }
                if (!sizeOk || !weightOk || o.fontFamily.isEmpty() || o.fontSize < 1 || o.fontSize > 200 ||
                    o.fontWeight < 0 || o.fontWeight > 99)
                    return QString("--font %1: expected FAMILY,SIZE,WEIGHT (size 1 to 200, weight 0 to 99)")
                        .arg(v);
            } else {
                return QString("unknown option %1").arg(a);
            }
        } else if (o.dir.isEmpty()) {
            o.dir = a;
        } else {
            return QString("unexpected argument '%1'").arg(a);
        }
    }
    if (o.dir.isEmpty())
        return "no configuration directory given";
    if (o.outDir.isEmpty())
        return "give the folder of the atlas: --out SITE";
    // Checked after the loop, so the two options may come in either order. Without an archive the
    // state table would not be loaded at all.
    if (!o.states.isEmpty() && o.archive.isEmpty())
        return "--states goes with --archive";
    return QString();
}

// Progress of the pages on standard error: a line a page, or one bar redrawn
// in place on a terminal. Quiet until the work has lasted a second, unless asked.
class Progress
{
public:
    // Standard error is tested rather than standard output, so the bar can still show when the
    // result is piped elsewhere.
    explicit Progress(bool fromStart) : fromStart(fromStart), bar(isatty(STDERR_FILENO) == 1)
    {
        clock.start();
    }
    ~Progress() { end(); }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void page(int done, int total, const QString &title)
    {
        // The clock started with the object, so a run that was not asked for progress speaks up
        // with the first page reported after 1000 ms; pages before that leave no line.
        if (!fromStart && clock.elapsed() < 1000)
            return;
        // The stream is local, so its text is flushed on return and shows before the next page is
        // worked on.
        QTextStream err(stderr);
        const QString count = QString("%1/%2").arg(QString::number(done + 1), QString::number(total));
        if (!bar) {
            err << "zolt atlas: page " << count << ": " << title << "\n";
            return;
        }
        // With done 3 of 12, 30 * 3 / 12 fills 7 of the 30 cells beside the count 4/12; a total of
        // 0 would divide by zero and gives an empty bar instead. Bar, count and title then take at
        // most 33 + 4 + 1 + 36 = 74 columns.
        const int width = 30, filled = total > 0 ? width * done / total : 0;
        // The title is cut so the line never wraps on an 80-column terminal.
        err << "\r\033[K[" << QString(filled, '#') << QString(width - filled, ' ') << "] " << count << " "
            << title.left(36);
        drawn = true;
    }
    // Leaves the terminal's line empty for what follows.
    void end()
    {
        // Only a drawn bar is erased, so plain lines stay, and a second call, as from the
        // destructor, writes nothing.
        if (drawn)
            QTextStream(stderr) << "\r\033[K";
        drawn = false;
    }

private:
    QElapsedTimer clock;
    bool fromStart;
    bool bar;
    bool drawn = false;
};

// Filled step by step by atlas and handed to finish at whichever point the run ends, so a failure
// still carries what was gathered before it. problem decides the outcome: empty means success.
struct Report {
    QString index;
    QList<AtlasSite::Outcome> pages;
    QStringList messages; // the load's
    QStringList warnings;
    QString problem;
};

// The one way out once the arguments are accepted. With --json the document goes to standard
// output on failure too, with status 1 in it; as text, a failure prints only to standard error.
int finish(const Options &o, const Report &r)
{
    const int status = r.problem.isEmpty() ? 0 : 1;
    if (o.json) {
        QJsonArray pages;
        for (const AtlasSite::Outcome &p : r.pages) {
            QJsonObject page{{"title", p.title}, {"devices", p.devices}};
            // A page that was not made has a null file and a reason; one that was made has no
            // reason key.
            page["file"] = p.file.isEmpty() ? QJsonValue() : QJsonValue(p.file);
            if (p.file.isEmpty())
                page["reason"] = p.reason;
            pages.append(page);
        }
        QStringList messages = r.messages + r.warnings;
        if (!r.problem.isEmpty())
            messages.append(r.problem);
        const QJsonObject doc{{"dir", o.dir},
                              {"index", r.index.isEmpty() ? QJsonValue() : QJsonValue(r.index)},
                              {"pages", pages},
                              {"messages", QJsonArray::fromStringList(messages)},
                              {"status", status}};
        QTextStream(stdout) << QJsonDocument(doc).toJson(QJsonDocument::Indented);
        return status;
    }
    QTextStream err(stderr);
    for (const QString &m : r.messages)
        err << "message: " << m << "\n";
    for (const QString &w : r.warnings)
        err << "zolt atlas: " << w << "\n";
    if (status != 0) {
        err << "zolt atlas: " << r.problem << "\n";
        return status;
    }
    QTextStream out(stdout);
    int written = 0;
    for (const AtlasSite::Outcome &p : r.pages)
        written += p.file.isEmpty() ? 0 : 1;
    out << "index: " << r.index << "\n";
    out << "pages: " << written << "\n";
    for (const AtlasSite::Outcome &p : r.pages) {
        if (p.file.isEmpty())
            out << "no page: " << p.title << ": " << p.reason << "\n";
    }
    return 0;
}

int atlas(const QStringList &args)
{
    // Looked for before parsing, so help is printed even beside arguments that parsing would
    // refuse.
    if (args.contains("--help") || args.contains("-h")) {
        QTextStream(stdout) << usageText;
        return 0;
    }
    if (args.contains("--states-help")) {
        QTextStream(stdout) << QString::fromUtf8(AtlasStates::builtinText());
        return 0;
    }
    Options o;
    const QString mistake = parseArguments(args, o);
    if (!mistake.isEmpty())
        return usageError(mistake);

    Report report;
    PanelColorTable colors = PanelColorTable::builtin();
    // The colour table comes first because the state table is loaded with it. Both are loaded
    // before the session is started, so a bad table ends the run without loading the
    // configuration.
    if (!o.colors.isEmpty() && !colors.load(o.colors, report.problem))
        return finish(o, report);
    AtlasStates states;
    if (!o.archive.isEmpty() && !states.loadOrBuiltin(o.states, colors, report.problem))
        return finish(o, report);
    // Only the configuration directory travels as a CTRL string; the atlas
    // folder is written by the tool itself and may have any name.
    report.problem = CtrlSession::beyondLatin1({{"the configuration directory", o.dir}});
    if (!report.problem.isEmpty())
        return finish(o, report);

    CtrlSession session;
    session.getThread().setLocation("zolt atlas");
    session.keepErrors();
    if (!session.loadExtension("ZoltData", report.problem))
        return finish(o, report);
    CtrlSession::ConfigLoad load;
    if (!session.loadConfiguration(o.dir, QString(), load, report.problem))
        return finish(o, report);
    // Taken over before the result is judged, so a failed load still reports its messages and
    // errors.
    report.messages = load.passiveMessages + load.activeMessages;
    report.warnings += CtrlSession::describe(session.takeErrors());
    if (!load.succeeded()) {
        // The three texts are put in by one arg call, so a "%2" inside the directory name is not
        // taken for a place marker.
        report.problem = QString("cannot load %1 (passive %2, active %3)")
                             .arg(o.dir, QString::number(load.passive), QString::number(load.active));
        const QString missing = CtrlSession::missingFilesLine(o.dir, load);
        if (!missing.isEmpty())
            report.problem = QString("%1: %2").arg(report.problem, missing);
        return finish(o, report);
    }

    // The history is read and fed in full before any page is written: a bad
    // line of it and nothing is.
    AtlasHistory history;
    if (!o.archive.isEmpty() &&
        !loadArchiveHistory(session, o.archive, states, history, report.warnings, report.problem))
        return finish(o, report);

    AtlasSite site(AtlasSite::stamp(o.dir));
    // The site gets a pointer, so history must outlive the write below; it is declared before site
    // and therefore destroyed after it. Without an archive no history is set, though the object
    // exists.
    if (!o.archive.isEmpty())
        site.setHistory(&history);
    site.setFont(o.fontFamily, o.fontSize, o.fontWeight);
    QStringList errors, unknownColors;
    bool written;
    {
        // The block ends the progress before anything else is printed: its destructor clears the
        // bar that the messages of finish would otherwise run into. The callback holds a reference
        // to progress, so write has to stay inside the block.
        Progress progress(o.progress);
        site.setProgress(
            [&progress](int done, int total, const QString &title) { progress.page(done, total, title); });
        written = site.write(o.outDir, colors, errors, unknownColors);
    }
    // Read before written is checked, so a failed run can still list its pages in the JSON
    // document.
    report.pages = site.getOutcomes();
    for (const QString &name : qAsConst(unknownColors))
        report.warnings.append(QString("unknown colour %1, drawn in the fallback colour").arg(name));
    if (!site.getReplaced().isEmpty()) {
        report.warnings.append(QString("%1 held an earlier atlas: %2 of its pages replaced")
                                   .arg(o.outDir, QString::number(site.getReplaced().size())));
    }
    if (!site.getLeftOver().isEmpty()) {
        report.warnings.append(QString("pages of the earlier atlas that this one does not have are left as "
                                       "they were, linked from nowhere: %1")
                                   .arg(site.getLeftOver().join(", ")));
    }
    if (!written) {
        report.problem = errors.join("; ");
        return finish(o, report);
    }
    // Set only on success, which leaves the index null in the JSON of a failed run. A relative
    // folder becomes an absolute path: --out site/../atlas run in /tmp gives
    // /tmp/atlas/index.html.
    report.index = QDir::cleanPath(QFileInfo(QDir(o.outDir).filePath("index.html")).absoluteFilePath());
    return finish(o, report);
}
} // namespace
