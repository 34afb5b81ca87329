// zolt archive: feeds the value changes of a CSV file into a state archive
// through the ZoltHistoryData extension, as a script would, and prints the
// recorded time stamps, or the state of one data point at a time, as JSON.
#include "ZoltCommand.h"

#include "CtrlCall.h"
#include "CtrlScript.h"
#include "CtrlSession.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <TextVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QTextStream>

#include <limits>
#include <memory>
#include <vector>

namespace
{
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
    "              value: true, false, an integer, a number with a decimal point, or a\n"
    "                     \"quoted text\"\n"
    "              An optional first line dp,dpe,time,value; empty lines and lines\n"
    "              starting with # are skipped.\n"
    "  Without --at: prints every recorded time stamp.\n"
    "  --at TIME --dp NAME: prints the state of data point NAME at TIME (the state\n"
    "              of its last change not later than TIME) and its previous and next\n"
    "              recorded time stamps with their positions among all of them.\n"
    "  --json      accepted as by the other commands: the output is JSON anyway.\n";

int usage(const QString &message)
{
    QTextStream err(stderr);
    err << "zolt archive: " << message << "\n" << usageText;
    return 2;
}

int fail(const QString &message)
{
    QTextStream err(stderr);
    err << "zolt archive: " << message << "\n";
    return 1;
}

// "2026-03-02T10:00:00.500" (local) or with Z / +hh:mm; the fraction is optional.
bool parseTime(const QString &text, qint64 &msecs)
{
    static const QRegularExpression form(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?(Z|[+-]\\d{2}:\\d{2})?$");
    if (!form.match(text).hasMatch())
        return false;
    // Invalid also for a local time that the change to summer time skips.
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        return false;
    msecs = dt.toMSecsSinceEpoch();
    return true;
}

// Local time with its offset, so that the two passes of the hour that repeats
// in autumn stay apart.
QString formatTime(qint64 msecs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

qint64 toMSecs(const TimeVar &t)
{
    return qint64(t.getSeconds()) * 1000 + t.getMilliSeconds();
}

TimeVar *newTime(qint64 msecs)
{
    qint64 seconds = msecs / 1000;
    qint64 millis = msecs % 1000;
    if (millis < 0) {
        --seconds;
        millis += 1000;
    }
    return new TimeVar(seconds, millis * 1000000);
}

struct Field {
    QString text;
    bool quoted = false;
};

// Splits one CSV line; double quotes protect commas, "" stands for one quote.
bool splitLine(const QString &line, QList<Field> &fields, QString &error)
{
    fields.clear();
    int i = 0;
    const int n = line.size();
    for (;;) {
        Field field;
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i < n && line[i] == '"') {
            field.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        field.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field.text += line[i++];
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
            while (i < n && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            if (i < n && line[i] != ',') {
                error = "text after a closing quote";
                return false;
            }
        } else {
            const int start = i;
            while (i < n && line[i] != ',')
                ++i;
            field.text = line.mid(start, i - start).trimmed();
        }
        fields.append(field);
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

// The CTRL value of a value field, or null with an error text.
Variable *parseValue(const Field &field, QString &error)
{
    if (field.quoted)
        return new TextVar(CtrlCall::latin1(field.text));
    const QString &text = field.text;
    if (text.compare("true", Qt::CaseInsensitive) == 0)
        return new BitVar(true);
    if (text.compare("false", Qt::CaseInsensitive) == 0)
        return new BitVar(false);
    static const QRegularExpression integer("^[+-]?\\d+$");
    static const QRegularExpression decimal("^[+-]?(\\d+\\.\\d*|\\.\\d+)([eE][+-]?\\d+)?$");
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return new IntegerVar(int(v));
        if (ok && v > 0 && v <= qlonglong(std::numeric_limits<unsigned int>::max()))
            return new UIntegerVar(uint(v));
        error = QString("integer out of range: %1").arg(text);
        return nullptr;
    }
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            return new FloatVar(v);
    }
    error = QString("invalid value '%1' (expected true, false, an integer, a number with a decimal point "
                    "or a \"quoted text\")")
                .arg(text);
    return nullptr;
}

// The changes of one data point element, in file order.
struct Series {
    QString dp;
    QString dpe;
    int firstLine = 0;
    std::unique_ptr<DynVar> values{new DynVar(DYNANYTYPE_VAR)};
    std::unique_ptr<DynVar> times{new DynVar(DYNTIME_VAR)};
};

// Reads the whole file before anything is fed: one bad line and nothing is.
bool readCsv(const QString &path, std::vector<Series> &series, QStringList &errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors.append(QString("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    QTextStream in(&file);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    in.setCodec("UTF-8");
#else
    in.setEncoding(QStringConverter::Utf8);
#endif
    QHash<QPair<QString, QString>, size_t> index;
    bool firstRecord = true;
    QList<Field> fields;
    QString line;
    for (int lineNo = 1; in.readLineInto(&line); ++lineNo) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        QString error;
        auto bad = [&](const QString &message) {
            errors.append(QString("%1:%2: %3").arg(path, QString::number(lineNo), message));
        };
        if (!splitLine(line, fields, error)) {
            bad(error);
            continue;
        }
        if (firstRecord) {
            firstRecord = false;
            QStringList names;
            for (const Field &f : fields)
                names.append(f.quoted ? QString() : f.text.toLower());
            if (names == QStringList{"dp", "dpe", "time", "value"})
                continue;
        }
        if (fields.size() != 4) {
            bad(QString("expected 4 fields (dp, dpe, time, value), found %1").arg(fields.size()));
            continue;
        }
        if (fields[0].text.isEmpty() || fields[1].text.isEmpty()) {
            bad("empty data point or element name");
            continue;
        }
        const QString uncarried =
            CtrlSession::beyondLatin1({{"the data point name", fields[0].text},
                                       {"the element name", fields[1].text},
                                       {"the text", fields[3].quoted ? fields[3].text : QString()}});
        if (!uncarried.isEmpty()) {
            bad(uncarried);
            continue;
        }
        qint64 msecs = 0;
        if (!parseTime(fields[2].text, msecs)) {
            bad(QString("invalid time '%1' (expected ISO 8601 local time such as 2026-03-02T10:00:00.500)")
                    .arg(fields[2].text));
            continue;
        }
        Variable *value = parseValue(fields[3], error);
        if (!value) {
            bad(error);
            continue;
        }
        const QPair<QString, QString> key(fields[0].text, fields[1].text);
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            it = index.insert(key, series.size());
            series.emplace_back();
            series.back().dp = key.first;
            series.back().dpe = key.second;
            series.back().firstLine = lineNo;
        }
        Series &s = series[*it];
        s.values->append(new AnyTypeVar(value));
        s.times->append(newTime(msecs));
    }
    return errors.isEmpty();
}

int printAllTimes(CtrlSession &session, int id)
{
    DynVar times(DYNTIME_VAR);
    DynVar exceptionInfo(DYNTEXT_VAR);
    if (session.callInt("ZoltStateArchiveGetAllTs",
                        CtrlCall().val(id).ref(times, "times").ref(exceptionInfo, "exceptionInfo")) != 0)
        return fail(CtrlCall::messagesOf(exceptionInfo).join("; "));
    QTextStream out(stdout);
    out << "{\n  \"count\": " << times.getNumberOfItems() << ",\n  \"times\": [";
    for (unsigned int i = 1; i <= times.getNumberOfItems(); ++i) {
        out << (i > 1 ? ",\n    " : "\n    ")
            << CtrlSession::jsonString(formatTime(toMSecs(*static_cast<const TimeVar *>(times.getAt(i)))));
    }
    out << (times.getNumberOfItems() ? "\n  ]\n}\n" : "]\n}\n");
    return 0;
}

// The state of the data point at its last change not later than `at`, and
// the recorded time stamps around `at`.
int printState(CtrlSession &session, int id, const QString &dp, qint64 at)
{
    DynVar exceptionInfo(DYNTEXT_VAR);
    auto neighbour = [&](const char *function, TimeVar &found) {
        return session.callInt(
            function,
            CtrlCall().val(id).val(dp).val(newTime(at)).ref(found, "ts").ref(exceptionInfo, "exceptionInfo"));
    };
    TimeVar prevTs, nextTs;
    const int hasPrev = neighbour("ZoltStateArchiveGetPreviousTs", prevTs);
    if (hasPrev < 0)
        return fail(CtrlCall::messagesOf(exceptionInfo).join("; "));
    const int hasNext = neighbour("ZoltStateArchiveGetNextTs", nextTs);
    IntegerVar prevIdx, nextIdx;
    if (session.callInt("ZoltStateArchiveNeighbourIndexes", CtrlCall()
                                                                .val(id)
                                                                .val(dp)
                                                                .val(newTime(at))
                                                                .ref(prevIdx, "prevIdx")
                                                                .ref(nextIdx, "nextIdx")
                                                                .ref(exceptionInfo, "exceptionInfo")) < 0)
        return fail(CtrlCall::messagesOf(exceptionInfo).join("; "));
    DynVar dpes(DYNTEXT_VAR);
    DynVar values(DYNANYTYPE_VAR);
    auto stateAt = [&](qint64 ts) {
        return session.callInt("ZoltStateArchiveGetValues", CtrlCall()
                                                                .val(id)
                                                                .val(dp)
                                                                .val(newTime(ts))
                                                                .ref(dpes, "dsDpes")
                                                                .ref(values, "daValues")
                                                                .ref(exceptionInfo, "exceptionInfo"));
    };
    qint64 stateTime = at;
    int count = stateAt(at);
    if (count <= 0 && hasPrev > 0) {
        stateTime = toMSecs(prevTs);
        count = stateAt(stateTime);
    }

    QTextStream out(stdout);
    out << "{\n  \"dp\": " << CtrlSession::jsonString(dp)
        << ",\n  \"at\": " << CtrlSession::jsonString(formatTime(at)) << ",\n  \"state\": ";
    if (count > 0) {
        const QStringList names = CtrlCall::stringsOf(dpes);
        out << "{\n    \"time\": " << CtrlSession::jsonString(formatTime(stateTime))
            << ",\n    \"values\": [";
        for (int i = 0; i < names.size(); ++i) {
            out << (i > 0 ? ",\n      " : "\n      ") << "{\"dpe\": " << CtrlSession::jsonString(names[i])
                << ", \"value\": " << CtrlScript::toJson(values.getAt(unsigned(i + 1))) << "}";
        }
        out << "\n    ]\n  }";
    } else {
        out << "null";
    }
    auto neighbourJson = [&](int found, const TimeVar &ts, const IntegerVar &idx) {
        if (found <= 0)
            return QString("null");
        return QString("{\"time\": %1, \"index\": %2}")
            .arg(CtrlSession::jsonString(formatTime(toMSecs(ts))), QString::number(idx.getValue()));
    };
    out << ",\n  \"previous\": " << neighbourJson(hasPrev, prevTs, prevIdx)
        << ",\n  \"next\": " << neighbourJson(hasNext, nextTs, nextIdx) << "\n}\n";
    return 0;
}

int archive(const QStringList &args)
{
    QString file, atText, dp;
    bool hasAt = false, hasDp = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--at" || a == "--dp") {
            if (i + 1 >= args.size())
                return usage(QString("%1 needs a value").arg(a));
            (a == "--at" ? atText : dp) = args[++i];
            (a == "--at" ? hasAt : hasDp) = true;
        } else if (a == "--json") {
            // The output is one JSON document already.
        } else if (a == "-h" || a == "--help") {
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
    if (hasAt != hasDp)
        return usage("--at and --dp go together");
    qint64 at = 0;
    if (hasAt && !parseTime(atText, at))
        return usage(
            QString("invalid time '%1' (expected ISO 8601 local time such as 2026-03-02T10:00:00.500)")
                .arg(atText));
    const QString uncarried = CtrlSession::beyondLatin1({{"the data point name", dp}});
    if (!uncarried.isEmpty())
        return fail(uncarried);

    std::vector<Series> series;
    QStringList errors;
    if (!readCsv(file, series, errors)) {
        QTextStream err(stderr);
        for (const QString &e : errors)
            err << e << "\n";
        err << "zolt archive: nothing fed (" << errors.size() << (errors.size() == 1 ? " error" : " errors")
            << ")\n";
        return 1;
    }

    CtrlSession session;
    session.keepErrors();
    QString error;
    if (!session.loadExtension("ZoltHistoryData", error))
        return fail(error);
    const int id = session.callInt("ZoltStateArchiveCreate");
    if (id <= 0)
        return fail("no state archive could be created");

    DynVar exceptionInfo(DYNTEXT_VAR);
    for (Series &s : series) {
        // Errors of the platform's handler name the first line of the element.
        session.getThread().setLocation(
            CtrlCall::latin1(QString("%1:%2").arg(file, QString::number(s.firstLine))));
        if (session.callInt("ZoltStateArchiveSetValues", CtrlCall()
                                                             .val(id)
                                                             .val(s.dp)
                                                             .val(s.dpe)
                                                             .val(s.values.release())
                                                             .val(s.times.release())
                                                             .ref(exceptionInfo, "exceptionInfo")) != 0)
            return fail(CtrlCall::messagesOf(exceptionInfo).join("; "));
        // A value the archive cannot keep is skipped, as in a script; the rest is fed.
        for (const CtrlSession::HandlerError &e : session.takeErrors()) {
            QTextStream(stderr) << QString(
                                       "zolt archive: %1: a value of %2 %3 is skipped: %4 (an archive keeps "
                                       "true, false, numbers and texts that are not empty)\n")
                                       .arg(e.location, s.dp, s.dpe, e.message);
        }
    }
    session.getThread().setLocation(CtrlCall::latin1(file));
    if (session.callInt("ZoltStateArchiveProcess", CtrlCall().val(id).ref(exceptionInfo, "exceptionInfo")) !=
        0)
        return fail(CtrlCall::messagesOf(exceptionInfo).join("; "));

    return hasAt ? printState(session, id, dp, at) : printAllTimes(session, id);
}
} // namespace
