#pragma once
// One argument expression of a CTRL call: either a constant (which it owns)
// or a reference to a variable of the calling script (which it does not own).
// It carries the argument's source text, which is what the platform shows
// when the argument does not fit.
#include "CharString.h"
#include "ZoltCtrlPlatformExport.h"

class CtrlThread;
class Variable;

class ZOLTCTRLPLATFORM_EXPORT CtrlExpr
{
public:
    // value: owned by the expression; text: the argument's source text.
    static CtrlExpr *constant(Variable *value, const CharString &text);
    // var: a variable of the caller, which must outlive the expression.
    static CtrlExpr *reference(Variable *var, const CharString &text);
    ~CtrlExpr();
    CtrlExpr(const CtrlExpr &) = delete;
    CtrlExpr &operator=(const CtrlExpr &) = delete;

    // The argument's value, valid as long as the expression (or the referenced variable) lives.
    const Variable *evaluate(CtrlThread *thread) const;
    // The variable the argument refers to; null for a constant.
    Variable *getTarget(CtrlThread *thread) const;
    const CharString &getText() const { return text; }
    bool isConstant() const { return owned; }

    // Next expression of the argument list, null after the last.
    CtrlExpr *getNext() const { return next; }
    void setNext(CtrlExpr *expr) { next = expr; }

private:
    CtrlExpr(Variable *var, bool owned, const CharString &text);

    Variable *var;
    bool owned;
    CharString text;
    CtrlExpr *next = nullptr;
};
