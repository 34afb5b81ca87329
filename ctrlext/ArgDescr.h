#pragma once
// What a function handler expects of one argument, in argument order.
// value set, target null: input, converted into value.
// value null, target set: output, must reference a variable of exactly `type`.
// both set: input and output. Both null is a programming error.
#include <VariableType.h>

class Variable;

struct ArgDescr {
    const char *name; // for messages only
    VariableType type;
    Variable *value;
    Variable **target;
};
