#pragma once
// Base class of a widget plug-in as the platform loads it into a panel: the
// plug-in publishes one Qt widget, lists its events and methods, answers method
// calls and raises events through signal().
#include "zoltewoplatform_export.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

class QWidget;

// The type codes of the interface: QVariant::Type, as the platform's interface
// has them, in Qt 5; in Qt 6, which deprecates that, QMetaType::Type, whose
// values are the same. Written as ExternType(QMetaType::Int) for both.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
using ExternType = QVariant::Type;
#else
using ExternType = QMetaType::Type;
#endif

class ZOLTEWOPLATFORM_EXPORT BaseExternWidget : public QObject
{
    Q_OBJECT

public:
    // The plug-in object is a Qt child of the panel widget it is placed in.
    explicit BaseExternWidget(QWidget *parent);
    ~BaseExternWidget() override;

    BaseExternWidget(const BaseExternWidget &) = delete;
    BaseExternWidget &operator=(const BaseExternWidget &) = delete;

    // The widget the panel shows.
    virtual QWidget *widget() const = 0;
    // Event declarations such as "mouseDown(int button, int x, int y)".
    virtual QStringList signalList() const;
    // Argument types of a listed event, read from its declaration; false for an
    // unknown event (types untouched).
    virtual bool signalInterface(const QString &name, QList<ExternType> &argumentTypes) const;
    // Method declarations such as "bool addRule(float value, string color)".
    virtual QStringList methodList() const;
    // Types the platform converts arguments to before a call, and the type of the
    // result; false when the plug-in leaves its arguments as they come.
    virtual bool methodInterface(const QString &name, ExternType &returnType,
                                 QList<ExternType> &argumentTypes) const;

    // Checks the argument count of a method call; on a mismatch sets error and
    // returns false.
    bool hasNumArgs(const QString &name, const QList<QVariant> &values, int count, QString &error) const;

public slots:
    // Calls a method by name. The base knows no method: it sets error and returns
    // an invalid variant.
    virtual QVariant invokeMethod(const QString &name, QList<QVariant> &values, QString &error);

signals:
    // Raises the named panel event with its values.
    void signal(const QString &name, const QVariantList &values);
};
