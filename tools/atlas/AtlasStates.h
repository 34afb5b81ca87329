#pragma once
// The state table of the atlas's history: for each device nature, which
// element of its data point gives the state shown on its widget, and how a
// value of it becomes a state: discrete states (a text and a colour for the
// values that match a bit pattern) or a colour scale of the value-colour
// converter for an analog element such as a pressure. The format is
// described in states.txt, the table shipped as the default.
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class PanelColorTable;

class AtlasStates
{
public:
    // A discrete state: a value v matches when (v & mask) == bits.
    struct State {
        quint32 bits = 0;
        quint32 mask = 0xffffffffu;
        QString text;
        QColor color;
    };
    // One stop of a colour scale, as the converter takes it.
    struct Stop {
        double value = 0;
        QColor color;
    };
    struct Rule {
        QStringList natures;
        QString element;
        QList<State> states; // tried in order
        bool hasOtherwise = false;
        State otherwise; // for a value no state matches
        bool scale = false;
        bool logarithmic = false;
        QList<Stop> stops; // ascending values
        int line = 0;      // where the block starts
    };

    // Reads a table; false with one error naming the file and line. Colours
    // are names of the panel colour table or #rrggbb.
    bool parse(const QByteArray &content, const QString &fileName, const PanelColorTable &colors,
               QString &error);
    bool load(const QString &fileName, const PanelColorTable &colors, QString &error);
    // The table of the file, or the shipped one when fileName is empty.
    bool loadOrBuiltin(const QString &fileName, const PanelColorTable &colors, QString &error);
    // The table shipped with the tool.
    static QByteArray builtinText();

    // The rule of a nature, or null.
    const Rule *ruleOf(const QString &nature) const;
    // Its index in getRules(), or -1.
    int ruleIndexOf(const QString &nature) const { return byNature.value(nature, -1); }
    const QList<Rule> &getRules() const { return rules; }

private:
    QList<Rule> rules;
    QHash<QString, int> byNature;
};
