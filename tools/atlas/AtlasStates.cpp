/*
 * Turns the text of a state table into rules, one for each block, and an index from each nature to
 * the rule that covers it. Loading takes the text from a file or from the program's resource and
 * hands it to one parser, which goes line by line: a nature line opens a block and the lines after
 * it fill the last rule. Colours are looked up in the colour table passed in, which must be loaded
 * first. The first bad line ends the parse with a message and an empty table, so lookups see a
 * whole table or none.
 */
#include "AtlasStates.h"

#include "PanelColorTable.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace
{
// Words of a line; "quoted text" is one word (without its quotes).
bool splitWords(const QString &line, QStringList &words)
{
    words.clear();
    int i = 0;
    const int n = line.size();
    while (i < n) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        // A quote counts only where a word starts: a"b stays one word with its quote, while "a"b
        // gives the two words a and b.
        if (line[i] == '"') {
            const int close = line.indexOf('"', i + 1);
            if (close < 0)
                return false;
            // A pair of quotes with nothing between them gives an empty word, so an empty text can
            // be written and still counts as a word.
            words.append(line.mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const int start = i;
        while (i < n && !line[i].isSpace())
            ++i;
        words.append(line.mid(start, i - start));
    }
    return true;
}

// Reads true as 1, false as 0, or a number that fits 32 bits; value is left as it was on failure.
bool parseUnsigned(const QString &text, quint32 &value)
{
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        value = text == QLatin1String("true") ? 1 : 0;
        return true;
    }
    // The form is checked first because the number conversion alone would let a sign through. It
    // also limits the length, so the 64-bit conversion below cannot overflow.
    static const QRegularExpression form("^(0[xX][0-9a-fA-F]{1,8}|[0-9]{1,10})$");
    if (!form.match(text).hasMatch())
        return false;
    bool ok = false;
    // The base is given outright, so a leading zero does not mean octal: 010 is 10 and 0x10 is 16.
    const qulonglong v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                             ? text.mid(2).toULongLong(&ok, 16)
                             : text.toULongLong(&ok, 10);
    // Ten decimal digits can exceed 32 bits: 4294967295 passes, 4294967296 is refused. Eight hex
    // digits always fit.
    if (!ok || v > 0xffffffffull)
        return false;
    value = quint32(v);
    return true;
}
} // namespace

QByteArray AtlasStates::builtinText()
{
    QFile file(QStringLiteral(":/atlas/states.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that cannot be opened leaves the rules of an earlier load in place, whereas one that
// fails in parse() leaves the table empty.
bool AtlasStates::load(const QString &fileName, const PanelColorTable &colors, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return parse(file.readAll(), fileName, colors, error);
}

bool AtlasStates::loadOrBuiltin(const QString &fileName, const PanelColorTable &colors, QString &error)
{
    // The second argument only stands for the file name in messages, as in "the built-in state
    // table:12: ...".
    return fileName.isEmpty()
               ? parse(builtinText(), QStringLiteral("the built-in state table"), colors, error)
               : load(fileName, colors, error);
}

// The pointer goes into the rules list, so it must not be kept across another parse or load, which
// clears that list.
const AtlasStates::Rule *AtlasStates::ruleOf(const QString &nature) const
{
    const auto it = byNature.constFind(nature);
    return it == byNature.constEnd() ? nullptr : &rules.at(*it);
}

// Works in one pass with the last rule as the open block. Whether a block is complete shows only
// when the next nature line or the end of the text is reached, so that check is made in both
// places.
bool AtlasStates::parse(const QByteArray &content, const QString &fileName, const PanelColorTable &colors,
                        QString &error)
{
    rules.clear();
    byNature.clear();
    const QStringList lines = QString::fromUtf8(content).split('\n');
    int lineNo = 0;
    // Reads lineNo at the time of the call, so a caller can point the message at another line by
    // setting it first. The message is built before the rules are cleared, since its text may come
    // from one of them.
    auto bad = [&](const QString &message) {
        error = QString("%1:%2: %3").arg(fileName, QString::number(lineNo), message);
        rules.clear();
        byNature.clear();
        return false;
    };
    auto color = [&](const QString &text, QColor &c) {
        // Only the six-digit form goes to QColor, which would also take its own colour names and
        // other lengths. Everything else is for the colour table to decide, which besides its
        // names accepts a {r,g,b} value.
        static const QRegularExpression hex("^#[0-9a-fA-F]{6}$");
        if (hex.match(text).hasMatch()) {
            c = QColor(text);
            return true;
        }
        return colors.resolve(text, c);
    };
    // A block is complete when it has an element and states or a scale; a
    // block that is not is named at its first line.
    auto complete = [&]() -> QString {
        // At the first nature line there is no earlier block to check.
        if (rules.isEmpty())
            return QString();
        const Rule &r = rules.last();
        if (r.element.isEmpty())
            return QString("the block of %1 names no element").arg(r.natures.join(' '));
        // A lone otherwise line is enough: it gives every value the same state.
        if (!r.scale && r.states.isEmpty() && !r.hasOtherwise)
            return QString("the block of %1 has neither states nor a scale").arg(r.natures.join(' '));
        return QString();
    };
    QStringList words;
    for (const QString &raw : lines) {
        ++lineNo;
        // Trimming also removes the carriage return of a file with Windows line ends. A # starts a
        // note only at the start of a line, so colours such as #ff0000 can stand further on.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (!splitWords(line, words))
            return bad("a quote is not closed");
        // The line is not blank here, so there is at least one word.
        const QString &key = words.first();
        if (key == QLatin1String("nature")) {
            const QString incomplete = complete();
            if (!incomplete.isEmpty()) {
                lineNo = rules.last().line;
                return bad(incomplete);
            }
            if (words.size() < 2)
                return bad("nature needs one or more natures");
            Rule r;
            r.line = lineNo;
            for (int i = 1; i < words.size(); ++i) {
                // This must come before the byNature check: names of this line are already in the
                // index, but point to a rule that is not yet in the list, so looking up its line
                // would run past the end.
                if (r.natures.contains(words[i]))
                    return bad(QString("nature %1 is named twice").arg(words[i]));
                if (byNature.contains(words[i]))
                    return bad(QString("nature %1 is already in the block of line %2")
                                   .arg(words[i], QString::number(rules.at(byNature.value(words[i])).line)));
                // The size of the list is the index the rule gets when it is appended after the
                // loop.
                byNature.insert(words[i], rules.size());
                r.natures.append(words[i]);
            }
            rules.append(r);
            continue;
        }
        if (rules.isEmpty())
            return bad(QString("'%1' before the first nature line").arg(key));
        Rule &r = rules.last();
        if (key == QLatin1String("element")) {
            if (words.size() != 2)
                return bad("element needs one name");
            if (!r.element.isEmpty())
                return bad("the block names its element twice");
            r.element = words[1];
        } else if (key == QLatin1String("state") || key == QLatin1String("otherwise")) {
            const bool otherwise = key == QLatin1String("otherwise");
            // The scale branch makes the opposite check, so mixing the two is caught whichever
            // comes first.
            if (r.scale)
                return bad("a block has states or a scale, not both");
            // The count includes the keyword. A text of several words must be quoted to count as
            // one.
            if (words.size() != (otherwise ? 3 : 4))
                return bad(otherwise ? QString("expected: otherwise TEXT COLOUR")
                                     : QString("expected: state VALUE[/MASK] TEXT COLOUR"));
            State s;
            if (!otherwise) {
                const QStringList parts = words[1].split('/');
                // Without a /MASK the mask keeps its default of all bits, so the value must match
                // exactly. With 4/6 the values 4, 5 and 12 match, as each of them & 6 is 4.
                if (parts.size() > 2 || !parseUnsigned(parts[0], s.bits) ||
                    (parts.size() == 2 && !parseUnsigned(parts[1], s.mask)))
                    return bad(QString("invalid value '%1' (a number from 0 to 0xffffffff, true or false, "
                                       "and an optional /MASK)")
                                   .arg(words[1]));
                // A bit that the mask clears can never be set in the masked value: 5/4 asks for v
                // & 4 to be 5, which no v gives.
                if ((s.bits & ~s.mask) != 0)
                    return bad(
                        QString("the value %1 has bits outside its mask: no value matches").arg(words[1]));
            }
            s.text = words[otherwise ? 1 : 2];
            if (!color(words.last(), s.color))
                return bad(QString("unknown colour '%1' (a name of the panel colour table or #rrggbb)")
                               .arg(words.last()));
            if (otherwise) {
                if (r.hasOtherwise)
                    return bad("the block has two otherwise lines");
                r.hasOtherwise = true;
                r.otherwise = s;
            } else {
                r.states.append(s);
            }
        } else if (key == QLatin1String("scale")) {
            if (!r.states.isEmpty() || r.hasOtherwise)
                return bad("a block has states or a scale, not both");
            if (r.scale)
                return bad("the block has two scales");
            // Four words are the keyword, the kind and two stops, the fewest a scale can have.
            if (words.size() < 4 || (words[1] != QLatin1String("log") && words[1] != QLatin1String("linear")))
                return bad("expected: scale log|linear VALUE=COLOUR VALUE=COLOUR...");
            r.scale = true;
            r.logarithmic = words[1] == QLatin1String("log");
            for (int i = 2; i < words.size(); ++i) {
                const int eq = words[i].indexOf('=');
                Stop stop;
                bool ok = false;
                // A missing = gives -1 and a leading one gives 0; both leave ok false and are
                // refused below.
                stop.value = eq > 0 ? words[i].left(eq).toDouble(&ok) : 0;
                // The conversion accepts inf and nan, which have no place on a scale.
                if (!ok || !std::isfinite(stop.value))
                    return bad(QString("invalid rule '%1' (expected VALUE=COLOUR)").arg(words[i]));
                // Zero and negative numbers have no logarithm.
                if (r.logarithmic && stop.value <= 0)
                    return bad(QString("the rule %1 of a logarithmic scale is not above 0").arg(words[i]));
                // Values must rise strictly; a repeated value is refused as well.
                if (!r.stops.isEmpty() && stop.value <= r.stops.last().value)
                    return bad(QString("the rule %1 does not follow a lower value").arg(words[i]));
                if (!color(words[i].mid(eq + 1), stop.color))
                    return bad(QString("unknown colour '%1' (a name of the panel colour table or #rrggbb)")
                                   .arg(words[i].mid(eq + 1)));
                r.stops.append(stop);
            }
        } else {
            return bad(QString("unknown line '%1' (nature, element, state, otherwise or scale)").arg(key));
        }
    }
    // No nature line follows the last block, so it is checked here. A text without any block
    // passes and gives an empty table.
    const QString incomplete = complete();
    if (!incomplete.isEmpty()) {
        lineNo = rules.last().line;
        return bad(incomplete);
    }
    return true;
}
