/*
 * Turns a recorded history into the compact JSON that one page carries. Time stamps and value
 * texts are first loaded into tables, where each is known by its index; toJson then picks out what
 * the given devices use and renumbers the values for the page. It writes devices before rules,
 * because the pass over the devices finds out which rules and values are needed. Colours go
 * through the caller's colorIndex, so the caller's palette may keep growing until toJson returns.
 */
#include "AtlasHistory.h"

#include "AtlasDevice.h"

#include <QDateTime>
#include <QJsonArray>

// The lowest five bits go first. 40 is 8 + 1 * 32, so it becomes digit 8 with the continuation bit
// (40, 'o') and then digit 1 ('B'): "oB". The loop tests after writing, so 0 still yields one
// character, 'A'.
void AtlasHistory::appendVlq(QByteArray &out, quint64 value)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    do {
        const int low = int(value & 31);
        value >>= 5;
        out += digits[low | (value ? 32 : 0)];
    } while (value);
}

void AtlasHistory::setTimes(const QVector<qint64> &msecs)
{
    times = msecs;
    offsets.clear();
    offsets.reserve(times.size());
    // Local time of the running process, asked for each time stamp because summer time can begin
    // or end within a history. offsets stays parallel to times.
    for (qint64 t : times)
        offsets.append(QDateTime::fromMSecsSinceEpoch(t).offsetFromUtc());
}

// Values are told apart by their text alone: a known text returns its old index and number is
// ignored. valueTexts and valueNumbers grow together, so one index serves both.
int AtlasHistory::valueIndex(const QString &json, double number)
{
    const auto it = valueIndices.constFind(json);
    if (it != valueIndices.constEnd())
        return *it;
    const int i = valueTexts.size();
    valueTexts.append(json);
    valueNumbers.append(number);
    valueIndices.insert(json, i);
    return i;
}

// Null for an unknown name. The pointer leads into the hash, so use it before the next
// addDataPoint.
const AtlasHistory::DataPoint *AtlasHistory::dataPoint(const QString &name) const
{
    const auto it = dataPoints.constFind(name);
    return it == dataPoints.constEnd() ? nullptr : &*it;
}

QJsonObject AtlasHistory::toJson(const QList<AtlasDevice> &devices,
                                 const std::function<int(const QColor &)> &colorIndex) const
{
    // Only the values the page's devices take, indexed anew.
    QHash<int, int> pageValue;
    QJsonArray values;
    QVector<int> valueOf; // page value -> value of the table
    // Gives a table value its page index at first use: asked for 7, 2, 7 in turn, it answers 0, 1,
    // 0 and valueOf becomes 7, 2.
    auto pageIndex = [&](int v) {
        auto it = pageValue.constFind(v);
        if (it == pageValue.constEnd()) {
            it = pageValue.insert(v, values.size());
            values.append(valueTexts.at(v));
            valueOf.append(v);
        }
        return *it;
    };

    const QList<AtlasStates::Rule> &rules = states.getRules();
    QJsonArray deviceList;
    QSet<int> usedRules;
    for (int d = 0; d < devices.size(); ++d) {
        const DataPoint *dp = dataPoint(devices.at(d).name);
        if (!dp)
            continue;
        const int ruleIndex = states.ruleIndexOf(devices.at(d).nature);
        if (ruleIndex >= 0)
            usedRules.insert(ruleIndex);
        QByteArray own;
        int last = 0;
        // Differences keep the numbers small: 3, 5, 40 is written as 3, 2, 35, or "DCjB". The
        // times must ascend, since a negative difference cast to quint64 becomes a huge number.
        for (int t : dp->times) {
            appendVlq(own, quint64(t - last));
            last = t;
        }
        QJsonArray elements;
        for (const Element &e : dp->elements) {
            QByteArray changes;
            last = 0;
            for (int i = 0; i < e.times.size(); ++i) {
                appendVlq(changes, quint64(e.times.at(i) - last));
                appendVlq(changes, quint64(pageIndex(e.values.at(i))));
                last = e.times.at(i);
            }
            elements.append(QJsonArray{e.name, QString::fromLatin1(changes)});
        }
        deviceList.append(QJsonArray{d, ruleIndex, QString::fromLatin1(own), elements});
    }

    QJsonArray ruleList;
    for (int r = 0; r < rules.size(); ++r) {
        const AtlasStates::Rule &rule = rules.at(r);
        QJsonObject o;
        o.insert(QStringLiteral("element"), rule.element);
        if (!usedRules.contains(r)) {
            ruleList.append(o); // kept so that rule indices hold
            continue;
        }
        if (rule.scale) {
            QByteArray colors;
            const QHash<int, QColor> &known = scaleColors.value(r);
            // One number per page value, in page order: 0 for a value without a colour, otherwise
            // the palette index plus one, so that index 0 stays distinct.
            for (int v : qAsConst(valueOf)) {
                const auto c = known.constFind(v);
                appendVlq(colors, c == known.constEnd() ? 0 : quint64(colorIndex(*c)) + 1);
            }
            QJsonObject scale;
            scale.insert(QStringLiteral("log"), rule.logarithmic);
            scale.insert(QStringLiteral("colors"), QString::fromLatin1(colors));
            scale.insert(QStringLiteral("legend"),
                         QString::fromLatin1("data:image/png;base64," + legends.value(r).toBase64()));
            o.insert(QStringLiteral("scale"), scale);
        } else {
            QJsonArray list;
            for (const AtlasStates::State &s : rule.states)
                list.append(QJsonArray{double(s.bits), double(s.mask), s.text, colorIndex(s.color)});
            o.insert(QStringLiteral("states"), list);
            o.insert(QStringLiteral("otherwise"),
                     rule.hasOtherwise
                         ? QJsonValue(QJsonArray{rule.otherwise.text, colorIndex(rule.otherwise.color)})
                         : QJsonValue());
        }
        ruleList.append(o);
    }

    // Time stamps from the first, and the offsets from UTC where they change.
    QByteArray deltas;
    for (int i = 1; i < times.size(); ++i)
        appendVlq(deltas, quint64(times.at(i) - times.at(i - 1)));
    QJsonArray offsetRuns;
    // Each run is its first time index and its offset: 3600, 3600, 7200 gives [0, 3600] and [2,
    // 7200].
    for (int i = 0; i < offsets.size(); ++i) {
        if (i == 0 || offsets.at(i) != offsets.at(i - 1))
            offsetRuns.append(QJsonArray{i, offsets.at(i)});
    }

    QJsonObject o;
    o.insert(QStringLiteral("source"), source);
    o.insert(QStringLiteral("t0"), times.isEmpty() ? 0.0 : double(times.first()));
    o.insert(QStringLiteral("count"), times.size());
    o.insert(QStringLiteral("times"), QString::fromLatin1(deltas));
    o.insert(QStringLiteral("offsets"), offsetRuns);
    o.insert(QStringLiteral("values"), values);
    o.insert(QStringLiteral("rules"), ruleList);
    o.insert(QStringLiteral("devices"), deviceList);
    return o;
}
