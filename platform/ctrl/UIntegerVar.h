/*
 * Wraps an unsigned int as a variable tagged UINTEGER_VAR. The setter and copy assignment store
 * directly, while assign converts other types and isEqual accepts only another uint.
 */
#pragma once
// CTRL uint.
#include "Variable.h"

class ZOLTCTRLPLATFORM_EXPORT UIntegerVar : public Variable
{
public:
    explicit UIntegerVar(unsigned int value = {}) : Variable(UINTEGER_VAR), value(value) {}
    UIntegerVar(const UIntegerVar &other) : Variable(other), value(other.value) {}
    using Variable::operator=;
    UIntegerVar &operator=(const UIntegerVar &other)
    {
        value = other.value;
        return *this;
    }

    unsigned int getValue() const { return value; }
    void setValue(unsigned int newValue) { value = newValue; }

    Variable *clone() const override { return new UIntegerVar(*this); }
    // Negative sources become 0 and too large ones the maximum.
    bool assign(const Variable &src) override;
    bool isEqual(const Variable &other) const override;
    CharString formatValue() const override;

private:
    unsigned int value;
};
