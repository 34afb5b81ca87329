#pragma once
// What the tests of the CTRL extensions share beside the tool's CtrlCall,
// through which they call the functions: the extension libraries of the
// build, and the texts of dyn values as their CTRL bytes, to compare with
// byte literals ("caf\xe9").
#include "CtrlCall.h"

#include <CtrlExpr.h>
#include <CtrlHost.h>
#include <CtrlThread.h>
#include <DynVar.h>
#include <ErrHdl.h>
#include <ExprList.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

inline Strings texts(const DynVar &dyn)
{
    Strings out;
    for (const QString &text : CtrlCall::stringsOf(dyn))
        out.push_back(CtrlCall::latin1(text).toStdString());
    return out;
}

// A new dyn_string of texts given as their CTRL bytes.
inline DynVar *dynText(const Strings &items)
{
    QStringList list;
    for (const std::string &item : items)
        list.append(CtrlCall::fromLatin1(item));
    return new DynVar(CtrlCall::dynString(list));
}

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
