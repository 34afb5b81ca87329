/*
 * Holds one bool by value, so clones and copies are independent of their source.
 */
#pragma once
// CTRL bool.
#include "Variable.h"

class ZOLTCTRLPLATFORM_EXPORT BitVar : public Variable
{
public:
    // Starts as false when no value is given.
    explicit BitVar(bool value = {}) : Variable(BIT_VAR), value(value) {}
    BitVar(const BitVar &other) : Variable(other), value(other.value) {}
    using Variable::operator=;
    // Copies only the value and leaves the base part alone, as both sides already have the type
    // BIT_VAR.
    BitVar &operator=(const BitVar &other)
    {
        value = other.value;
        return *this;
    }

    bool getValue() const { return value; }
    void setValue(bool newValue) { value = newValue; }

    Variable *clone() const override { return new BitVar(*this); }
    bool assign(const Variable &src) override;
    bool isEqual(const Variable &other) const override;
    CharString formatValue() const override;

private:
    bool value;
};
