#pragma once
// The colour scale plug-in, loaded and placed in a panel of its own the way a
// panel places it, driven through its panel methods and properties: rules in,
// colours of values and a rendered picture out. What zolt colorbar shows and
// what the atlas's history colours pressures with.
#include "ExternWidgetHost.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class BaseExternWidget;
class QWidget;

class ColorScale
{
public:
    ColorScale();
    ~ColorScale();
    ColorScale(const ColorScale &) = delete;
    ColorScale &operator=(const ColorScale &) = delete;

    // Loads the plug-in and creates its widget at the given size; the
    // properties are set before any rule, so rules meet the final scale type.
    bool open(const QSize &size, bool logarithmic, bool vertical, bool labels, QString &error);
    // Empty rules first, then these; false with error when the scale refuses one.
    bool clearRules(QString &error);
    bool addRule(const QString &valueText, const QString &colorText, bool &accepted, QString &error);
    // The colour the scale gives the value, as the panel method answers it.
    bool convert(const QString &valueText, QVariant &result, QString &error);
    // The scale as the widget paints it, on white.
    QImage render() const;

private:
    ExternWidgetHost host;
    std::unique_ptr<QWidget> panel; // owns the plug-in and its widget
    BaseExternWidget *ewo = nullptr;
};
