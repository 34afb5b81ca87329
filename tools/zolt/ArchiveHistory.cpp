/*
 * Replays a CSV archive through the state archive of the platform and stores the answers in an
 * AtlasHistory, so that the history shows what the archive makes of the data and not the raw file.
 * The recorded time stamps are listed first; each data point is then walked from stamp to stamp
 * and its changes are stored as indexes into the lists of times and values. The values met on the
 * way are gathered by element name, and colourScale turns them into colours and a legend for each
 * scale rule. That step comes last because it needs the complete set of values.
 */
#include "ArchiveHistory.h"

#include "ArchiveCsv.h"
#include "AtlasHistory.h"
#include "AtlasStates.h"
#include "ColorScale.h"
#include "CtrlCall.h"
#include "CtrlScript.h"
#include "CtrlSession.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>

#include <QBuffer>
#include <QFileInfo>
#include <QHash>

#include <limits>

namespace
{
// An AnyTypeVar may hold another one, so unwrapping goes on until a concrete type or null is
// reached.
const Variable *plain(const Variable *v)
{
    while (v && v->isA() == ANYTYPE_VAR)
        v = static_cast<const AnyTypeVar *>(v)->getVar();
    return v;
}

// Gives true as 1 and false as 0. Null and types without a case here, such as texts, also give 0,
// so the number alone does not identify a value; the caller passes the JSON text along with it.
double numberOf(const Variable *v)
{
    v = plain(v);
    if (!v)
        return 0;
    switch (v->isA()) {
    case BIT_VAR:
        return static_cast<const BitVar *>(v)->getValue() ? 1 : 0;
    case INTEGER_VAR:
        return static_cast<const IntegerVar *>(v)->getValue();
    case UINTEGER_VAR:
        return static_cast<const UIntegerVar *>(v)->getValue();
    case FLOAT_VAR:
        return static_cast<const FloatVar *>(v)->getValue();
    default:
        return 0;
    }
}

// The colours of the values a scale rule's element takes, as the plug-in
// converts them, and the scale painted by it for the legend.
bool colourScale(int r, const AtlasStates::Rule &rule, AtlasHistory &history,
                 const QHash<QString, QList<int>> &valuesOfElement, QString &error)
{
    ColorScale scale;
    if (!scale.open(QSize(420, 46), rule.logarithmic, false, true, error) || !scale.clearRules(error))
        return false;
    for (const AtlasStates::Stop &stop : rule.stops) {
        bool added = false;
        // Seventeen significant digits are enough for a double to survive the way through text, so
        // the rule sits at exactly the stop's value.
        const QString value = QString::number(stop.value, 'g', 17);
        if (!scale.addRule(value, stop.color.name(), added, error))
            return false;
        // A rule can be refused without the call itself failing, and then error has not been set
        // by the check above.
        if (!added) {
            error = QString("the colour scale refused the rule %1=%2 of %3")
                        .arg(value, stop.color.name(), rule.natures.join(' '));
            return false;
        }
    }
    // An element that never occurred gives an empty list here: no colours are set, but the legend
    // is still painted.
    for (int v : valuesOfElement.value(rule.element)) {
        QVariant result;
        if (!scale.convert(history.getValueTexts().at(v), result, error))
            return false;
        const QColor color = result.value<QColor>();
        // A result that holds no colour is left out, so the value has no scale colour for this
        // rule.
        if (color.isValid())
            history.setScaleColor(r, v, color);
    }
    // The buffer writes into png, which is therefore complete only after save.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    scale.render().save(&buffer, "PNG");
    history.setLegend(r, png);
    return true;
}
} // namespace

bool loadArchiveHistory(CtrlSession &session, const QString &csvPath, const AtlasStates &states,
                        AtlasHistory &history, QStringList &warnings, QString &error)
{
    ArchiveCsv csv;
    QStringList errors;
    if (!csv.read(csvPath, errors)) {
        // The caller gets one line of text: with three bad lines it is the first error followed by
        // "(and 2 more)".
        error = errors.first();
        if (errors.size() > 1)
            error += QString(" (and %1 more)").arg(errors.size() - 1);
        return false;
    }
    warnings += csv.warnings();
    // When each element first holds a value, and the data points in file order.
    QHash<QString, QHash<QString, qint64>> firstTimes;
    QStringList dps;
    // This loop has to run before feed, which releases the values and would leave s.values null
    // here. Elements with nothing but empty texts are passed over, as feed does.
    for (const ArchiveCsv::Series &s : csv.getSeries()) {
        if (!s.values->getNumberOfItems())
            continue;
        // Asked before the insert below creates the entry, so each name enters dps once. The list
        // is needed because a QHash keeps no order.
        if (!firstTimes.contains(s.dp))
            dps.append(s.dp);
        firstTimes[s.dp].insert(s.dpe, s.firstTime);
    }
    if (!session.loadExtension("ZoltHistoryData", error))
        return false;
    QStringList skipped;
    const int id = csv.feed(session, skipped, error);
    // Added before the id is checked, so the caller sees the skipped values even if feeding failed
    // later on.
    warnings += skipped;
    if (id <= 0)
        return false;

    DynVar exceptionInfo(DYNTEXT_VAR);
    DynVar all(DYNTIME_VAR);
    if (session.callInt("ZoltStateArchiveGetAllTs",
                        CtrlCall().val(id).ref(all, "times").ref(exceptionInfo, "exceptionInfo")) != 0) {
        error = CtrlCall::messagesOf(exceptionInfo).join("; ");
        return false;
    }
    QVector<qint64> times;
    // Leads from a time to its position in times. Data points store these positions and not the
    // times themselves.
    QHash<qint64, int> timeIndex;
    for (unsigned int i = 1; i <= all.getNumberOfItems(); ++i) {
        const qint64 t = ArchiveCsv::toMSecs(*static_cast<const TimeVar *>(all.getAt(i)));
        timeIndex.insert(t, times.size());
        times.append(t);
    }
    history.setSource(QFileInfo(csvPath).fileName());
    history.setTimes(times);
    history.setStates(states);

    // Each data point from before its first change, one recorded time stamp
    // after the other, with its whole state there as the archive answers it.
    QHash<QString, QList<int>> valuesOfElement;
    for (const QString &dp : qAsConst(dps)) {
        const QHash<QString, qint64> &first = firstTimes.value(dp);
        qint64 at = std::numeric_limits<qint64>::max();
        for (qint64 t : first)
            at = qMin(at, t);
        --at;
        AtlasHistory::DataPoint point;
        QHash<QString, int> elementIndex;
        // Each answer becomes the next question, so the walk moves forward one stamp at a time
        // until the archive reports with 0 that none follows.
        for (;;) {
            TimeVar next;
            const int found =
                session.callInt("ZoltStateArchiveGetNextTs", CtrlCall()
                                                                 .val(id)
                                                                 .val(dp)
                                                                 .val(ArchiveCsv::newTime(at))
                                                                 .ref(next, "ts")
                                                                 .ref(exceptionInfo, "exceptionInfo"));
            if (found < 0) {
                error = CtrlCall::messagesOf(exceptionInfo).join("; ");
                return false;
            }
            if (found == 0)
                break;
            at = ArchiveCsv::toMSecs(next);
            const auto ti = timeIndex.constFind(at);
            // Without a position in the common list the stamp could not be stored, so a mismatch
            // ends the load.
            if (ti == timeIndex.constEnd()) {
                error = QString("the state archive answered a time stamp of %1 that it did not list").arg(dp);
                return false;
            }
            DynVar names(DYNTEXT_VAR), values(DYNANYTYPE_VAR);
            if (session.callInt("ZoltStateArchiveGetValues", CtrlCall()
                                                                 .val(id)
                                                                 .val(dp)
                                                                 .val(ArchiveCsv::newTime(at))
                                                                 .ref(names, "dsDpes")
                                                                 .ref(values, "daValues")
                                                                 .ref(exceptionInfo, "exceptionInfo")) < 0) {
                error = CtrlCall::messagesOf(exceptionInfo).join("; ");
                return false;
            }
            // Every stamp of the data point is noted here, even if no element turns out to have a
            // new value.
            point.times.append(*ti);
            const QStringList elementNames = CtrlCall::stringsOf(names);
            for (int i = 0; i < elementNames.size(); ++i) {
                // Before its first change the archive answers 0 for an
                // element: that is no value, and the page says so.
                if (at < first.value(elementNames[i], std::numeric_limits<qint64>::max()))
                    continue;
                // The hash holds positions in point.elements, and the reference below is taken
                // after a possible append, because an append may move the elements.
                auto e = elementIndex.constFind(elementNames[i]);
                if (e == elementIndex.constEnd()) {
                    e = elementIndex.insert(elementNames[i], point.elements.size());
                    point.elements.append(AtlasHistory::Element{elementNames[i], {}, {}});
                }
                AtlasHistory::Element &element = point.elements[*e];
                const Variable *value = values.getAt(unsigned(i + 1));
                // The result stands for the value from here on, so comparing two values means
                // comparing two ints.
                const int v = history.valueIndex(CtrlScript::toJson(value), numberOf(value));
                // The archive answers the whole state at each stamp, so unchanged elements come
                // back too. Values 5, 5, 7 at positions 0, 1, 2 are stored as 5 and 7 with the
                // times 0 and 2.
                if (!element.values.isEmpty() && element.values.last() == v)
                    continue;
                element.times.append(*ti);
                element.values.append(v);
                // Keyed by the element name alone, so the values of all data points with such an
                // element are gathered together, as the scale rules need them.
                valuesOfElement[element.name].append(v);
            }
        }
        history.addDataPoint(dp, point);
    }
    // A value that returns after another one was appended twice. std::unique removes equal
    // neighbours only, hence the sort before it: 3, 8, 3 becomes 3, 3, 8 and then 3, 8.
    for (QList<int> &list : valuesOfElement) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }

    const QList<AtlasStates::Rule> &rules = states.getRules();
    // r counts all rules, including those without a scale, because colours and legends are stored
    // in the history under this number.
    for (int r = 0; r < rules.size(); ++r) {
        if (rules.at(r).scale && !colourScale(r, rules.at(r), history, valuesOfElement, error))
            return false;
    }
    // The archive is no longer needed once the history is filled. The result is not looked at,
    // since the load has succeeded by then.
    session.callInt("ZoltStateArchiveDelete", CtrlCall().val(id).ref(exceptionInfo, "exceptionInfo"));
    return true;
}
