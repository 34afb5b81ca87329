#pragma once
// A small subset of CTRL, enough to call every function of the extensions the
// way a panel script does: #uses, declarations, assignments, calls (a
// variable passed where the function declares a reference goes in as the
// variable itself), literals, a few builtins and DebugN printing JSON.
#include <VariableType.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class CtrlSession;
class QTextStream;
class Variable;

class CtrlScript
{
public:
    // name identifies the script in messages and error records.
    CtrlScript(CtrlSession &session, const QString &name);
    ~CtrlScript();
    CtrlScript(const CtrlScript &) = delete;
    CtrlScript &operator=(const CtrlScript &) = delete;

    // Reads the script (UTF-8, or Latin-1 when it is not valid UTF-8); string
    // literals become Latin-1 CTRL strings, so a character beyond Latin-1 in
    // one is an error. False with getError() "<script>:<line>: <what>" on a
    // syntax error.
    bool parse(const QByteArray &source);
    // Loads the libraries of the #uses lines. False with getError() when one
    // cannot be found or is not an extension.
    bool loadLibraries();
    // Binds every call to a builtin or an extension function. False with
    // getError() naming the line of an unknown function.
    bool resolve();
    // Runs the statements in order; DebugN writes to out, errors go to the
    // platform's error handler.
    void run(QTextStream &out);

    const QString &getError() const { return error; }

    // A CTRL value as DebugN prints it: strings as strings, dyns as arrays,
    // times as local ISO 8601 with milliseconds, anytype as what it holds.
    static QString toJson(const Variable *value);

    struct Expr;
    struct Stmt;

private:
    struct Parser;

    std::unique_ptr<Variable> evaluate(const Expr &expr);
    std::unique_ptr<Variable> callBuiltin(const Expr &expr, std::vector<std::unique_ptr<Variable>> &args);
    std::unique_ptr<Variable> callExtension(const Expr &expr);
    void report(int line, int code, const QString &function, const QString &message);
    QString location(int line) const;

    CtrlSession &session;
    QString name;
    QString error;
    std::vector<std::pair<QString, int>> uses; // library name, line
    std::vector<std::unique_ptr<Stmt>> statements;
    std::map<QString, std::unique_ptr<Variable>> variables;
    QTextStream *out = nullptr;
};
