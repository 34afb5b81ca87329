/*
 * Keeps named sets of widgets in one process-wide hash and answers which widget of a set suits a
 * request best. The static fromXml registers an empty set, addWidget then fills it, and the static
 * getWidget overloads find the set by name and hand over to the member overloads, which compare
 * checkMatch scores. Sets own their widgets and the hash owns the sets, so clear invalidates the
 * pointers given out earlier.
 */
#include "EqpWidgetSet.h"

#include "AttributeTable_p.h"

#include <QXmlAttributes>

EqpWidgetSet::EqpWidgetSet(const QString &name) : name(name) {}

EqpWidgetSet::~EqpWidgetSet()
{
    qDeleteAll(widgets);
}

QHash<QString, EqpWidgetSet *> &EqpWidgetSet::getDict()
{
    // A function-local static is built on first use, so the registry does not depend on the
    // initialisation order of other globals.
    static QHash<QString, EqpWidgetSet *> dict;
    return dict;
}

void EqpWidgetSet::clear()
{
    QHash<QString, EqpWidgetSet *> &dict = getDict();
    // qDeleteAll leaves the deleted pointers in the hash, so the clear must follow at once.
    qDeleteAll(dict);
    dict.clear();
}

bool EqpWidgetSet::addWidget(std::unique_ptr<EqpWidget> widget, QString &errorText)
{
    // The widget must not be null, as its type is read here. On a duplicate it is still held by
    // the parameter, which destroys it.
    for (const EqpWidget *existing : qAsConst(widgets)) {
        if (existing->getType() == widget->getType()) {
            errorText = "Duplicating widget type within set";
            return false;
        }
    }
    widgets.append(widget.release());
    return true;
}

EqpWidget *EqpWidgetSet::getWidget(EqpWidget::VerticalPosition position, bool alternative) const
{
    EqpWidget *best = nullptr;
    // Scores start at 1, so the first widget beats -1 and a set with widgets gives a result even
    // for a poor fit. The strict comparison keeps the earlier widget on equal scores.
    int bestScore = -1;
    for (EqpWidget *widget : widgets) {
        int score = widget->checkMatch(position, alternative);
        if (score > bestScore) {
            bestScore = score;
            best = widget;
        }
    }
    return best;
}

EqpWidget *EqpWidgetSet::getWidget(bool reverse, bool alternative) const
{
    EqpWidget *best = nullptr;
    int bestScore = -1;
    for (EqpWidget *widget : widgets) {
        int score = widget->checkMatch(reverse, alternative);
        if (score > bestScore) {
            bestScore = score;
            best = widget;
        }
    }
    return best;
}

EqpWidget *EqpWidgetSet::getWidget(const QString &setName, EqpWidget::VerticalPosition position,
                                   bool alternative)
{
    EqpWidgetSet *set = getDict().value(setName);
    return set ? set->getWidget(position, alternative) : nullptr;
}

EqpWidget *EqpWidgetSet::getWidget(const QString &setName, bool reverse, bool alternative)
{
    EqpWidgetSet *set = getDict().value(setName);
    return set ? set->getWidget(reverse, alternative) : nullptr;
}

namespace
{
// Accepts the attribute and drops its value.
bool ignore(QString &, const QString &, const QString &, QString &)
{
    return true;
}

const AttributeRule<QString> widgetSetRules[] = {{"name", AttributeTable::value}, {"id", ignore}};
} // namespace

EqpWidgetSet *EqpWidgetSet::fromXml(const QXmlAttributes &attributes, QString &errorText)
{
    QString setName;
    if (!AttributeTable::read(attributes, widgetSetRules, AttributeWording::quoted, setName, errorText))
        return nullptr;
    // Catches both an absent name and an empty one.
    if (setName.isEmpty()) {
        errorText = "Missing widget set name";
        return nullptr;
    }
    QHash<QString, EqpWidgetSet *> &dict = getDict();
    // This must precede the insert, which would replace the pointer of the earlier set and leak
    // it.
    if (dict.contains(setName)) {
        errorText = QString("Duplicating widget set name <%1>").arg(setName);
        return nullptr;
    }
    EqpWidgetSet *set = new EqpWidgetSet(setName);
    dict.insert(setName, set);
    return set;
}
