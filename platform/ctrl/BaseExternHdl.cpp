/*
 * Supplies the default behaviour of an extension and the lookups in its function table. A name
 * becomes a number through getFuncNum(), and the long execute() packs that number with the
 * arguments into a record for the derived class's dispatcher.
 */
#include "BaseExternHdl.h"

#include "ExternData.h"

#include <cstring>

ExternData::~ExternData() = default;

// A null table forces the count to 0, so the lookups never touch it.
BaseExternHdl::BaseExternHdl(BaseExternHdl *next, unsigned int funcCount, const FunctionListRec *funcList)
    : next(next), funcCount(funcList ? funcCount : 0), funcList(funcList)
{
}

BaseExternHdl::~BaseExternHdl() = default;

const Variable *BaseExternHdl::execute(SelExpr *, CtrlThread *)
{
    return nullptr;
}

const Variable *BaseExternHdl::execute(const CharString &funcName, unsigned int funcNum, ExprList *args,
                                       ExternData *clientData, CtrlThread *thread)
{
    CallRecord call;
    call.funcName = funcName;
    call.funcNum = funcNum;
    call.args = args;
    call.thread = thread;
    call.clientData = clientData;
    return execute(call);
}

int BaseExternHdl::getFuncNum(const CharString &name) const
{
    for (unsigned int i = 0; i < funcCount; ++i) {
        // Entries without a name are skipped, as strcmp() must not get null. Matching is
        // case-sensitive and the first hit wins.
        if (funcList[i].name && std::strcmp(funcList[i].name, name.c_str()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

const Variable *BaseExternHdl::evaluate(SelExpr *, CtrlThread *)
{
    return nullptr;
}

int BaseExternHdl::assign(SelExpr *, CtrlThread *, const Variable *)
{
    return -1;
}

int BaseExternHdl::checkIntegrity(const SelExpr *, const CharString &, CtrlThread *)
{
    return 0;
}

void BaseExternHdl::clearResources() {}

const FunctionListRec *BaseExternHdl::getFunction(unsigned int funcNum) const
{
    // A -1 from getFuncNum() converts to a huge unsigned number and so gives null.
    return funcNum < funcCount ? &funcList[funcNum] : nullptr;
}
