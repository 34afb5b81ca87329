#pragma once
// Named set of widget descriptions, at most one per widget type. Sets live in
// a process-wide registry that owns them; DataPool::reset empties it.
#include "EqpWidget.h"
#include "ZoltDataExport.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class QXmlAttributes;

class ZOLTDATA_EXPORT EqpWidgetSet
{
public:
    virtual ~EqpWidgetSet();
    EqpWidgetSet(const EqpWidgetSet &) = delete;
    EqpWidgetSet &operator=(const EqpWidgetSet &) = delete;

    const QString &getName() const { return name; }
    const QList<EqpWidget *> &getWidgets() const { return widgets; }
    bool isEmpty() const { return widgets.isEmpty(); }

    // The set keeps the widget, unless its type is there already (false, and
    // the widget is destroyed).
    bool addWidget(std::unique_ptr<EqpWidget> widget, QString &errorText);

    // Best widget of the named set; null for an unknown or empty set.
    static EqpWidget *getWidget(const QString &setName, EqpWidget::VerticalPosition position,
                                bool alternative);
    static EqpWidget *getWidget(const QString &setName, bool reverse, bool alternative);

    // Creates an empty set from a <widgetSet> element and registers it; null
    // with errorText set on failure. The registry owns the result.
    static EqpWidgetSet *fromXml(const QXmlAttributes &attributes, QString &errorText);
    // Destroys every registered set with its widgets.
    static void clear();

protected:
    explicit EqpWidgetSet(const QString &name);
    EqpWidget *getWidget(EqpWidget::VerticalPosition position, bool alternative) const;
    EqpWidget *getWidget(bool reverse, bool alternative) const;
    static QHash<QString, EqpWidgetSet *> &getDict();

private:
    QString name;
    QList<EqpWidget *> widgets;
};
