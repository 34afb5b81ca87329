#pragma once
// Frame of the CTRL extensions of this system: fetches the arguments of a
// call, reports argument and conversion errors to the platform, appends
// error triples to exceptionInfo, appends to dyn variables, and converts
// between CTRL and Qt values. CTRL strings are Latin-1 both ways.
#include "ArgDescr.h"

#include <BaseExternHdl.h>
#include <CallRecord.h>

#include <QString>
#include <QStringList>
#include <QVariant>

class AnyTypeVar;
class CtrlExpr;
class DynVar;
class IntegerVar;

// Entry points of an extension library, exported by their plain names.
#if defined(_WIN32)
#define ZOLT_CTRL_ENTRY extern "C" __declspec(dllexport)
#elif defined(__GNUC__)
#define ZOLT_CTRL_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define ZOLT_CTRL_ENTRY extern "C"
#endif

class ZoltExternHdl : public BaseExternHdl
{
public:
    ZoltExternHdl(BaseExternHdl *next, unsigned int funcCount, const FunctionListRec *funcList);
    ~ZoltExternHdl() override;

    // Each extension's dispatcher.
    const Variable *execute(CallRecord &call) override = 0;
    using BaseExternHdl::execute;

    // Fetches count arguments in order as descr says; true when all were fetched.
    // Arguments fetched before a failure stay assigned.
    bool getArgs(CallRecord &call, ArgDescr *descr, int count);
    // The next argument (the first one with first true), or null after
    // reporting "<name> argument missing".
    CtrlExpr *nextArg(CallRecord &call, const char *name, bool first);
    // The next argument, which must reference a variable of exactly type.
    bool getRefArg(CallRecord &call, const char *name, VariableType type, bool first, CtrlExpr *&expr,
                   Variable *&var);
    Variable *getOutVar(CallRecord &call, const char *name, VariableType type, bool first);

    // To the platform's error handler and the calling thread's last-error list.
    void reportError(CallRecord &call, int code, const QString &message);
    // Appends "ERROR", "<function>(): <message>", "" to exceptionInfo.
    void addException(CallRecord &call, DynVar &exceptionInfo, const QString &message);
    // One triple per message, in order.
    void addExceptions(CallRecord &call, DynVar &exceptionInfo, const QStringList &messages);

    // Anytype elements holding a new variable of the value.
    static void appendAnyInt(DynVar &dyn, int value);
    static void appendAnyFloat(DynVar &dyn, float value);
    static void appendAnyText(DynVar &dyn, const char *text); // null gives ""
    static void appendAnyBool(DynVar &dyn, bool value);
    // Elements of the value; with unique true nothing is appended when an
    // equal element is present (a linear search: callers appending many
    // values keep their own index).
    static void appendBool(DynVar &dyn, bool value, bool unique);
    static void appendFloat(DynVar &dyn, double value, bool unique);
    static void appendInt(DynVar &dyn, int value, bool unique);
    static void appendString(DynVar &dyn, const QString &text, bool unique); // Latin-1
    static void appendText(DynVar &dyn, const char *text, bool unique);      // null gives ""

    // The value an anytype holds as a Qt variant; false (reported, code 51)
    // when it holds nothing or a type without conversion.
    bool anyToVariant(CallRecord &call, const AnyTypeVar &any, QVariant &variant);
    // A new CTRL variable from a bool, int, uint, double or float variant,
    // handed to any; other types are reported (code 51) and any is left as it was.
    void variantToAny(CallRecord &call, const QVariant &variant, AnyTypeVar &any);

protected:
    // The first steps of every call: the library's result variable (created
    // once), set to 0, and the calling thread's last error cleared.
    IntegerVar &beginCall(CallRecord &call);
};
