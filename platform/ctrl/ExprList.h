#pragma once
// The argument list of one CTRL call: owns its expressions, linked in order,
// with a cursor that the callee moves while it fetches arguments.
#include "ZoltCtrlPlatformExport.h"

class CtrlExpr;

class ZOLTCTRLPLATFORM_EXPORT ExprList
{
public:
    ExprList() = default;
    ~ExprList();
    ExprList(const ExprList &) = delete;
    ExprList &operator=(const ExprList &) = delete;

    // Takes ownership of expr and links it after the last one.
    void append(CtrlExpr *expr);
    CtrlExpr *getFirst() const { return first; }
    CtrlExpr *getCurrent() const { return current; }
    void setCurrent(CtrlExpr *expr) { current = expr; }
    unsigned int getNumberOfItems() const { return count; }

private:
    CtrlExpr *first = nullptr;
    CtrlExpr *last = nullptr;
    CtrlExpr *current = nullptr;
    unsigned int count = 0;
};
