#pragma once
// The colour scale as a widget plug-in of the platform: publishes the converter
// widget, answers the panel methods (clearRules, addRule, removeRule, convert,
// getRules) and raises the mouseDown and mouseDoubleClick events.
#include "BaseExternWidget.h"
#include "zoltvaluecolorconverter_export.h"

#include <QPointer>

class ValueColorConverterWidget;

class ZOLTVALUECOLORCONVERTER_EXPORT ZoltValueColorConverter : public BaseExternWidget
{
    Q_OBJECT

public:
    // The widget is created with the same parent and is a Qt child of it.
    explicit ZoltValueColorConverter(QWidget *parent);
    ~ZoltValueColorConverter() override;

    QWidget *widget() const override;
    ValueColorConverterWidget *converter() const { return converterWidget; }
    QStringList signalList() const override;
    QStringList methodList() const override;
    bool methodInterface(const QString &name, ExternType &returnType,
                         QList<ExternType> &argumentTypes) const override;

    // "{r,g,b}" for an opaque colour, "{r,g,b,a}" otherwise.
    static QString colorToString(const QColor &color);

public slots:
    QVariant invokeMethod(const QString &name, QList<QVariant> &values, QString &error) override;

private slots:
    void mouseDown(int button, int x, int y);
    void mouseDoubleClick(int button, int x, int y);

private:
    QPointer<ValueColorConverterWidget> converterWidget;
};

extern "C" {
ZOLTVALUECOLORCONVERTER_EXPORT BaseExternWidget *createExternWidget(QWidget *parent);
ZOLTVALUECOLORCONVERTER_EXPORT const char *getVersionString();
}
