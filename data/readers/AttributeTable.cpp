/*
 * Holds the non-template part of attribute reading: the wordings of the shared checks, message
 * building, the required-attribute test and the parsers for booleans and integers. The parsers
 * report failure by returning false with errorText set, and they write the result on success
 * alone.
 */
#include "AttributeTable_p.h"

const AttributeChecks AttributeWording::angled = {"Empty value for <%1> attribute",
                                                  "Unexpected attribute <%1>"};
const AttributeChecks AttributeWording::quoted = {"Empty value for '%1' attribute",
                                                  "Unexpected attribute <%1>"};
const AttributeChecks AttributeWording::tableOnly = {nullptr, nullptr};

QString AttributeTable::message(const char *format, const QString &name)
{
    return QString(QLatin1String(format)).arg(name);
}

bool AttributeTable::checkRequired(unsigned seen, std::initializer_list<RequiredAttribute> required,
                                   QString &errorText)
{
    for (const RequiredAttribute &r : required) {
        // Bit i of seen stands for rule i: with seen = 5, rules 0 and 2 were read, so rule 1 gives
        // 5 & 2 = 0 and its message is reported.
        if (!(seen & (1u << r.rule))) {
            errorText = QLatin1String(r.missing);
            return false;
        }
    }
    return true;
}

bool AttributeTable::value(QString &target, const QString &, const QString &value, QString &)
{
    target = value;
    return true;
}

bool AttributeTable::parseBool(const QString &name, const QString &value, const char *unexpected,
                               bool &result, QString &errorText, const char *trueText, const char *falseText)
{
    if (value == QLatin1String(trueText)) {
        result = true;
    } else if (value == QLatin1String(falseText)) {
        result = false;
    } else {
        // The two-argument arg() substitutes in one pass, so a %2 inside the value stays as it is.
        errorText = QString(QLatin1String(unexpected)).arg(value, name);
        return false;
    }
    return true;
}

bool AttributeTable::parseInt(const QString &name, const QString &value, int &result, QString &errorText)
{
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    if (!ok) {
        errorText = QString("Failed to convert value of attribute <%1> to integer: %2").arg(name, value);
        return false;
    }
    result = number;
    return true;
}
