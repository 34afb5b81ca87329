/*
 * Wraps a CharString as a variable tagged TEXT_VAR. Its formatted form is the text itself, and
 * assign takes over the formatted form of another scalar.
 */
#pragma once
// CTRL string: 8-bit text.
#include "Variable.h"

class ZOLTCTRLPLATFORM_EXPORT TextVar : public Variable
{
public:
    explicit TextVar(const CharString &value = CharString()) : Variable(TEXT_VAR), value(value) {}
    TextVar(const TextVar &other) : Variable(other), value(other.value) {}
    using Variable::operator=;
    TextVar &operator=(const TextVar &other)
    {
        value = other.value;
        return *this;
    }

    const CharString &getValue() const { return value; }
    void setValue(const CharString &newValue) { value = newValue; }

    Variable *clone() const override { return new TextVar(*this); }
    // False for a dyn or an empty anytype; the old text then stays.
    bool assign(const Variable &src) override;
    bool isEqual(const Variable &other) const override;
    CharString formatValue() const override { return value; }

private:
    CharString value;
};
