/*
 * Manages the single variable an anytype owns: copying clones it, and replacing or destroying
 * deletes it. An anytype is never nested by assignment, since assign() unwraps the source first.
 */
#include "AnyTypeVar.h"

AnyTypeVar::AnyTypeVar(const AnyTypeVar &other)
    : Variable(other), var(other.var ? other.var->clone() : nullptr)
{
}

AnyTypeVar::~AnyTypeVar()
{
    delete var;
}

void AnyTypeVar::setVar(Variable *newVar)
{
    // Without this, setting the held variable again would delete it and keep a dangling pointer.
    if (newVar == var)
        return;
    delete var;
    var = newVar;
}

bool AnyTypeVar::assign(const Variable &src)
{
    if (&src == this)
        return true;
    if (src.isA() == ANYTYPE_VAR) {
        const Variable *held = static_cast<const AnyTypeVar &>(src).var;
        setVar(held ? held->clone() : nullptr);
    } else {
        // The clone is made before setVar() deletes the old variable, so src may be the held
        // variable itself.
        setVar(src.clone());
    }
    return true;
}

bool AnyTypeVar::isEqual(const Variable &other) const
{
    if (other.isA() != ANYTYPE_VAR)
        return false;
    const Variable *held = static_cast<const AnyTypeVar &>(other).var;
    if (!var || !held)
        return !var && !held;
    return var->isEqual(*held);
}

CharString AnyTypeVar::formatValue() const
{
    return var ? var->formatValue() : CharString();
}
