/*
 * Builds a widget description from XML attributes and scores how well it suits a request. The
 * static fromXml passes a new object through a rule table whose handlers fill its fields, with
 * decodeType and decodeVerticalPosition turning words into enum values. A mask of the attributes
 * seen then decides whether the element was complete, and the geometry check depends on the type
 * decoded just before. The two checkMatch overloads read those stored fields and return a number
 * that EqpWidgetSet compares between widgets.
 */
#include "EqpWidget.h"

#include "AttributeTable_p.h"

#include <QXmlAttributes>

#include <memory>

// These defaults matter after loading too: the two inWidget offsets and notConnectedToVac are
// optional in the element, so they stay 0 and false when it leaves them out. WidgetNone marks a
// widget whose type has not been decoded yet.
EqpWidget::EqpWidget()
    : type(WidgetNone), verticalPos(OnLine), width(0), height(0), connLineX(0), connLineY(0), connWidgetX(0),
      connWidgetY(0), inWidgetOffsetX(0), inWidgetOffsetY(0), notConnectedToVac(false)
{
}

EqpWidget::~EqpWidget() = default;

namespace
{
struct NamedType {
    const char *name;
    EqpWidget::WidgetType type;
};
// Names are compared exactly, including case. WidgetNone has no entry, so a file cannot ask for
// it.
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
    // The bonus is at most 1 while the base scores differ by 10, so it settles ties but cannot
    // make a badly placed widget beat a well placed one.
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
    // On an unknown name the loop ends without touching type, and the caller gets false with the
    // text quoted in the error.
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
    // For a request of AboveLine with alternative false, an AboveLine WidgetNormal scores 11, an
    // AboveLine WidgetNormalDefault 12 and an OnLine WidgetNormalDefault 2.
    int base = verticalPos == position ? 11 : 1;
    return base + preferenceBonus(type, alternative);
}

int EqpWidget::checkMatch(bool reverse, bool alternative) const
{
    // Here the direction comes from the type, and verticalPos plays no part. With reverse and
    // alternative both true, WidgetReverseAlternative gives 12, WidgetReverse 11 and
    // WidgetNormalAlternative 2.
    switch (type) {
    case WidgetNormal:
    case WidgetNormalDefault:
    case WidgetNormalAlternative:
        return (reverse ? 1 : 11) + preferenceBonus(type, alternative);
    case WidgetReverse:
    case WidgetReverseDefault:
    case WidgetReverseAlternative:
        return (reverse ? 11 : 1) + preferenceBonus(type, alternative);
    // Types without a direction, such as WidgetSector, get the lowest score but not zero, so they
    // can still be picked when nothing fits better.
    default:
        return 1;
    }
}

bool EqpWidget::parseIntValue(const QString &name, const QString &value, int &result, QString &errorText)
{
    return AttributeTable::parseInt(name, value, result, errorText);
}

std::unique_ptr<EqpWidget> EqpWidget::fromXml(const QXmlAttributes &attributes, QString &errorText)
{
    using Rule = AttributeRule<EqpWidget>;
    // The enumerators follow the order of the first nine rules below, and checkRequired uses them
    // to tell which attributes were seen. A rule added or moved among those nine needs the same
    // change here; the three optional ones stand last and have no enumerator.
    enum { Type, VertLoc, ConnLineX, ConnLineY, ConnWidgetX, ConnWidgetY, Width, Height, File };
    static const Rule rules[] = {
        {"type",
         [](EqpWidget &w, const QString &, const QString &v, QString &e) { return w.decodeType(v, e); }},
        {"vertLoc", [](EqpWidget &w, const QString &, const QString &v,
                       QString &e) { return w.decodeVerticalPosition(v, e); }},
        {"connLineX", AttributeTable::integer<EqpWidget, &EqpWidget::connLineX>},
        {"connLineY", AttributeTable::integer<EqpWidget, &EqpWidget::connLineY>},
        {"connWidgetX", AttributeTable::integer<EqpWidget, &EqpWidget::connWidgetX>},
        {"connWidgetY", AttributeTable::integer<EqpWidget, &EqpWidget::connWidgetY>},
        {"width", AttributeTable::integer<EqpWidget, &EqpWidget::width>},
        {"height", AttributeTable::integer<EqpWidget, &EqpWidget::height>},
        {"file", AttributeTable::text<EqpWidget, &EqpWidget::fileName>},
        {"inWidgetOffsetX", AttributeTable::integer<EqpWidget, &EqpWidget::inWidgetOffsetX>},
        {"inWidgetOffsetY", AttributeTable::integer<EqpWidget, &EqpWidget::inWidgetOffsetY>},
        {"notConnectedToVac", [](EqpWidget &w, const QString &n, const QString &v, QString &e) {
             return AttributeTable::parseBool(n, v, "Unexpected value <%1> for attribute %2",
                                              w.notConnectedToVac, e);
         }}};
    // The constructor is protected, so std::make_unique could not call it. The smart pointer frees
    // the half-filled widget on the early returns.
    std::unique_ptr<EqpWidget> widget(new EqpWidget());
    unsigned seen = 0;
    // The order of these checks counts: the type must be present and valid before the geometry
    // check below reads it, and the first failure supplies the error text.
    if (!AttributeTable::read(attributes, rules, AttributeWording::quoted, *widget, errorText, &seen) ||
        !AttributeTable::checkRequired(
            seen, {{Type, "Missing widget type"}, {VertLoc, "Missing vertical position"}}, errorText))
        return nullptr;
    // Only a widget drawn next to its source needs no geometry of its own.
    if (widget->type != WidgetNextToSource &&
        !AttributeTable::checkRequired(seen,
                                       {{ConnLineX, "Missing connLineX coordinate"},
                                        {ConnLineY, "Missing connLineY coordinate"},
                                        {ConnWidgetX, "Missing connWidgetX coordinate"},
                                        {ConnWidgetY, "Missing connWidgetY coordinate"},
                                        {Width, "Missing width"},
                                        {Height, "Missing height"},
                                        {File, "Missing file name"}},
                                       errorText))
        return nullptr;
    return widget;
}
