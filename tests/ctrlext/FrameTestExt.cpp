// A tiny CTRL extension built only for the tests: each function exposes one
// part of the frame so the tests can drive it through the host.
#include "ZoltExternHdl.h"

#include <AnyTypeVar.h>
#include <DynVar.h>
#include <IntegerVar.h>
#include <TextVar.h>

#ifndef FRAME_TEST_VERSION
// The guard lets a build supply another version string. The host's loading tests expect 316000 and
// refuse a library that reports 315000.
#define FRAME_TEST_VERSION "316000"
#endif

namespace
{
// A row's position is its function number: execute switches on it, so FrameAppend, the seventh
// row, is case 6. Insert or reorder rows here and the case labels must move with them. In the
// descriptions, '&' marks an argument the host passes by reference.
const FunctionListRec functions[] = {
    {INTEGER_VAR, "FrameArgs", "(string text, int number, dyn_int &inOut, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "FrameBadDescr", "()", false},
    {INTEGER_VAR, "FrameExceptions", "(dyn_string messages, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "FrameAnyToVariant", "(anytype value, string &typeName, string &text)", false},
    {INTEGER_VAR, "FrameRoundTrip", "(anytype value, anytype &back)", false},
    {INTEGER_VAR, "FrameVariantToAny", "(string kind, anytype &result)", false},
    {INTEGER_VAR, "FrameAppend",
     "(dyn_anytype &anys, dyn_string &strings, dyn_int &ints, dyn_float &floats, dyn_bool &bools)", false},
};

// Results go back as an integer: -1 means the arguments were refused, and the other values are
// chosen by the helper that ran.
class FrameTestExt : public ZoltExternHdl
{
public:
    // The row count comes from the table itself, 7 at present, so a new row needs no second edit
    // here.
    explicit FrameTestExt(BaseExternHdl *next)
        : ZoltExternHdl(next, sizeof(functions) / sizeof(functions[0]), functions)
    {
    }

    const Variable *execute(CallRecord &call) override
    {
        // beginCall hands out a reference, so the address returned at the end is not that of a
        // local variable.
        IntegerVar &result = beginCall(call);
        // A funcNum without a case leaves this value, which the script sees as the same -1 that
        // refused arguments give.
        int rc = -1;
        switch (call.funcNum) {
        case 0:
            rc = args(call);
            break;
        case 1:
            rc = badDescr(call);
            break;
        case 2:
            rc = exceptions(call);
            break;
        case 3:
            rc = anyToVariantCall(call);
            break;
        case 4:
            rc = roundTrip(call);
            break;
        case 5:
            rc = variantToAnyCall(call);
            break;
        case 6:
            rc = append(call);
            break;
        default:
            break;
        }
        result.setValue(rc);
        return &result;
    }

private:
    // Tells input from output on one argument. For a caller's dyn of 2 items the return value is
    // 2, counted on the local copy, while the caller's variable ends with 3.
    int args(CallRecord &call)
    {
        TextVar text;
        IntegerVar number;
        DynVar inOut(DYNINTEGER_VAR);
        Variable *inOutTarget = nullptr;
        Variable *exceptionInfo = nullptr;
        // A row holds the argument's name, its expected type, a local that receives the value and
        // a pointer that receives the caller's variable. A null in the third place makes the
        // argument output only, a null in the fourth input only; inOut uses both.
        ArgDescr descr[] = {{"text", TEXT_VAR, &text, nullptr},
                            {"number", INTEGER_VAR, &number, nullptr},
                            {"inOut", DYNINTEGER_VAR, &inOut, &inOutTarget},
                            {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
        // The count passed must equal the number of rows. After a failure the target pointers may
        // still be null, so the return has to come before they are dereferenced.
        if (!getArgs(call, descr, 4))
            return -1;
        // The input copy shows what arrived; the caller's variable receives the number.
        static_cast<DynVar *>(inOutTarget)->append(number);
        // The script's text is read as Latin-1 and becomes the message of the exception.
        addException(call, *static_cast<DynVar *>(exceptionInfo),
                     QString::fromLatin1(text.getValue().c_str()));
        return static_cast<int>(inOut.getNumberOfItems());
    }

    // The single row offers neither a local nor a target pointer. The result shows how getArgs
    // judged such a row: 0 when it accepted it, -1 when it refused. The script itself passes no
    // arguments.
    int badDescr(CallRecord &call)
    {
        ArgDescr descr[] = {{"broken", INTEGER_VAR, nullptr, nullptr}};
        return getArgs(call, descr, 1) ? 0 : -1;
    }

    // Same idea as the single exception in args, but with a whole list in one addExceptions call.
    // Returns the number of messages, so an empty dyn gives 0.
    int exceptions(CallRecord &call)
    {
        DynVar messages(DYNTEXT_VAR);
        Variable *exceptionInfo = nullptr;
        ArgDescr descr[] = {{"messages", DYNTEXT_VAR, &messages, nullptr},
                            {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
        if (!getArgs(call, descr, 2))
            return -1;
        QStringList list;
        // Dyn items count from 1, hence the start at 1 and the inclusive end. The cast to TextVar
        // holds because messages was created as DYNTEXT_VAR.
        for (unsigned int i = 1; i <= messages.getNumberOfItems(); ++i)
            list.append(QString::fromLatin1(static_cast<TextVar *>(messages.getAt(i))->getValue().c_str()));
        addExceptions(call, *static_cast<DynVar *>(exceptionInfo), list);
        return list.size();
    }

    // Returns 1 after a conversion and 0 when anyToVariant declines; in the latter case typeName
    // and text are not written here, so the caller's old values remain.
    int anyToVariantCall(CallRecord &call)
    {
        AnyTypeVar value;
        Variable *typeName = nullptr;
        Variable *text = nullptr;
        ArgDescr descr[] = {{"value", ANYTYPE_VAR, &value, nullptr},
                            {"typeName", TEXT_VAR, nullptr, &typeName},
                            {"text", TEXT_VAR, nullptr, &text}};
        if (!getArgs(call, descr, 3))
            return -1;
        // A marker value: if anyToVariant reported success without setting the variant, the script
        // would read "untouched" instead of a plausible empty result.
        QVariant variant(QStringLiteral("untouched"));
        if (!anyToVariant(call, value, variant))
            return 0;
        static_cast<TextVar *>(typeName)->setValue(variant.typeName());
        // The temporary byte array lives until the end of this statement, long enough for setValue
        // to read from constData.
        static_cast<TextVar *>(text)->setValue(variant.toString().toLatin1().constData());
        return 1;
    }

    // Sends a value through both conversions in turn, so a test can compare what it put in with
    // what came back. When the first conversion declines, the result is 0 and back is not
    // assigned.
    int roundTrip(CallRecord &call)
    {
        AnyTypeVar value;
        Variable *back = nullptr;
        ArgDescr descr[] = {{"value", ANYTYPE_VAR, &value, nullptr}, {"back", ANYTYPE_VAR, nullptr, &back}};
        if (!getArgs(call, descr, 2))
            return -1;
        QVariant variant;
        if (!anyToVariant(call, value, variant))
            return 0;
        variantToAny(call, variant, *static_cast<AnyTypeVar *>(back));
        return 1;
    }

    // Builds a variant of the named C++ type, since a script cannot hand over a QVariant itself.
    // The return value is 0 whatever variantToAny does; tests have to look at result.
    int variantToAnyCall(CallRecord &call)
    {
        TextVar kind;
        Variable *result = nullptr;
        ArgDescr descr[] = {{"kind", TEXT_VAR, &kind, nullptr}, {"result", ANYTYPE_VAR, nullptr, &result}};
        if (!getArgs(call, descr, 2))
            return -1;
        const QString k = QString::fromLatin1(kind.getValue().c_str());
        // A kind that matches no branch leaves this variant invalid, and it is still passed on,
        // which gives tests a way to try that case.
        QVariant variant;
        // The values bring out the type: 4000000000 exceeds the signed 32-bit maximum of
        // 2147483647, 0.1f is stored as a float and not a double, and the qlonglong 5 would fit an
        // int, so its type alone sets it apart.
        if (k == "bool")
            variant = QVariant(true);
        else if (k == "int")
            variant = QVariant(-7);
        else if (k == "uint")
            variant = QVariant(4000000000u);
        else if (k == "double")
            variant = QVariant(2.25);
        else if (k == "float")
            variant = QVariant::fromValue(0.1f);
        else if (k == "string")
            variant = QVariant(QStringLiteral("text"));
        else if (k == "longlong")
            variant = QVariant(qlonglong(5));
        variantToAny(call, variant, *static_cast<AnyTypeVar *>(result));
        return 0;
    }

    // Runs a fixed script of appends on the caller's own dyns, so items already present there take
    // part in the outcome.
    int append(CallRecord &call)
    {
        Variable *anys = nullptr, *strings = nullptr, *ints = nullptr, *floats = nullptr, *bools = nullptr;
        ArgDescr descr[] = {{"anys", DYNANYTYPE_VAR, nullptr, &anys},
                            {"strings", DYNTEXT_VAR, nullptr, &strings},
                            {"ints", DYNINTEGER_VAR, nullptr, &ints},
                            {"floats", DYNFLOAT_VAR, nullptr, &floats},
                            {"bools", DYNBIT_VAR, nullptr, &bools}};
        if (!getArgs(call, descr, 5))
            return -1;
        DynVar &a = *static_cast<DynVar *>(anys);
        appendAnyInt(a, 7);
        // A float, not a double: widened, 0.1f is about 0.100000001, which shows whether the
        // helper tidies the digits.
        appendAnyFloat(a, 0.1f);
        // Covers a null C string, next to an ordinary one.
        appendAnyText(a, nullptr);
        appendAnyText(a, "x");
        appendAnyBool(a, true);
        DynVar &s = *static_cast<DynVar *>(strings);
        // The same value goes in twice with true and once with false, so the items left in the dyn
        // show what the last argument does. The order matters: the false call must find the value
        // already there.
        appendString(s, "a", true);
        appendString(s, "a", true);
        appendString(s, "a", false);
        appendText(s, nullptr, false);
        appendText(s, "a", true);
        // Hex escapes make the text independent of the source file's encoding; fromUtf8 joins a
        // byte pair into one non-ASCII character.
        appendString(s, QString::fromUtf8("\xc3\xa9"), false);
        appendString(s, QString::fromUtf8("\xce\xa9"), false);
        DynVar &i = *static_cast<DynVar *>(ints);
        appendInt(i, 1, true);
        appendInt(i, 1, true);
        appendInt(i, 1, false);
        DynVar &f = *static_cast<DynVar *>(floats);
        appendFloat(f, 2.5, true);
        appendFloat(f, 2.5, true);
        DynVar &b = *static_cast<DynVar *>(bools);
        appendBool(b, true, true);
        appendBool(b, true, true);
        // A different value with the same flag, to set against the repeated true above.
        appendBool(b, false, true);
        return 0;
    }
};
} // namespace

// Entry point the host looks up by name before it accepts the library. The literal has static
// storage, so the pointer stays valid while the library is loaded.
ZOLT_CTRL_ENTRY const char *getVersionString()
{
    return FRAME_TEST_VERSION;
}

// The handler is created with new and handed straight to the caller; no pointer to it is kept
// here. next links it to the handlers that came before.
ZOLT_CTRL_ENTRY BaseExternHdl *newExternHdl(BaseExternHdl *next)
{
    return new FrameTestExt(next);
}
