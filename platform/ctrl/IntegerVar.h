/*
 * Wraps an int as a variable tagged INTEGER_VAR. The setter and copy assignment store directly,
 * while assign converts other types and isEqual accepts only another int.
 */
#pragma once
// CTRL int.
#include "Variable.h"

class ZOLTCTRLPLATFORM_EXPORT IntegerVar : public Variable
{
public:
    explicit IntegerVar(int value = {}) : Variable(INTEGER_VAR), value(value) {}
    IntegerVar(const IntegerVar &other) : Variable(other), value(other.value) {}
    using Variable::operator=;
    IntegerVar &operator=(const IntegerVar &other)
    {
        value = other.value;
        return *this;
    }

    int getValue() const { return value; }
    void setValue(int newValue) { value = newValue; }

    Variable *clone() const override { return new IntegerVar(*this); }
    // Values outside the int range are clamped to its nearest limit.
    bool assign(const Variable &src) override;
    bool isEqual(const Variable &other) const override;
    CharString formatValue() const override;

private:
    int value;
};
