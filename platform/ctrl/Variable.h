#pragma once
// Base of the CTRL variables. A variable knows its type code; assigning one
// variable to another converts as the target's class defines. Variables are
// copied only through clone() or assignment.
#include "CharString.h"
#include "VariableType.h"
#include "ZoltCtrlPlatformExport.h"

class ZOLTCTRLPLATFORM_EXPORT Variable
{
public:
    virtual ~Variable();

    VariableType isA() const { return type; }

    // A new variable of the same class and value; the caller owns it.
    virtual Variable *clone() const = 0;
    // Converts src into this variable. False (and this unchanged) when the
    // value cannot be converted, e.g. a dyn into a scalar or an empty anytype.
    virtual bool assign(const Variable &src) = 0;
    Variable &operator=(const Variable &src)
    {
        assign(src);
        return *this;
    }
    // Same type code and same value (a dyn compares element by element).
    virtual bool isEqual(const Variable &other) const = 0;
    // The value as CTRL prints it.
    virtual CharString formatValue() const = 0;

    // A new variable of the given type with its default value; null for NO_VAR
    // or an unknown code. The caller owns it.
    static Variable *create(VariableType type);
    // CTRL type name ("int", "dyn_string", ...); "unknown" for other codes.
    static const char *typeName(VariableType type);

protected:
    explicit Variable(VariableType type) : type(type) {}
    Variable(const Variable &) = default;

    void setType(VariableType newType) { type = newType; }

private:
    VariableType type;
};
