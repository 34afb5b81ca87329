#include "EqpWidget.h"

#include <QXmlAttributes>

EqpWidget::EqpWidget()
    : type(WidgetNone), verticalPos(OnLine), width(0), height(0), connLineX(0), connLineY(0), connWidgetX(0),
      connWidgetY(0), inWidgetOffsetX(0), inWidgetOffsetY(0), notConnectedToVac(false)
{
}

EqpWidget::~EqpWidget() = default;

namespace {
struct NamedType {
    const char *name;
    EqpWidget::WidgetType type;
};
const NamedType widgetTypeNames[] = {
    {"Normal", EqpWidget::WidgetNormal},
    {"NormalDefault", EqpWidget::WidgetNormalDefault},
    {"NormalAlternative", EqpWidget::WidgetNormalAlternative},
    {"Reverse", EqpWidget::WidgetReverse},
    {"ReverseDefault", EqpWidget::WidgetReverseDefault},
    {"ReverseAlternative", EqpWidget::WidgetReverseAlternative},
    {"NextToSource", EqpWidget::WidgetNextToSource},
    {"Sector", EqpWidget::WidgetSector},
};

// The Default/Alternative variants win a tie when they match the request.
int preferenceBonus(EqpWidget::WidgetType type, bool alternative)
{
    switch (type) {
    case EqpWidget::WidgetNormalDefault:
    case EqpWidget::WidgetReverseDefault:
        return alternative ? 0 : 1;
    case EqpWidget::WidgetNormalAlternative:
    case EqpWidget::WidgetReverseAlternative:
        return alternative ? 1 : 0;
    default:
        return 0;
    }
}
} // namespace

bool EqpWidget::decodeType(const QString &text, QString &errorText)
{
    for (const NamedType &entry : widgetTypeNames) {
        if (text == QLatin1String(entry.name)) {
            type = entry.type;
            return true;
        }
    }
    errorText = QString("Unknown widget type '%1'").arg(text);
    return false;
}

bool EqpWidget::decodeVerticalPosition(const QString &text, QString &errorText)
{
    if (text == QLatin1String("OnLine")) {
        verticalPos = OnLine;
    } else if (text == QLatin1String("BelowLine")) {
        verticalPos = BelowLine;
    } else if (text == QLatin1String("AboveLine")) {
        verticalPos = AboveLine;
    } else {
        errorText = QString("Unknown vertical position '%1'").arg(text);
        return false;
    }
    return true;
}

int EqpWidget::checkMatch(VerticalPosition position, bool alternative) const
{
    int base = verticalPos == position ? 11 : 1;
    return base + preferenceBonus(type, alternative);
}

int EqpWidget::checkMatch(bool reverse, bool alternative) const
{
    switch (type) {
    case WidgetNormal:
    case WidgetNormalDefault:
    case WidgetNormalAlternative:
        return (reverse ? 1 : 11) + preferenceBonus(type, alternative);
    case WidgetReverse:
    case WidgetReverseDefault:
    case WidgetReverseAlternative:
        return (reverse ? 11 : 1) + preferenceBonus(type, alternative);
    default:
        return 1;
    }
}

bool EqpWidget::parseIntValue(const QString &name, const QString &value, int &result, QString &errorText)
{
    bool ok = false;
    int number = value.toInt(&ok, 10);
    if (!ok) {
        errorText = QString("Failed to convert value of attribute <%1> to integer: %2").arg(name, value);
        return false;
    }
    result = number;
    return true;
}

EqpWidget *EqpWidget::fromXml(const QXmlAttributes &attributes, QString &errorText)
{
    EqpWidget *widget = new EqpWidget();
    bool hasType = false, hasVertLoc = false, hasFile = false;
    bool hasConnLineX = false, hasConnLineY = false, hasConnWidgetX = false, hasConnWidgetY = false;
    bool hasWidth = false, hasHeight = false;
    bool ok = true;
    for (int idx = 0; ok && idx < attributes.count(); idx++) {
        const QString attrName = attributes.qName(idx);
        const QString value = attributes.value(idx);
        if (value.isEmpty()) {
            errorText = QString("Empty value for '%1' attribute").arg(attrName);
            ok = false;
        } else if (attrName == QLatin1String("type")) {
            ok = hasType = widget->decodeType(value, errorText);
        } else if (attrName == QLatin1String("vertLoc")) {
            ok = hasVertLoc = widget->decodeVerticalPosition(value, errorText);
        } else if (attrName == QLatin1String("connLineX")) {
            ok = hasConnLineX = parseIntValue(attrName, value, widget->connLineX, errorText);
        } else if (attrName == QLatin1String("connLineY")) {
            ok = hasConnLineY = parseIntValue(attrName, value, widget->connLineY, errorText);
        } else if (attrName == QLatin1String("connWidgetX")) {
            ok = hasConnWidgetX = parseIntValue(attrName, value, widget->connWidgetX, errorText);
        } else if (attrName == QLatin1String("connWidgetY")) {
            ok = hasConnWidgetY = parseIntValue(attrName, value, widget->connWidgetY, errorText);
        } else if (attrName == QLatin1String("width")) {
            ok = hasWidth = parseIntValue(attrName, value, widget->width, errorText);
        } else if (attrName == QLatin1String("height")) {
            ok = hasHeight = parseIntValue(attrName, value, widget->height, errorText);
        } else if (attrName == QLatin1String("file")) {
            widget->fileName = value;
            hasFile = true;
        } else if (attrName == QLatin1String("inWidgetOffsetX")) {
            ok = parseIntValue(attrName, value, widget->inWidgetOffsetX, errorText);
        } else if (attrName == QLatin1String("inWidgetOffsetY")) {
            ok = parseIntValue(attrName, value, widget->inWidgetOffsetY, errorText);
        } else if (attrName == QLatin1String("notConnectedToVac")) {
            if (value == QLatin1String("true")) {
                widget->notConnectedToVac = true;
            } else if (value == QLatin1String("false")) {
                widget->notConnectedToVac = false;
            } else {
                errorText = QString("Unexpected value <%1> for attribute %2").arg(value, attrName);
                ok = false;
            }
        } else {
            errorText = QString("Unexpected attribute <%1>").arg(attrName);
            ok = false;
        }
    }
    if (ok) {
        const char *missing = nullptr;
        if (!hasType) {
            missing = "Missing widget type";
        } else if (!hasVertLoc) {
            missing = "Missing vertical position";
        } else if (widget->type != WidgetNextToSource) {
            // Only a widget drawn next to its source needs no geometry of its own.
            if (!hasConnLineX) {
                missing = "Missing connLineX coordinate";
            } else if (!hasConnLineY) {
                missing = "Missing connLineY coordinate";
            } else if (!hasConnWidgetX) {
                missing = "Missing connWidgetX coordinate";
            } else if (!hasConnWidgetY) {
                missing = "Missing connWidgetY coordinate";
            } else if (!hasWidth) {
                missing = "Missing width";
            } else if (!hasHeight) {
                missing = "Missing height";
            } else if (!hasFile) {
                missing = "Missing file name";
            }
        }
        if (missing) {
            errorText = QString::fromLatin1(missing);
            ok = false;
        }
    }
    if (!ok) {
        delete widget;
        return nullptr;
    }
    return widget;
}
