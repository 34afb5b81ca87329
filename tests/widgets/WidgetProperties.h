#pragma once
// Helpers for tests of the widget's Qt properties: all of them at once, values
// outside an enumeration, and Qt warnings caught instead of printed.
#include "ValueColorConverterWidget.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <climits>

// Every property of the widget class itself, by name.
inline QVariantMap properties(const ValueColorConverterWidget &w)
{
    QVariantMap result;
    const QMetaObject *meta = w.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        result.insert(QLatin1String(meta->property(i).name()), meta->property(i).read(&w));
    return result;
}

// The enumeration properties of the widget class itself.
inline QList<QMetaProperty> enumProperties(const ValueColorConverterWidget &w)
{
    QList<QMetaProperty> result;
    const QMetaObject *meta = w.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        if (meta->property(i).isEnumType())
            result.append(meta->property(i));
    }
    return result;
}

// Collects Qt's warnings while it lives, instead of printing them.
struct WarningCapture {
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous;
    WarningCapture()
    {
        messages().clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { messages().append(text); });
    }
    ~WarningCapture() { qInstallMessageHandler(previous); }
};

// Values no key of the enumeration has: just outside its range, and the extremes.
inline QList<int> valuesOutside(const QMetaEnum &e)
{
    int lowest = INT_MAX, highest = INT_MIN;
    for (int k = 0; k < e.keyCount(); ++k) {
        lowest = std::min(lowest, e.value(k));
        highest = std::max(highest, e.value(k));
    }
    QList<int> result;
    for (long long v : {static_cast<long long>(lowest) - 1, static_cast<long long>(highest) + 1,
                        static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)}) {
        if (v >= INT_MIN && v <= INT_MAX && !e.valueToKey(static_cast<int>(v)))
            result.append(static_cast<int>(v));
    }
    return result;
}
