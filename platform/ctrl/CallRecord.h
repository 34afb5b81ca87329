#pragma once
// What the platform hands to an extension for one call of one of its functions.
#include "CharString.h"

class CtrlThread;
class ExprList;
class ExternData;

struct CallRecord {
    CharString funcName;
    unsigned int funcNum = 0; // index of the function in the extension's table
    ExprList *args = nullptr; // may be null when the call has no argument
    CtrlThread *thread = nullptr;
    ExternData *clientData = nullptr;
};
