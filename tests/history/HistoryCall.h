#pragma once
// One CTRL call of the state archive extension, built the way a script passes
// its arguments (constants, or references to its variables) and run through
// the host.
#include <CtrlExpr.h>
#include <CtrlHost.h>
#include <CtrlThread.h>
#include <DynVar.h>
#include <ExprList.h>
#include <IntegerVar.h>
#include <TextVar.h>
#include <TimeVar.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class HistoryCall
{
public:
    // A constant argument; the call owns value.
    HistoryCall &val(Variable *value, const char *text = "constant")
    {
        args->append(CtrlExpr::constant(value, text));
        return *this;
    }
    HistoryCall &val(int value) { return val(new IntegerVar(value)); }
    HistoryCall &val(const char *value) { return val(new TextVar(value)); }
    // A reference to a variable of the test.
    HistoryCall &ref(Variable &var, const char *text = "var")
    {
        args->append(CtrlExpr::reference(&var, text));
        return *this;
    }
    // The int result; fails the test when the function is unknown.
    int run(const CtrlHost &host, const char *name)
    {
        bool found = false;
        thread.setLocation("archive.ctl:7");
        const Variable *result = host.call(name, args.get(), thread, &found);
        EXPECT_TRUE(found) << name;
        if (!result || result->isA() != INTEGER_VAR) {
            ADD_FAILURE() << name << " gave no int result";
            return -9999;
        }
        return static_cast<const IntegerVar *>(result)->getValue();
    }

    std::unique_ptr<ExprList> args{new ExprList};
    CtrlThread thread;
};

inline std::vector<std::string> texts(const DynVar &dyn)
{
    std::vector<std::string> out;
    for (unsigned int i = 1; i <= dyn.getNumberOfItems(); ++i)
        out.push_back(dyn.getAt(i)->formatValue().toStdString());
    return out;
}

inline DynVar dynText(std::initializer_list<const char *> items)
{
    DynVar d(DYNTEXT_VAR);
    for (const char *s : items)
        d.append(TextVar(s));
    return d;
}
