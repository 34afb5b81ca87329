#pragma once
// Base of every CTRL extension object. The platform creates one per loaded
// library through the library's newExternHdl, chains them through `next`,
// and hands every call of a table function to execute().
#include "CallRecord.h"
#include "CharString.h"
#include "FunctionListRec.h"
#include "SelExpr.h"
#include "ZoltCtrlPlatformExport.h"

class CtrlThread;
class ExprList;
class ExternData;
class Variable;

class ZOLTCTRLPLATFORM_EXPORT BaseExternHdl
{
public:
    // funcList: static table of funcCount entries, not owned.
    BaseExternHdl(BaseExternHdl *next, unsigned int funcCount, const FunctionListRec *funcList);
    BaseExternHdl(const BaseExternHdl &) = delete;
    BaseExternHdl &operator=(const BaseExternHdl &) = delete;

    // Member-call syntax; not offered by the stand-in (returns null).
    virtual const Variable *execute(SelExpr *expr, CtrlThread *thread);
    // Builds the call record and calls execute(CallRecord&).
    virtual const Variable *execute(const CharString &funcName, unsigned int funcNum, ExprList *args,
                                    ExternData *clientData, CtrlThread *thread);
    // The extension's dispatcher. The returned variable belongs to the extension.
    virtual const Variable *execute(CallRecord &call) = 0;
    virtual ~BaseExternHdl();
    // Index of the function in the table, -1 when absent.
    virtual int getFuncNum(const CharString &name) const;
    virtual unsigned int getFunctionCount() const { return funcCount; }
    virtual const Variable *evaluate(SelExpr *expr, CtrlThread *thread);
    virtual int assign(SelExpr *expr, CtrlThread *thread, const Variable *value);
    virtual int checkIntegrity(const SelExpr *expr, const CharString &name, CtrlThread *thread);
    virtual void clearResources();

    // Table entry of a function number, null beyond the table.
    const FunctionListRec *getFunction(unsigned int funcNum) const;
    BaseExternHdl *getNext() const { return next; }

private:
    BaseExternHdl *next;
    unsigned int funcCount;
    const FunctionListRec *funcList;
};
