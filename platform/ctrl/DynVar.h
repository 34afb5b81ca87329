#pragma once
// CTRL dyn_* variables: an owning list of elements of one type. Element
// indexes are 1-based, as in CTRL.
#include "Variable.h"

#include <memory>
#include <vector>

class ZOLTCTRLPLATFORM_EXPORT DynVar : public Variable
{
public:
    // dynType is the dyn's own code (DYNTEXT_VAR, ...); an unknown code gives dyn_anytype.
    explicit DynVar(VariableType dynType = DYNANYTYPE_VAR);
    DynVar(const DynVar &other);
    ~DynVar() override;
    using Variable::operator=;
    DynVar &operator=(const DynVar &other)
    {
        assign(other);
        return *this;
    }

    static bool isDynType(VariableType type);
    // Element type of a dyn code (TEXT_VAR for DYNTEXT_VAR, DYNANYTYPE_VAR for dyn_dyn_anytype).
    static VariableType elementTypeOf(VariableType dynType);
    VariableType getElementType() const { return elementType; }

    unsigned int getNumberOfItems() const { return static_cast<unsigned int>(items.size()); }
    // Element at a 1-based index; null outside 1..getNumberOfItems().
    Variable *getAt(unsigned int index) const;
    // Cursor walk over the elements; null at the end.
    Variable *getFirstVar() const;
    Variable *getNextVar() const;

    // Appends a copy of v converted to the element type; false when it does not convert.
    bool append(const Variable &v);
    // Appends v itself, taking ownership; v must be of the element type
    // (otherwise it is converted and deleted). Returns false and deletes v on failure.
    bool append(Variable *v);
    // Whether an element equals v once v is converted to the element type.
    bool isIn(const Variable &v) const;
    void clear();

    Variable *clone() const override { return new DynVar(*this); }
    // From a dyn: element by element; from a scalar: one element.
    bool assign(const Variable &src) override;
    bool isEqual(const Variable &other) const override;
    CharString formatValue() const override;

private:
    VariableType elementType;
    std::vector<std::unique_ptr<Variable>> items;
    mutable std::size_t cursor = 0;
};
