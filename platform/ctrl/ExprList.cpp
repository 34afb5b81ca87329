/*
 * Links expressions in call order and deletes them with the list, reading each successor before
 * its node is freed.
 */
#include "ExprList.h"

#include "CtrlExpr.h"

ExprList::~ExprList()
{
    CtrlExpr *expr = first;
    while (expr) {
        CtrlExpr *next = expr->getNext();
        delete expr;
        expr = next;
    }
}

void ExprList::append(CtrlExpr *expr)
{
    if (!expr)
        return;
    expr->setNext(nullptr);
    if (last)
        last->setNext(expr);
    else
        first = expr;
    last = expr;
    ++count;
}
