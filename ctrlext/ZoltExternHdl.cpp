/*
 * Carries a CTRL call from its argument list to Qt and C++ values and back. beginCall resets the
 * shared result and the thread's last error, so it has to come before anything that may report.
 * getArgs then walks the argument list through nextArg and getRefArg, which rely on the current
 * position stored in call.args, so arguments can only be taken in order. Failed fetches and
 * conversions go to reportError, while addException writes to a list the caller supplies and
 * leaves the thread's error list alone.
 */
#include "ZoltExternHdl.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <CtrlExpr.h>
#include <CtrlThread.h>
#include <DynVar.h>
#include <ErrHdl.h>
#include <ExprList.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <TextVar.h>
#include <UIntegerVar.h>

namespace
{
// A call without a thread yields an empty location, so errors can still be built for it.
CharString location(const CallRecord &call)
{
    return call.thread ? call.thread->getLocation() : CharString();
}

// The error handler is told in every case; the last-error list is filled only when the call has a
// thread.
void raise(const CallRecord &call, const ErrClass &err)
{
    ErrHdl::error(err);
    if (call.thread)
        call.thread->appendLastError(&err);
}

// As QString::toLatin1 ('?' for a character beyond Latin-1), without the
// intermediate byte array: names are appended by the thousand.
CharString latin1(const QString &text)
{
    std::string bytes(static_cast<std::size_t>(text.size()), '\0');
    const QChar *chars = text.constData();
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = chars[i].unicode();
        // One byte per UTF-16 unit: U+00E9 becomes byte 0xE9, U+20AC becomes '?', and a character
        // stored as a surrogate pair becomes two question marks.
        bytes[static_cast<std::size_t>(i)] = c < 0x100 ? static_cast<char>(c) : '?';
    }
    return CharString(bytes);
}

// Takes ownership of value. Without the unique check the new variable itself
// becomes the element: same result as appending a copy, one allocation less.
void appendUnique(DynVar &dyn, Variable *value, bool unique)
{
    // The duplicate is deleted here, so a caller must not touch value after the call, whichever
    // way it went.
    if (unique && dyn.isIn(*value)) {
        delete value;
        return;
    }
    dyn.append(value);
}
} // namespace

ZoltExternHdl::ZoltExternHdl(BaseExternHdl *next, unsigned int funcCount, const FunctionListRec *funcList)
    : BaseExternHdl(next, funcCount, funcList)
{
}

ZoltExternHdl::~ZoltExternHdl() = default;

// The returned reference is to one variable shared by all calls into the library, so a result set
// through it lasts only until the next beginCall.
IntegerVar &ZoltExternHdl::beginCall(CallRecord &call)
{
    // One per library (the frame is compiled into each); lives until unload.
    static IntegerVar result(0);
    result.setValue(0);
    if (call.thread)
        call.thread->clearLastError();
    return result;
}

// Which pointers a descriptor sets selects its kind: value and target for an argument that is read
// and later written, value alone for input, target alone for output. The first failure ends the
// loop, and the failing step has already reported it.
bool ZoltExternHdl::getArgs(CallRecord &call, ArgDescr *descr, int count)
{
    for (int i = 0; i < count; ++i) {
        // Only index 0 restarts the list; later indexes continue from the position the previous
        // fetch left.
        const bool first = i == 0;
        ArgDescr &d = descr[i];
        if (d.value && d.target) {
            CtrlExpr *expr = nullptr;
            Variable *var = nullptr;
            if (!getRefArg(call, d.name, d.type, first, expr, var))
                return false;
            *d.target = var;
            d.value->assign(*expr->evaluate(call.thread));
        } else if (d.value) {
            // An input argument may be any expression, since only its evaluated value is used and
            // no variable is needed behind it.
            CtrlExpr *expr = nextArg(call, d.name, first);
            if (!expr)
                return false;
            const Variable *v = expr->evaluate(call.thread);
            // A null evaluation result is not treated as a failure: the descriptor's value keeps
            // what it held before, and the loop goes on.
            if (v)
                d.value->assign(*v);
        } else if (d.target) {
            *d.target = getOutVar(call, d.name, d.type, first);
            if (!*d.target)
                return false;
        } else {
            // A descriptor with neither pointer is a mistake in the extension and not in the
            // script, hence the severe priority instead of the warning used by reportError.
            raise(call, ErrClass(PRIO_SEVERE, ERR_IMPL, 76, location(call), call.funcName,
                                 "Invalid argument description in DLL implementation"));
            return false;
        }
    }
    return true;
}

CtrlExpr *ZoltExternHdl::nextArg(CallRecord &call, const char *name, bool first)
{
    // With arguments (a, b), a first call gives a, the next gives b, and a third finds nothing
    // after b and reports code 75. A call with no argument list at all ends in the same report.
    if (call.args) {
        CtrlExpr *candidate = nullptr;
        if (first)
            candidate = call.args->getFirst();
        else if (call.args->getCurrent())
            candidate = call.args->getCurrent()->getNext();
        // Stored even when null, so once the end is passed, further calls with first false keep
        // failing until one restarts with first true.
        call.args->setCurrent(candidate);
        if (candidate)
            return candidate;
    }
    reportError(call, 75, QString("%1 argument missing").arg(QString::fromLatin1(name)));
    return nullptr;
}

// Two checks follow the fetch, each with its own code: 78 when the expression has no variable to
// write to, 76 when the variable has another type. The position in the list has moved on in both
// cases.
bool ZoltExternHdl::getRefArg(CallRecord &call, const char *name, VariableType type, bool first,
                              CtrlExpr *&expr, Variable *&var)
{
    CtrlExpr *arg = nextArg(call, name, first);
    if (!arg)
        return false;
    Variable *target = arg->getTarget(call.thread);
    if (!target) {
        reportError(call, 78, QString("Argument %1 is not lvalue").arg(QString::fromLatin1(name)));
        return false;
    }
    // The types are compared for equality and nothing is converted, so an integer variable is
    // refused where a float is asked for.
    if (target->isA() != type) {
        reportError(call, 76, QString::fromLatin1(arg->getText().c_str()));
        return false;
    }
    // Both outputs are set only here, after all checks, so a failed call leaves the caller's
    // pointers as they were.
    expr = arg;
    var = target;
    return true;
}

Variable *ZoltExternHdl::getOutVar(CallRecord &call, const char *name, VariableType type, bool first)
{
    CtrlExpr *expr = nullptr;
    Variable *var = nullptr;
    return getRefArg(call, name, type, first, expr, var) ? var : nullptr;
}

void ZoltExternHdl::reportError(CallRecord &call, int code, const QString &message)
{
    // Script mistakes are raised as warnings, and the message passes through latin1, so characters
    // beyond that range arrive as '?'.
    raise(call, ErrClass(PRIO_WARNING, ERR_CONTROL, code, location(call), call.funcName, latin1(message)));
}

void ZoltExternHdl::addException(CallRecord &call, DynVar &exceptionInfo, const QString &message)
{
    // Three elements are added for each message, even an empty one, so the list keeps its step of
    // three for whoever reads it.
    exceptionInfo.append(TextVar("ERROR"));
    const QString text = QString("%1(): %2").arg(QString::fromLatin1(call.funcName.c_str()), message);
    exceptionInfo.append(TextVar(latin1(text)));
    exceptionInfo.append(TextVar(""));
}

void ZoltExternHdl::addExceptions(CallRecord &call, DynVar &exceptionInfo, const QStringList &messages)
{
    // Messages keep their Latin-1 characters: each goes out exactly as addException sends one.
    for (const QString &message : messages)
        addException(call, exceptionInfo, message);
}

void ZoltExternHdl::appendAnyInt(DynVar &dyn, int value)
{
    dyn.append(new AnyTypeVar(new IntegerVar(value)));
}

void ZoltExternHdl::appendAnyFloat(DynVar &dyn, float value)
{
    // Widening keeps the float's rounding: 0.1f is stored as about 0.100000001, not as 0.1.
    dyn.append(new AnyTypeVar(new FloatVar(static_cast<double>(value))));
}

void ZoltExternHdl::appendAnyText(DynVar &dyn, const char *text)
{
    dyn.append(new AnyTypeVar(new TextVar(CharString(text))));
}

void ZoltExternHdl::appendAnyBool(DynVar &dyn, bool value)
{
    dyn.append(new AnyTypeVar(new BitVar(value)));
}

void ZoltExternHdl::appendBool(DynVar &dyn, bool value, bool unique)
{
    appendUnique(dyn, new BitVar(value), unique);
}

void ZoltExternHdl::appendFloat(DynVar &dyn, double value, bool unique)
{
    appendUnique(dyn, new FloatVar(value), unique);
}

void ZoltExternHdl::appendInt(DynVar &dyn, int value, bool unique)
{
    appendUnique(dyn, new IntegerVar(value), unique);
}

void ZoltExternHdl::appendString(DynVar &dyn, const QString &text, bool unique)
{
    appendUnique(dyn, new TextVar(latin1(text)), unique);
}

void ZoltExternHdl::appendText(DynVar &dyn, const char *text, bool unique)
{
    appendUnique(dyn, new TextVar(CharString(text)), unique);
}

// The variable's own type tag picks the branch, which is what makes each static_cast below valid.
// On failure variant is left untouched.
bool ZoltExternHdl::anyToVariant(CallRecord &call, const AnyTypeVar &any, QVariant &variant)
{
    const Variable *v = any.getVar();
    if (!v) {
        reportError(call, 51, "Empty value");
        return false;
    }
    switch (v->isA()) {
    case BIT_VAR:
        variant = QVariant(static_cast<const BitVar *>(v)->getValue());
        return true;
    case INTEGER_VAR:
        variant = QVariant(static_cast<const IntegerVar *>(v)->getValue());
        return true;
    case UINTEGER_VAR:
        variant = QVariant(static_cast<const UIntegerVar *>(v)->getValue());
        return true;
    case FLOAT_VAR:
        // Narrowed to float on purpose of type as well as value: the variant then holds
        // QMetaType::Float, which variantToAny accepts, but digits beyond float precision are
        // lost.
        variant = QVariant::fromValue(static_cast<float>(static_cast<const FloatVar *>(v)->getValue()));
        return true;
    case TEXT_VAR: {
        const CharString &text = static_cast<const TextVar *>(v)->getValue();
        // Empty text leaves the switch and is reported below as an unsupported type, unlike text
        // that is merely not a number.
        if (text.isEmpty())
            break;
        bool ok = false;
        uint n = QString::fromLatin1(text.c_str()).toUInt(&ok, 10);
        // Text always becomes an unsigned number: "42" gives 42, while "abc" gives 0 and still
        // counts as success.
        variant = QVariant(ok ? n : 0u);
        return true;
    }
    default:
        break;
    }
    reportError(call, 51, QString("Unsupported data type %1").arg(static_cast<int>(v->isA())));
    return false;
}

void ZoltExternHdl::variantToAny(CallRecord &call, const QVariant &variant, AnyTypeVar &any)
{
    switch (variant.userType()) {
    case QMetaType::Bool:
        any.setVar(new BitVar(variant.toBool()));
        break;
    case QMetaType::Int:
        any.setVar(new IntegerVar(variant.toInt()));
        break;
    case QMetaType::UInt:
        any.setVar(new UIntegerVar(variant.toUInt()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Float and double variants both end as a FloatVar, so the difference between them does
        // not survive the conversion.
        any.setVar(new FloatVar(variant.toDouble()));
        break;
    default:
        reportError(call, 51, QString("Unsupported QVariant type %1").arg(variant.userType()));
        break;
    }
}
