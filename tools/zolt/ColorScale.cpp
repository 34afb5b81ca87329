/*
 * Drives the colour scale plug-in through its host: open places the widget in a panel, and the
 * rule, conversion and drawing methods then work on that one instance. open must have succeeded
 * first, since the others use the pointers it sets. Each panel call clears the error text and
 * reads success from its staying empty.
 */
#include "ColorScale.h"

#include "BaseExternWidget.h"

#include <QWidget>

ColorScale::ColorScale() = default;
// Defined here, where QWidget is a complete type, because the unique_ptr has to delete the panel.
ColorScale::~ColorScale() = default;

namespace
{
bool setWidgetProperty(QWidget *widget, const char *name, const QVariant &value, QString &error)
{
    if (widget->setProperty(name, value))
        return true;
    error = QStringLiteral("the widget refused property %1").arg(QLatin1String(name));
    return false;
}
} // namespace

bool ColorScale::open(const QSize &size, bool logarithmic, bool vertical, bool labels, QString &error)
{
    if (!host.isLoaded() && !host.load(QStringLiteral("ZoltValueColorConverter"), error))
        return false;
    panel.reset(new QWidget);
    panel->resize(size);
    ewo = host.create(panel.get(), error);
    if (!ewo)
        return false;
    QWidget *widget = ewo->widget();
    widget->setGeometry(QRect(QPoint(0, 0), size));
    // Stops at the first refused property, so error names that one; options not asked for keep the
    // widget's own defaults.
    return (!vertical || setWidgetProperty(widget, "orientation", QStringLiteral("Vertical"), error)) &&
           (!labels || setWidgetProperty(widget, "axisShowLabels", true, error)) &&
           (!logarithmic || setWidgetProperty(widget, "logarithmic", true, error));
}

bool ColorScale::clearRules(QString &error)
{
    QList<QVariant> noValues;
    error.clear();
    ExternWidgetHost::callMethod(ewo, QStringLiteral("clearRules"), noValues, error);
    return error.isEmpty();
}

bool ColorScale::addRule(const QString &valueText, const QString &colorText, bool &accepted, QString &error)
{
    QList<QVariant> values{valueText, colorText};
    error.clear();
    const QVariant added = ExternWidgetHost::callMethod(ewo, QStringLiteral("addRule"), values, error);
    // A refused rule is no error: accepted turns false while the method still returns true.
    accepted = added.toBool();
    return error.isEmpty();
}

bool ColorScale::convert(const QString &valueText, QVariant &result, QString &error)
{
    QList<QVariant> values{valueText};
    error.clear();
    result = ExternWidgetHost::callMethod(ewo, QStringLiteral("convert"), values, error);
    return error.isEmpty();
}

QImage ColorScale::render() const
{
    QImage image(panel->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    ewo->widget()->render(&image);
    return image;
}
