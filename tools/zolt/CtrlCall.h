#pragma once
// One call of a CTRL extension function by name, built the way a script
// passes its arguments: constants, which the call owns, and references to the
// caller's variables, which must outlive the call. Beside it the conversions
// every caller of the functions needs: CTRL strings are Latin-1 both ways,
// exceptionInfo holds triples ("ERROR", "FUNCTION(): message", ""), and lists
// become dyn values and back. The tool, the fuzz targets and the tests of the
// extensions all call through this one helper.
#include <CharString.h>
#include <CtrlThread.h>
#include <ExprList.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <climits>

class CtrlHost;
class DynVar;
class Variable;

class CtrlCall
{
public:
    // What run gives when the call gave no int: no loaded extension has the
    // function, or it returned something else.
    static constexpr int noResult = INT_MIN;

    CtrlCall() = default;
    CtrlCall(const CtrlCall &) = delete;
    CtrlCall &operator=(const CtrlCall &) = delete;

    // A constant argument; the call owns value. text is the argument's source
    // text, which the frame shows when the argument does not fit.
    CtrlCall &val(Variable *value, const CharString &text = "constant");
    CtrlCall &val(int value);
    CtrlCall &val(bool value);
    // A string, carried as Latin-1 (a literal is read as UTF-8, like a QString).
    CtrlCall &val(const QString &text);
    CtrlCall &val(const char *text) { return val(QString::fromUtf8(text)); }
    // A dyn_string of the texts, carried as Latin-1.
    CtrlCall &val(const QStringList &texts);
    // A reference to a variable of the caller, named text in the frame's messages.
    CtrlCall &ref(Variable &variable, const CharString &text = "variable");

    // Calls the function as the platform does, on thread (the call's own
    // thread when null). The result belongs to the extension and lives until
    // its next call; null (and found false) when no loaded extension has it.
    const Variable *call(const CtrlHost &host, const char *name, CtrlThread *thread = nullptr,
                         bool *found = nullptr);
    // As call, for the int every function of the extensions returns; noResult when there is none.
    int run(const CtrlHost &host, const char *name, CtrlThread *thread = nullptr);

    ExprList *list() { return &args; }

    // The thread of a call made without one: its last-error list holds the
    // errors of that call.
    CtrlThread thread;

    // Latin-1 both ways. A character beyond Latin-1 becomes '?' on the way to
    // CTRL: callers that must not lose one refuse it first (beyondLatin1).
    static CharString latin1(const QString &text);
    static QString fromLatin1(const CharString &text);
    // The first character of text that Latin-1 lacks (a surrogate pair whole),
    // empty when there is none.
    static QString beyondLatin1(const QString &text);

    // The elements of a dyn as CTRL prints them (an anytype element as what it
    // holds), read as Latin-1.
    static QStringList stringsOf(const DynVar &dyn);
    // The elements of a dyn as ints (0 for one that does not convert).
    static QList<int> intsOf(const DynVar &dyn);
    static DynVar dynString(const QStringList &texts);
    static DynVar dynInt(const QList<int> &values);

    // The messages of the exceptionInfo triples, without the "FUNCTION(): " prefix.
    static QStringList messagesOf(const DynVar &exceptionInfo);
    // The variable an anytype holds (null when empty); any other variable itself.
    static const Variable *held(const Variable *value);

private:
    ExprList args;
};
