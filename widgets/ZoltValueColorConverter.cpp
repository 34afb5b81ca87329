/*
 * Connects the colour bar widget to the plug-in interface. Calls arrive in invokeMethod as a name
 * and a list of variants, are checked and converted, and then act on the widget or its rule set;
 * failures come back as an error text with a return value. In the other direction, the widget's
 * mouse signals reach two private slots that raise them as named events. The widget is held
 * through a QPointer because its parent may delete it first.
 */
#include "ZoltValueColorConverter.h"

#include "ValueColorConverterWidget.h"

namespace
{
// Text that reads as a number converts too, so "2.5" gives 2.5; on failure result is 0 and must
// not be used.
bool toDouble(const QVariant &value, double &result)
{
    bool ok = false;
    result = value.toDouble(&ok);
    return ok;
}

// The variant's colour, or the colour its text names; invalid when neither.
QColor toColor(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.userType() == QMetaType::QString) {
        // Checked first: an unknown name would print a warning on conversion.
        const QString text = value.toString();
        return QColor::isValidColor(text) ? QColor(text) : QColor();
    }
    if (!value.canConvert<QColor>())
        return QColor();
    return value.value<QColor>();
}
} // namespace

ZoltValueColorConverter::ZoltValueColorConverter(QWidget *parent)
    : BaseExternWidget(parent), converterWidget(new ValueColorConverterWidget(parent))
{
    // Qt drops these connections when either object is destroyed, so neither side has to
    // disconnect.
    connect(converterWidget, &ValueColorConverterWidget::mouseDown, this,
            &ZoltValueColorConverter::mouseDown);
    connect(converterWidget, &ValueColorConverterWidget::mouseDoubleClick, this,
            &ZoltValueColorConverter::mouseDoubleClick);
}

// The QPointer is null once the parent has deleted the widget, and deleting null does nothing. If
// the widget still lives, its destructor removes it from the parent, which then cannot delete it
// again.
ZoltValueColorConverter::~ZoltValueColorConverter()
{
    // Normally the panel deletes the widget with its other children; without a
    // parent nobody else would.
    delete converterWidget.data();
}

QWidget *ZoltValueColorConverter::widget() const
{
    return converterWidget.data();
}

QStringList ZoltValueColorConverter::signalList() const
{
    // Names and argument order match what the two mouse slots pass to signal().
    return {QStringLiteral("mouseDown(int button, int x, int y)"),
            QStringLiteral("mouseDoubleClick(int button, int x, int y)")};
}

QStringList ZoltValueColorConverter::methodList() const
{
    return {QStringLiteral("void clearRules()"), QStringLiteral("bool addRule(float value, string color)"),
            QStringLiteral("bool removeRule(float value)"), QStringLiteral("string convert(float value)"),
            QStringLiteral("int getRules(dyn_float &dfValues, dyn_string &dsColors)")};
}

bool ZoltValueColorConverter::methodInterface(const QString &name, ExternType &returnType,
                                              QList<ExternType> &argumentTypes) const
{
    // Only addRule and convert have typed descriptions; for other names the output arguments stay
    // untouched and the result is false.
    if (name == QLatin1String("addRule")) {
        returnType = ExternType(QMetaType::Bool);
        argumentTypes = {ExternType(QMetaType::Double), ExternType(QMetaType::QColor)};
        return true;
    }
    if (name == QLatin1String("convert")) {
        returnType = ExternType(QMetaType::QColor);
        argumentTypes = {ExternType(QMetaType::Double)};
        return true;
    }
    return false;
}

QString ZoltValueColorConverter::colorToString(const QColor &color)
{
    // Colours held in another model, such as HSV, are converted before their parts are read.
    // Opaque red becomes {255,0,0}; with alpha 128 it becomes {255,0,0,128}.
    const QColor rgb = color.toRgb();
    if (rgb.alpha() > 254)
        return QStringLiteral("{%1,%2,%3}")
            .arg(QString::number(rgb.red()), QString::number(rgb.green()), QString::number(rgb.blue()));
    return QStringLiteral("{%1,%2,%3,%4}")
        .arg(QString::number(rgb.red()), QString::number(rgb.green()), QString::number(rgb.blue()),
             QString::number(rgb.alpha()));
}

QVariant ZoltValueColorConverter::invokeMethod(const QString &name, QList<QVariant> &values, QString &error)
{
    static const QString notFloat = QStringLiteral("argument 1 (value) is not float");
    ValueColorConverterWidget *w = converterWidget.data();
    if (!w) {
        error = QStringLiteral("%1(): the widget no longer exists").arg(name);
        return QVariant();
    }
    if (name == QLatin1String("clearRules")) {
        w->clearRules();
        return QVariant();
    }
    if (name == QLatin1String("addRule")) {
        // The count is checked first because at() requires an index inside the list.
        if (!hasNumArgs(name, values, 2, error))
            return QVariant(false);
        double value = 0.0;
        if (!toDouble(values.at(0), value)) {
            error = notFloat;
            return QVariant(false);
        }
        // A colour that does not convert is refused rather than stored as an
        // invalid colour, so a typing error changes nothing.
        const QColor color = toColor(values.at(1));
        if (!color.isValid()) {
            error = QStringLiteral("argument 2 (color) is not color");
            return QVariant(false);
        }
        return QVariant(w->addRule(value, color));
    }
    if (name == QLatin1String("removeRule")) {
        if (!hasNumArgs(name, values, 1, error))
            return QVariant(false);
        double value = 0.0;
        if (!toDouble(values.at(0), value)) {
            error = notFloat;
            return QVariant(false);
        }
        return QVariant(w->removeRule(value));
    }
    if (name == QLatin1String("convert")) {
        if (!hasNumArgs(name, values, 1, error))
            return QVariant(false);
        double value = 0.0;
        if (!toDouble(values.at(0), value)) {
            error = notFloat;
            return QVariant(false);
        }
        // Returned as a QColor, the type methodInterface declares for convert.
        return QVariant(QColor(w->getRules().convert(value)));
    }
    if (name == QLatin1String("getRules")) {
        if (!hasNumArgs(name, values, 2, error))
            return QVariant(-1);
        // Both arguments are outputs: only their type is tested here, and their old contents are
        // replaced below.
        if (!values.at(0).canConvert<QVariantList>()) {
            error = QStringLiteral("argument 1 (dfValues) is not dyn_float");
            return QVariant(false);
        }
        if (!values.at(1).canConvert<QVariantList>()) {
            error = QStringLiteral("argument 2 (dsColors) is not dyn_string");
            return QVariant(false);
        }
        // The lists are filled in step, so equal indexes describe the same rule. Red at 0 followed
        // by blue at 10 gives 0, 10 and {255,0,0}, {0,0,255}, with 2 returned; an empty rule set
        // gives two empty lists and 0.
        QVariantList ruleValues;
        QVariantList ruleColors;
        const QList<ValueColorRule *> &rules = w->getRules().getRules();
        for (const ValueColorRule *rule : rules) {
            ruleValues.append(QVariant(rule->getValue()));
            ruleColors.append(QVariant(colorToString(rule->getColor())));
        }
        values[0] = ruleValues;
        values[1] = ruleColors;
        return QVariant(rules.count());
    }
    // Names not handled above are left to the base class.
    return BaseExternWidget::invokeMethod(name, values, error);
}

void ZoltValueColorConverter::mouseDown(int button, int x, int y)
{
    signal(QStringLiteral("mouseDown"), QVariantList{button, x, y});
}

void ZoltValueColorConverter::mouseDoubleClick(int button, int x, int y)
{
    signal(QStringLiteral("mouseDoubleClick"), QVariantList{button, x, y});
}

// The header declares this function and getVersionString extern "C", so their exported names are
// not mangled and can be looked up as written.
BaseExternWidget *createExternWidget(QWidget *parent)
{
    return new ZoltValueColorConverter(parent);
}

const char *getVersionString()
{
    // A string literal lives as long as the library is loaded; the caller must not free it.
    return "4";
}
