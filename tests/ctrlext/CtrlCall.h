#pragma once
// Builds one CTRL call the way a script passes its arguments (constants or
// references to its variables) and runs it through the host.
#include <CtrlExpr.h>
#include <CtrlHost.h>
#include <CtrlThread.h>
#include <ErrHdl.h>
#include <ExprList.h>
#include <IntegerVar.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class CtrlCall
{
public:
    // A constant argument; the call owns value.
    CtrlCall &val(Variable *value, const char *text = "constant")
    {
        args->append(CtrlExpr::constant(value, text));
        return *this;
    }
    // A reference to a variable of the test, named text in messages.
    CtrlCall &ref(Variable &var, const char *text)
    {
        args->append(CtrlExpr::reference(&var, text));
        return *this;
    }
    // The int result; fails the test when the function is unknown.
    int run(const CtrlHost &host, const char *name)
    {
        bool found = false;
        thread.setLocation("test.ctl:1");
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

// Directory list in which tests look for extension libraries.
inline std::vector<std::string> testLibDirs()
{
    return {ZOLT_LIB_DIR};
}

// Loads an extension library of the build through the host; fails the test on error.
inline BaseExternHdl *loadTestLibrary(CtrlHost &host, const char *name)
{
    std::string error;
    std::string path = CtrlHost::findLibrary(name, testLibDirs());
    EXPECT_FALSE(path.empty()) << name << " not found in " << ZOLT_LIB_DIR;
    BaseExternHdl *handler = host.loadLibrary(path, error);
    EXPECT_TRUE(handler) << error;
    return handler;
}
