/*
 * Collects the arguments of one function call in an ExprList and passes that list to a CtrlHost.
 * The typed val overloads wrap their value in a new variable and end in the first overload, while
 * ref stores only a pointer, so the order of the chained calls is the order of the parameters. The
 * static helpers convert strings and lists between Qt and CTRL types.
 */
#include "CtrlCall.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <CtrlExpr.h>
#include <CtrlHost.h>
#include <DynVar.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <QRegularExpression>

CtrlCall &CtrlCall::val(Variable *value, const CharString &text)
{
    args.append(CtrlExpr::constant(value, text));
    return *this;
}

CtrlCall &CtrlCall::val(int value)
{
    return val(new IntegerVar(value));
}

CtrlCall &CtrlCall::val(bool value)
{
    return val(new BitVar(value));
}

CtrlCall &CtrlCall::val(const QString &text)
{
    return val(new TextVar(latin1(text)));
}

CtrlCall &CtrlCall::val(const QStringList &texts)
{
    return val(new DynVar(dynString(texts)));
}

CtrlCall &CtrlCall::ref(Variable &variable, const CharString &text)
{
    args.append(CtrlExpr::reference(&variable, text));
    return *this;
}

const Variable *CtrlCall::call(const CtrlHost &host, const char *name, CtrlThread *on, bool *found)
{
    return host.call(name, &args, on ? *on : thread, found);
}

int CtrlCall::run(const CtrlHost &host, const char *name, CtrlThread *on)
{
    const Variable *result = call(host, name, on);
    // The type is tested before the cast, so a null or non-int result gives noResult. A function
    // that really returns INT_MIN can't be told apart from that.
    if (!result || result->isA() != INTEGER_VAR)
        return noResult;
    return static_cast<const IntegerVar *>(result)->getValue();
}

CharString CtrlCall::latin1(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return CharString(bytes.constData(), std::size_t(bytes.size()));
}

QString CtrlCall::fromLatin1(const CharString &text)
{
    return QString::fromLatin1(text.c_str(), int(text.len()));
}

QString CtrlCall::beyondLatin1(const QString &text)
{
    // For "a€b" the loop stops at the second character, 0x20ac, and gives "€".
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() > 0xff)
            return text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
    }
    return QString();
}

QStringList CtrlCall::stringsOf(const DynVar &dyn)
{
    QStringList texts;
    for (unsigned int i = 1; i <= dyn.getNumberOfItems(); ++i)
        texts.append(fromLatin1(dyn.getAt(i)->formatValue()));
    return texts;
}

QList<int> CtrlCall::intsOf(const DynVar &dyn)
{
    QList<int> values;
    for (unsigned int i = 1; i <= dyn.getNumberOfItems(); ++i) {
        // A fresh variable for each element keeps a failed conversion from repeating the value
        // before it.
        IntegerVar value;
        value.assign(*dyn.getAt(i));
        values.append(value.getValue());
    }
    return values;
}

DynVar CtrlCall::dynString(const QStringList &texts)
{
    DynVar dyn(DYNTEXT_VAR);
    for (const QString &text : texts)
        dyn.append(TextVar(latin1(text)));
    return dyn;
}

DynVar CtrlCall::dynInt(const QList<int> &values)
{
    DynVar dyn(DYNINTEGER_VAR);
    for (int value : values)
        dyn.append(IntegerVar(value));
    return dyn;
}

QStringList CtrlCall::messagesOf(const DynVar &exceptionInfo)
{
    static const QRegularExpression prefix(QStringLiteral("^\\w+\\(\\): "));
    QStringList messages;
    // Items count from 1 and the message is second in its triple, so six items give messages 2 and
    // 5.
    for (unsigned int i = 2; i <= exceptionInfo.getNumberOfItems(); i += 3)
        messages.append(fromLatin1(exceptionInfo.getAt(i)->formatValue()).remove(prefix));
    return messages;
}

const Variable *CtrlCall::held(const Variable *value)
{
    // Only one level is unwrapped.
    return value && value->isA() == ANYTYPE_VAR ? static_cast<const AnyTypeVar *>(value)->getVar() : value;
}
