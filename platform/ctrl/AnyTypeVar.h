#pragma once
// CTRL anytype: owns the variable it holds, or holds nothing.
#include "Variable.h"

class ZOLTCTRLPLATFORM_EXPORT AnyTypeVar : public Variable
{
public:
    explicit AnyTypeVar(Variable *owned = nullptr) : Variable(ANYTYPE_VAR), var(owned) {}
    AnyTypeVar(const AnyTypeVar &other);
    ~AnyTypeVar() override;
    using Variable::operator=;
    AnyTypeVar &operator=(const AnyTypeVar &other)
    {
        assign(other);
        return *this;
    }

    // The held variable, null when empty.
    Variable *getVar() const { return var; }
    // Takes ownership of newVar (may be null) and deletes what was held.
    void setVar(Variable *newVar);

    Variable *clone() const override { return new AnyTypeVar(*this); }
    // Holds a copy of src (of what src holds when src is an anytype).
    bool assign(const Variable &src) override;
    bool isEqual(const Variable &other) const override;
    CharString formatValue() const override;

private:
    Variable *var;
};
