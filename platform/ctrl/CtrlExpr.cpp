/*
 * Wraps one call argument, with the owned flag deciding its behaviour: constants delete their
 * variable and offer no target, while references leave it to the script and expose it for writing.
 */
#include "CtrlExpr.h"

#include "Variable.h"

CtrlExpr::CtrlExpr(Variable *var, bool owned, const CharString &text) : var(var), owned(owned), text(text) {}

CtrlExpr *CtrlExpr::constant(Variable *value, const CharString &text)
{
    return new CtrlExpr(value, true, text);
}

CtrlExpr *CtrlExpr::reference(Variable *var, const CharString &text)
{
    return new CtrlExpr(var, false, text);
}

CtrlExpr::~CtrlExpr()
{
    if (owned)
        delete var;
}

const Variable *CtrlExpr::evaluate(CtrlThread *) const
{
    return var;
}

Variable *CtrlExpr::getTarget(CtrlThread *) const
{
    return owned ? nullptr : var;
}
