/*
 * Parses a CSV file into one series of values and times for each data point element, and later
 * hands these series to a state archive. A line passes through splitLine, the time and value
 * parsers and textKept before it reaches its series, and a bad line adds an error while reading
 * goes on. read must come first; warnings can then be asked for, before or after feed, because it
 * uses only the notes kept beside the values. feed gives the values away, so anything that looks
 * at them through getSeries has to do so before it. Times are milliseconds since the epoch, turned
 * into TimeVar where the platform needs them.
 */
#include "ArchiveCsv.h"

#include "CtrlCall.h"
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

// "2026-03-02T10:00:00.500" (local) or with Z / +hh:mm; the fraction is optional.
bool ArchiveCsv::parseTime(const QString &text, qint64 &msecs)
{
    // The pattern comes first because it fixes the accepted form: seconds are required, a fraction
    // has one to three digits, and an offset needs its colon. Qt then decides whether the date and
    // time exist, which the pattern cannot tell for a month 13.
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
QString ArchiveCsv::formatTime(qint64 msecs)
{
    // The conversion to an explicit offset is what makes toString write it; a plain local time
    // would be printed without one. In a zone that leaves summer time that night, 02:30 then
    // appears once with +02:00 and once with +01:00.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// The reverse of newTime for whole milliseconds; anything finer in the TimeVar is dropped.
qint64 ArchiveCsv::toMSecs(const TimeVar &t)
{
    return qint64(t.getSeconds()) * 1000 + t.getMilliSeconds();
}

// Returns a new object on each call, to be handed on by the caller.
TimeVar *ArchiveCsv::newTime(qint64 msecs)
{
    qint64 seconds = msecs / 1000;
    qint64 millis = msecs % 1000;
    // Division in C++ rounds towards zero, so times before 1970 leave a negative rest. For -500
    // the first step gives 0 seconds and -500 milliseconds; this turns them into -1 and 500, which
    // toMSecs adds up to -500 again.
    if (millis < 0) {
        --seconds;
        millis += 1000;
    }
    // The second argument is in nanoseconds: 500 milliseconds are passed as 500000000.
    return new TimeVar(seconds, millis * 1000000);
}

namespace
{
// The quotes are gone from text, yet they still matter: 12 is an integer and "12" a text, and a
// quoted name does not count as part of the heading line.
struct Field {
    QString text;
    bool quoted = false;
};

// Splits one CSV line; double quotes protect commas, "" stands for one quote.
bool splitLine(const QString &line, QList<Field> &fields, QString &error)
{
    // The caller reuses one list for all lines, so what the line before left in it has to go.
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
                    // A doubled quote is tested before the closing one. The field "a ""b"", c"
                    // therefore gives the text a "b", c and its comma does not end the field.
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
            // The line has ended inside the quotes. A quoted text cannot run on into the next
            // line, because each line is split by itself.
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
        // The end is tested after the append, so a comma at the end of a line still yields a last,
        // empty field: a,b,c, gives four fields.
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

// The CTRL value of a value field, or null with an error text.
Variable *parseValue(const Field &field, QString &error)
{
    // Comes before the other forms, so that "true" or "12" in quotes stays a text.
    if (field.quoted)
        return new TextVar(CtrlCall::latin1(field.text));
    const QString &text = field.text;
    if (text.compare("true", Qt::CaseInsensitive) == 0)
        return new BitVar(true);
    if (text.compare("false", Qt::CaseInsensitive) == 0)
        return new BitVar(false);
    static const QRegularExpression integer("^[+-]?\\d+$");
    // A decimal point or an exponent makes a float: pressures come as 1e-5.
    static const QRegularExpression decimal(
        "^[+-]?((\\d+\\.\\d*|\\.\\d+)([eE][+-]?\\d+)?|\\d+[eE][+-]?\\d+)$");
    // The size decides the type: 7 becomes an IntegerVar, 3000000000 is beyond int but fits a
    // UIntegerVar, and 5000000000 or -3000000000 is an error. Nothing is turned into a float to
    // make it fit.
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
        // A number too large for a double, such as 1e999, matches the pattern but fails here and
        // ends in the error below.
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            return new FloatVar(v);
    }
    error = QString("invalid value '%1' (expected true, false, an integer, a number with a decimal point "
                    "or an exponent, or a \"quoted text\")")
                .arg(text);
    return nullptr;
}

// Foretells what the archive will make of a quoted text. "12" is kept exactly, while "open", "1.5"
// and "-3" are not unsigned whole numbers and count as 0, as does "5000000000", which is too large
// for an unsigned int.
ArchiveCsv::TextKept textKept(const QString &text)
{
    if (text.isEmpty())
        return ArchiveCsv::TextKept::Not;
    bool ok = false;
    text.toUInt(&ok, 10);
    return ok ? ArchiveCsv::TextKept::Exactly : ArchiveCsv::TextKept::AsZero;
}

} // namespace

bool ArchiveCsv::read(const QString &fileName, QStringList &errors)
{
    path = fileName;
    // A second read replaces the series of the first.
    series.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors.append(QString("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    QTextStream in(&file);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 would otherwise decode the file by the locale of the machine.
    in.setCodec("UTF-8");
#else
    in.setEncoding(QStringConverter::Utf8);
#endif
    // Holds positions in series and not pointers, because the vector may move its items when it
    // grows.
    QHash<QPair<QString, QString>, size_t> index;
    bool firstRecord = true;
    QList<Field> fields;
    QString line;
    // The number is raised in the loop head, so lines left by continue are counted too and
    // messages name the line as an editor shows it.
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
        // Only the first line that splits without error can be the heading. If its names do not
        // match, it is checked like any other record.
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
        // An unquoted value is left out of this check because parseValue accepts nothing but ASCII
        // forms, apart from what its digit pattern allows.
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
        // Parsed last, so that no earlier check has a value to free when it rejects the line.
        Variable *value = parseValue(fields[3], error);
        if (!value) {
            bad(error);
            continue;
        }
        const QPair<QString, QString> key(fields[0].text, fields[1].text);
        auto it = index.constFind(key);
        // The series is created even if its first value is an empty text, which gives warnings a
        // place to report it from.
        if (it == index.constEnd()) {
            it = index.insert(key, series.size());
            series.emplace_back();
            series.back().dp = key.first;
            series.back().dpe = key.second;
            series.back().firstLine = lineNo;
        }
        Series &s = series[*it];
        const TextKept kept = fields[3].quoted ? textKept(fields[3].text) : ArchiveCsv::TextKept::Exactly;
        // The count goes up for each text that is changed, but the line, text and kind are noted
        // for the first one alone, when the count was still 0.
        if (kept != ArchiveCsv::TextKept::Exactly && s.changedCount++ == 0) {
            s.changedLine = lineNo;
            s.changedText = fields[3].text;
            s.changedHow = kept;
        }
        if (kept == ArchiveCsv::TextKept::Not) {
            delete value;
            continue;
        }
        // Values and times are appended together, so item i of one belongs to item i of the other.
        s.values->append(new AnyTypeVar(value));
        s.times->append(newTime(msecs));
    }
    return errors.isEmpty();
}

QStringList ArchiveCsv::warnings() const
{
    QStringList out;
    for (const Series &s : series) {
        if (!s.changedCount)
            continue;
        QString warning =
            s.changedHow == TextKept::Not
                ? QString("the empty text of %1 %2 is left out").arg(s.dp, s.dpe)
                : QString("the text \"%1\" of %2 %3 is kept as 0").arg(s.changedText, s.dp, s.dpe);
        // The first text is described already, so one less is counted: three changed texts give
        // "and 2 more values", two give "and 1 more value".
        if (s.changedCount > 1)
            warning += QString(", and %1 more value%2 of it kept otherwise than written")
                           .arg(QString::number(s.changedCount - 1), s.changedCount > 2 ? "s" : "");
        out.append(QString("%1:%2: %3 (an archive keeps true, false and numbers, and reads a text as a whole "
                           "number of its digits or as 0)")
                       .arg(path, QString::number(s.changedLine), warning));
    }
    return out;
}

int ArchiveCsv::feed(CtrlSession &session, QStringList &skipped, QString &error)
{
    const int id = session.callInt("ZoltStateArchiveCreate");
    if (id <= 0) {
        error = "no state archive could be created";
        return -1;
    }
    DynVar exceptionInfo(DYNTEXT_VAR);
    for (Series &s : series) {
        if (!s.values || !s.values->getNumberOfItems())
            continue; // only empty texts: nothing the archive keeps
        // Errors of the platform's handler name the first line of the element.
        session.getThread().setLocation(
            CtrlCall::latin1(QString("%1:%2").arg(path, QString::number(s.firstLine))));
        // release gives both lists away and leaves null pointers behind. The test at the top of
        // the loop relies on that to pass over this element in a second feed.
        if (session.callInt("ZoltStateArchiveSetValues", CtrlCall()
                                                             .val(id)
                                                             .val(s.dp)
                                                             .val(s.dpe)
                                                             .val(s.values.release())
                                                             .val(s.times.release())
                                                             .ref(exceptionInfo, "exceptionInfo")) != 0) {
            error = CtrlCall::messagesOf(exceptionInfo).join("; ");
            return -1;
        }
        // A value the archive cannot keep is skipped, as in a script; the rest is fed.
        for (const CtrlSession::HandlerError &e : session.takeErrors()) {
            skipped.append(
                QString("%1: a value of %2 %3 is skipped: %4 (an archive keeps true, false, numbers "
                        "and texts that are not empty)")
                    .arg(e.location, s.dp, s.dpe, e.message));
        }
    }
    // Processing concerns all elements together, so the location is now the file without a line.
    // It runs once, after the last element has been set.
    session.getThread().setLocation(CtrlCall::latin1(path));
    if (session.callInt("ZoltStateArchiveProcess", CtrlCall().val(id).ref(exceptionInfo, "exceptionInfo")) !=
        0) {
        error = CtrlCall::messagesOf(exceptionInfo).join("; ");
        return -1;
    }
    return id;
}
