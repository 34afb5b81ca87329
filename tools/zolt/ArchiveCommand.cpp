// zolt archive: feeds the value changes of a CSV file into a state archive
// through the ZoltHistoryData extension, as a script would, and prints the
// recorded time stamps, or the state of one data point at a time, as JSON.
#include "ZoltCommand.h"

#include "ArchiveCsv.h"

#include "CtrlCall.h"
#include "CtrlScript.h"
#include "CtrlSession.h"

#include <DynVar.h>
#include <IntegerVar.h>
#include <TimeVar.h>

#include <QTextStream>

namespace
{
// Declared ahead because the command object below takes the address of this function before its
// body appears.
int archive(const QStringList &args);

const ZoltCommand command("archive",
                          "feed archived value changes to a state archive and print times or a state",
                          "archive FILE.csv [--at TIME --dp NAME] [--json]",
                          "zolt archive examples/archive/valves.csv --at 2026-03-02T10:00:01.000 --dp VVS.A1",
                          archive);

const char *const usageText =
    "usage: zolt archive FILE.csv [--at TIME --dp NAME] [--json]\n"
    "  FILE.csv    value changes, one a line: dp,dpe,time,value\n"
    "              time: ISO 8601 local time with milliseconds (2026-03-02T10:00:00.500),\n"
    "                    or with an offset from UTC (2026-10-25T02:30:00.000+01:00)\n"
    "              value: true, false, an integer, a number with a decimal point or an\n"
    "                     exponent (1.5e-9, 1e-5), or a \"quoted text\"; an archive keeps\n"
    "                     true, false and numbers: it reads a text as a whole number of\n"
    "                     its digits or as 0, and keeps no empty text (each warned)\n"
    "              An optional first line dp,dpe,time,value; empty lines and lines\n"
    "              starting with # are skipped.\n"
    "  Without --at: prints every recorded time stamp.\n"
    "  --at TIME --dp NAME: prints the state of data point NAME at TIME (the state\n"
    "              of its last change not later than TIME) and its previous and next\n"
    "              recorded time stamps with their positions among all of them.\n"
    "  --json      accepted as by the other commands: the output is JSON anyway.\n";

// Gives status 2 for a command line that cannot be used and repeats the whole usage text. Failures
// after that stage go through fail, which gives 1.
int usage(const QString &message)
{
    QTextStream err(stderr);
    err << "zolt archive: " << message << "\n" << usageText;
    return 2;
}

// Returns the status instead of exiting, so callers write return fail(...) and the session is
// still destroyed in the normal way.
int fail(const QString &message)
{
    QTextStream err(stderr);
    err << "zolt archive: " << message << "\n";
    return 1;
}

// Prints the stamps of the whole archive, not those of one data point. Any result other than 0
// from the call counts as a failure, and its messages come from exceptionInfo.
int printAllTimes(CtrlSession &session, int id)
{
    DynVar times(DYNTIME_VAR);
    DynVar exceptionInfo(DYNTEXT_VAR);
    if (session.callInt("ZoltStateArchiveGetAllTs",
                        CtrlCall().val(id).ref(times, "times").ref(exceptionInfo, "exceptionInfo")) != 0)
        return fail(CtrlCall::messagesOf(exceptionInfo).join("; "));
    QTextStream out(stdout);
    out << "{\n  \"count\": " << times.getNumberOfItems() << ",\n  \"times\": [";
    // DynVar counts its items from 1, so the loop runs up to and including the count. The first
    // item is also the one that gets no comma before it.
    for (unsigned int i = 1; i <= times.getNumberOfItems(); ++i) {
        out << (i > 1 ? ",\n    " : "\n    ")
            << CtrlSession::jsonString(ArchiveCsv::formatTime(
                   ArchiveCsv::toMSecs(*static_cast<const TimeVar *>(times.getAt(i)))));
    }
    // With no stamps the bracket closes on the same line, which gives "times": [] and not an array
    // with a blank line inside.
    out << (times.getNumberOfItems() ? "\n  ]\n}\n" : "]\n}\n");
    return 0;
}

// The state of the data point at its last change not later than `at`, and
// the recorded time stamps around `at`.
int printState(CtrlSession &session, int id, const QString &dp, qint64 at)
{
    DynVar exceptionInfo(DYNTEXT_VAR);
    // Both neighbour queries take the same arguments, so one lambda serves them. Its result is
    // read in three ways: negative is a failure, 0 means there is no such stamp, and positive
    // means that found has been filled.
    auto neighbour = [&](const char *function, TimeVar &found) {
        return session.callInt(function, CtrlCall()
                                             .val(id)
                                             .val(dp)
                                             .val(ArchiveCsv::newTime(at))
                                             .ref(found, "ts")
                                             .ref(exceptionInfo, "exceptionInfo"));
    };
    TimeVar prevTs, nextTs;
    const int hasPrev = neighbour("ZoltStateArchiveGetPreviousTs", prevTs);
    if (hasPrev < 0)
        return fail(CtrlCall::messagesOf(exceptionInfo).join("; "));
    const int hasNext = neighbour("ZoltStateArchiveGetNextTs", nextTs);
    // The positions come from a call of their own, and neighbourJson further down uses each one
    // only if the matching time stamp was found.
    IntegerVar prevIdx, nextIdx;
    if (session.callInt("ZoltStateArchiveNeighbourIndexes", CtrlCall()
                                                                .val(id)
                                                                .val(dp)
                                                                .val(ArchiveCsv::newTime(at))
                                                                .ref(prevIdx, "prevIdx")
                                                                .ref(nextIdx, "nextIdx")
                                                                .ref(exceptionInfo, "exceptionInfo")) < 0)
        return fail(CtrlCall::messagesOf(exceptionInfo).join("; "));
    DynVar dpes(DYNTEXT_VAR);
    DynVar values(DYNANYTYPE_VAR);
    // Fills dpes and values, which run in parallel, and returns the count the archive gives. It
    // may run twice, and the second answer is the one printed.
    auto stateAt = [&](qint64 ts) {
        return session.callInt("ZoltStateArchiveGetValues", CtrlCall()
                                                                .val(id)
                                                                .val(dp)
                                                                .val(ArchiveCsv::newTime(ts))
                                                                .ref(dpes, "dsDpes")
                                                                .ref(values, "daValues")
                                                                .ref(exceptionInfo, "exceptionInfo"));
    };
    // The time printed with the state is that of the change and can differ from the time asked
    // for. With changes at 10:00:00.500 and 10:00:02.000 and a question for 10:00:01.000, an
    // archive that answers nothing for that exact time is asked again at 10:00:00.500, and this
    // becomes stateTime. Without a previous stamp there is no second question and the state is
    // null.
    qint64 stateTime = at;
    int count = stateAt(at);
    if (count <= 0 && hasPrev > 0) {
        stateTime = ArchiveCsv::toMSecs(prevTs);
        count = stateAt(stateTime);
    }

    QTextStream out(stdout);
    out << "{\n  \"dp\": " << CtrlSession::jsonString(dp)
        << ",\n  \"at\": " << CtrlSession::jsonString(ArchiveCsv::formatTime(at)) << ",\n  \"state\": ";
    if (count > 0) {
        // The names become a list counted from 0 while values stays a DynVar counted from 1, so
        // names[0] belongs to item 1 of values.
        const QStringList names = CtrlCall::stringsOf(dpes);
        out << "{\n    \"time\": " << CtrlSession::jsonString(ArchiveCsv::formatTime(stateTime))
            << ",\n    \"values\": [";
        for (int i = 0; i < names.size(); ++i) {
            out << (i > 0 ? ",\n      " : "\n      ") << "{\"dpe\": " << CtrlSession::jsonString(names[i])
                << ", \"value\": " << CtrlScript::toJson(values.getAt(unsigned(i + 1))) << "}";
        }
        out << "\n    ]\n  }";
    } else {
        out << "null";
    }
    // A neighbour that was not found becomes a JSON null, without a look at ts or idx, which then
    // hold nothing of use.
    auto neighbourJson = [&](int found, const TimeVar &ts, const IntegerVar &idx) {
        if (found <= 0)
            return QString("null");
        return QString("{\"time\": %1, \"index\": %2}")
            .arg(CtrlSession::jsonString(ArchiveCsv::formatTime(ArchiveCsv::toMSecs(ts))),
                 QString::number(idx.getValue()));
    };
    out << ",\n  \"previous\": " << neighbourJson(hasPrev, prevTs, prevIdx)
        << ",\n  \"next\": " << neighbourJson(hasNext, nextTs, nextIdx) << "\n}\n";
    return 0;
}

// Checks run from cheap to costly: the arguments, then the whole CSV file, then the session with
// its extension. Each stage returns on failure, so no archive is created for a file with a bad
// line.
int archive(const QStringList &args)
{
    QString file, atText, dp;
    // Kept apart from the texts because a value may be empty: --dp "" still counts as given when
    // the pair is checked.
    bool hasAt = false, hasDp = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--at" || a == "--dp") {
            // The value is taken with ++i, whatever it looks like, so the loop does not examine it
            // again as an option. An option at the very end has no value to take.
            if (i + 1 >= args.size())
                return usage(QString("%1 needs a value").arg(a));
            (a == "--at" ? atText : dp) = args[++i];
            (a == "--at" ? hasAt : hasDp) = true;
        } else if (a == "--json") {
            // The output is one JSON document already.
        } else if (a == "-h" || a == "--help") {
            // Help asked for goes to stdout with status 0, unlike the same text printed by usage.
            // It ends the loop at once, so later arguments are not checked.
            QTextStream(stdout) << usageText;
            return 0;
        } else if (a.startsWith("--") || !file.isEmpty()) {
            return usage(QString("unexpected argument '%1'").arg(a));
        } else {
            file = a;
        }
    }
    if (file.isEmpty())
        return usage("no CSV file given");
    // Either both are given or neither is: a time without a data point, or the reverse, does not
    // select a state.
    if (hasAt != hasDp)
        return usage("--at and --dp go together");
    qint64 at = 0;
    if (hasAt && !ArchiveCsv::parseTime(atText, at))
        return usage(
            QString("invalid time '%1' (expected ISO 8601 local time such as 2026-03-02T10:00:00.500)")
                .arg(atText));
    // The name is checked before the session exists. A result that is not empty is itself the
    // message to print. Names in the file go through the same check in ArchiveCsv::read.
    const QString uncarried = CtrlSession::beyondLatin1({{"the data point name", dp}});
    if (!uncarried.isEmpty())
        return fail(uncarried);

    ArchiveCsv csv;
    QStringList errors;
    // All bad lines are listed at once, so that a user can correct the file in one go.
    if (!csv.read(file, errors)) {
        QTextStream err(stderr);
        for (const QString &e : errors)
            err << e << "\n";
        err << "zolt archive: nothing fed (" << errors.size() << (errors.size() == 1 ? " error" : " errors")
            << ")\n";
        return 1;
    }

    CtrlSession session;
    // Comes before feed, which builds its list of skipped values from session.takeErrors.
    session.keepErrors();
    QString error;
    if (!session.loadExtension("ZoltHistoryData", error))
        return fail(error);
    // Warnings and skipped values go to stderr so that stdout carries nothing but the JSON
    // document.
    QTextStream err(stderr);
    for (const QString &w : csv.warnings())
        err << "zolt archive: warning: " << w << "\n";
    // The stream buffers its text. Without the flush, a warning could appear after messages
    // written to stderr by other means during feed.
    err.flush();
    QStringList skipped;
    const int id = csv.feed(session, skipped, error);
    for (const QString &line : skipped)
        err << "zolt archive: " << line << "\n";
    // fail writes through a stream of its own, so the lines about skipped values have to be out
    // before it runs.
    err.flush();
    if (id <= 0)
        return fail(error);

    return hasAt ? printState(session, id, dp, at) : printAllTimes(session, id);
}
} // namespace
