#pragma once
// What the state archive answered about a recorded history, kept for the
// atlas's pages: every recorded time stamp, and for each data point its own
// recorded time stamps and, for each of its elements, the answers at which
// its value changed (an element holds no value before its first change). The
// pages replay it: a step touches only what changed at that time stamp.
#include "AtlasStates.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class AtlasDevice;

class AtlasHistory
{
public:
    struct Element {
        QString name;
        QVector<int> times;  // indices of getTimes(), ascending
        QVector<int> values; // the value at each of those times, an index of the value table
    };
    struct DataPoint {
        QVector<int> times; // the data point's recorded time stamps
        QList<Element> elements;
    };

    // The archive the history comes from (named on the pages), every recorded
    // time stamp in ms since the epoch (ascending), and the state table.
    void setSource(const QString &name) { source = name; }
    const QString &getSource() const { return source; }
    void setTimes(const QVector<qint64> &msecs);
    const QVector<qint64> &getTimes() const { return times; }
    void setStates(const AtlasStates &table) { states = table; }
    const AtlasStates &getStates() const { return states; }

    // The index of a value in the value table: json as zolt archive prints
    // the value, number its numeric value (a bool is 0 or 1).
    int valueIndex(const QString &json, double number);
    const QStringList &getValueTexts() const { return valueTexts; }
    const QVector<double> &getValueNumbers() const { return valueNumbers; }

    void addDataPoint(const QString &name, const DataPoint &dp) { dataPoints.insert(name, dp); }
    const DataPoint *dataPoint(const QString &name) const;
    QStringList dataPointNames() const { return dataPoints.keys(); }

    // The colour the converter gives a value under a scale rule (an index of
    // getStates().getRules()), and the scale painted by the converter.
    void setScaleColor(int rule, int value, const QColor &color) { scaleColors[rule].insert(value, color); }
    void setLegend(int rule, const QByteArray &png) { legends.insert(rule, png); }

    // The history of the page's devices (those with a data point of the
    // archive); colorIndex puts a colour in the page's palette.
    QJsonObject toJson(const QList<AtlasDevice> &devices,
                       const std::function<int(const QColor &)> &colorIndex) const;

    // Unsigned numbers as text, five bits a character (URL-safe base-64
    // digits, the sixth bit saying that more follow): compact in a page.
    static void appendVlq(QByteArray &out, quint64 value);

private:
    QString source;
    QVector<qint64> times;
    QVector<int> offsets; // seconds east of UTC at each time stamp
    AtlasStates states;
    QStringList valueTexts;
    QVector<double> valueNumbers;
    QHash<QString, int> valueIndices;
    QHash<QString, DataPoint> dataPoints;
    QHash<int, QHash<int, QColor>> scaleColors;
    QHash<int, QByteArray> legends;
};
