/*
 * Wraps a double as a variable tagged FLOAT_VAR. The setter and copy assignment store directly,
 * while assign converts from other types and isEqual accepts only another float.
 */
#pragma once
// CTRL float, a double.
#include "Variable.h"

class ZOLTCTRLPLATFORM_EXPORT FloatVar : public Variable
{
public:
    explicit FloatVar(double value = {}) : Variable(FLOAT_VAR), value(value) {}
    FloatVar(const FloatVar &other) : Variable(other), value(other.value) {}
    using Variable::operator=;
    FloatVar &operator=(const FloatVar &other)
    {
        value = other.value;
        return *this;
    }

    double getValue() const { return value; }
    void setValue(double newValue) { value = newValue; }

    Variable *clone() const override { return new FloatVar(*this); }
    // False leaves the old value in place.
    bool assign(const Variable &src) override;
    bool isEqual(const Variable &other) const override;
    CharString formatValue() const override;

private:
    double value;
};
