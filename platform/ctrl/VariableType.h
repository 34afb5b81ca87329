#pragma once
// Type codes of CTRL variables (Variable::isA). The dyn codes are their
// element's code plus DYN_OFFSET; dyn_dyn_anytype has its own code.
enum VariableType {
    NO_VAR = 0,
    TIME_VAR = 0x30000,
    BIT_VAR = 0x40000,
    INTEGER_VAR = 0x50000,
    UINTEGER_VAR = 0x60000,
    FLOAT_VAR = 0x70000,
    TEXT_VAR = 0x80000,
    ANYTYPE_VAR = 0x190000,
    DYNTIME_VAR = 0xd0000,
    DYNBIT_VAR = 0xe0000,
    DYNINTEGER_VAR = 0xf0000,
    DYNUINTEGER_VAR = 0x100000,
    DYNFLOAT_VAR = 0x110000,
    DYNTEXT_VAR = 0x120000,
    DYNANYTYPE_VAR = 0x230000,
    DYNDYNANYTYPE_VAR = 0x240000
};

constexpr int DYN_OFFSET = 0xa0000;
