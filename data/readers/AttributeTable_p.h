#pragma once
// The one way the configuration readers read an element's attributes: every
// attribute, in document order, goes to the handler its name has in the
// element's table, after the checks that all elements share (an empty value,
// a name the element does not know), worded as each file has always worded
// them. A table is a static array, so reading costs no allocation.
#include "ZoltUtils.h"

#include <QString>
#include <QXmlAttributes>

#include <cstddef>

// Wording of the shared checks, %1 being the attribute name. Without an
// emptyValue text the handlers see empty values themselves; without an
// unexpected text, attributes that have no handler are ignored.
struct AttributeChecks {
    const char *emptyValue;
    const char *unexpected;
};

namespace AttributeWording
{
// "Empty value for <%1> attribute", "Unexpected attribute <%1>".
extern const AttributeChecks angled;
// "Empty value for '%1' attribute", "Unexpected attribute <%1>".
extern const AttributeChecks quoted;
// Only the attributes in the table are read; anything else goes unremarked.
extern const AttributeChecks tableOnly;
} // namespace AttributeWording

// One attribute of an element: its name and the handler that stores its value
// into the target, or returns false with errorText set.
template <class Target> struct AttributeRule {
    const char *name;
    bool (*read)(Target &target, const QString &name, const QString &value, QString &errorText);
};

// A required attribute: the index of its rule and the message when it is absent.
struct RequiredAttribute {
    int rule;
    const char *missing;
};

namespace AttributeTable
{
// Fills text for the wording's %1, as a single QString::arg would.
QString message(const char *format, const QString &name);

// Reads the element's attributes through the rules; false with errorText set
// at the first failure. With `seen`, bit i tells that rules[i] read its attribute.
template <class Target, std::size_t N>
bool read(const QXmlAttributes &atts, const AttributeRule<Target> (&rules)[N], const AttributeChecks &checks,
          Target &target, QString &errorText, unsigned *seen = nullptr)
{
    static_assert(N <= 32, "one bit of `seen` per rule");
    unsigned found = 0;
    for (int i = 0; i < atts.count(); i++) {
        const QString name = atts.qName(i);
        const QString value = atts.value(i);
        if (checks.emptyValue && value.isEmpty()) {
            errorText = message(checks.emptyValue, name);
            return false;
        }
        std::size_t r = 0;
        while (r < N && name != QLatin1String(rules[r].name))
            r++;
        if (r == N) {
            if (!checks.unexpected)
                continue;
            errorText = message(checks.unexpected, name);
            return false;
        }
        if (!rules[r].read(target, name, value, errorText))
            return false;
        found |= 1u << r;
    }
    if (seen)
        *seen = found;
    return true;
}

// False with the message of the first required attribute, in list order,
// that `seen` lacks.
bool checkRequired(unsigned seen, std::initializer_list<RequiredAttribute> required, QString &errorText);

// Handler for a target that is the value itself.
bool value(QString &target, const QString &name, const QString &value, QString &errorText);

// Handlers for plain fields of the target.
template <class Target, QString Target::*Field>
bool text(Target &target, const QString &, const QString &value, QString &)
{
    target.*Field = value;
    return true;
}

template <class Target, float Target::*Field>
bool number(Target &target, const QString &name, const QString &value, QString &errorText)
{
    return ZoltUtils::parseFloatValue(name, value, target.*Field, errorText);
}

// A decimal integer; anything else fails with "Failed to convert value of
// attribute <%1> to integer: %2".
bool parseInt(const QString &name, const QString &value, int &result, QString &errorText);

template <class Target, int Target::*Field>
bool integer(Target &target, const QString &name, const QString &value, QString &errorText)
{
    return parseInt(name, value, target.*Field, errorText);
}

// trueText or falseText; anything else fails with `unexpected` (%1 the value,
// %2 the attribute name).
bool parseBool(const QString &name, const QString &value, const char *unexpected, bool &result,
               QString &errorText, const char *trueText = "true", const char *falseText = "false");

} // namespace AttributeTable
