#pragma once
// One entry of an extension's static function table. The function number of
// a call is the entry's index in the table.
#include "VariableType.h"

struct FunctionListRec {
    VariableType resultType;
    const char *name;
    // Arguments in CTRL syntax, e.g. "(string eqpName, float &distance)";
    // a '&' (or '*') marks an argument passed by reference.
    const char *argDescription;
    bool flag;
};
