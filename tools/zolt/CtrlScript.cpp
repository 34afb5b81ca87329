/*
 * Reads a small script language and runs it statement by statement against the extensions of a
 * session. The calls have a fixed order: parse, loadLibraries, resolve, run. Parser turns the text
 * into tokens and then into Stmt and Expr trees that point into one table of variables. resolve
 * ties each call to a builtin or an extension function, so an unknown name stops the script before
 * anything runs. evaluate then gives a new value owned by its caller, or null when the statement
 * has to be given up. Failures before run end up in error, while those in run go through report
 * and the script continues.
 */
#include "CtrlScript.h"

#include "CtrlCall.h"
#include "CtrlSession.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <DynVar.h>
#include <ErrHdl.h>
#include <FloatVar.h>
#include <FunctionListRec.h>
#include <IntegerVar.h>
#include <TextVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>

#include <QDateTime>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#else
#include <QStringDecoder>
#endif
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

// Nesting allowed in an expression and in a value built at run time: parsing,
// copying, destroying and printing values all recurse, so one bound keeps a
// hostile script from exhausting the stack.
constexpr int maxNesting = 100;

// resolve stores one of these in each call it recognises, and NoBuiltin sends the call to
// callExtension. The makeDyn ids share the code after the switch in callBuiltin, so a builtin of
// another kind needs its own case there.
enum Builtin {
    NoBuiltin = -1,
    DebugN,
    MakeDynString,
    MakeDynInt,
    MakeDynUInt,
    MakeDynFloat,
    MakeDynBool,
    MakeDynTime,
    MakeDynAnytype,
    MakeTime,
    DynLen
};

struct BuiltinDef {
    const char *name;
    Builtin id;
    VariableType dynType; // for the makeDyn functions
};

// resolve searches this table by name and callBuiltin searches it again by id to find the dyn
// type. NO_VAR marks the builtins that build no dyn.
const BuiltinDef builtins[] = {
    {"DebugN", DebugN, NO_VAR},
    {"makeDynString", MakeDynString, DYNTEXT_VAR},
    {"makeDynInt", MakeDynInt, DYNINTEGER_VAR},
    {"makeDynUInt", MakeDynUInt, DYNUINTEGER_VAR},
    {"makeDynFloat", MakeDynFloat, DYNFLOAT_VAR},
    {"makeDynBool", MakeDynBool, DYNBIT_VAR},
    {"makeDynTime", MakeDynTime, DYNTIME_VAR},
    {"makeDynAnytype", MakeDynAnytype, DYNANYTYPE_VAR},
    {"makeTime", MakeTime, NO_VAR},
    {"dynlen", DynLen, NO_VAR},
};

struct TypeName {
    const char *name;
    VariableType type;
};

const TypeName typeNames[] = {
    {"bool", BIT_VAR},
    {"int", INTEGER_VAR},
    {"uint", UINTEGER_VAR},
    {"float", FLOAT_VAR},
    {"string", TEXT_VAR},
    {"time", TIME_VAR},
    {"anytype", ANYTYPE_VAR},
    {"dyn_bool", DYNBIT_VAR},
    {"dyn_int", DYNINTEGER_VAR},
    {"dyn_uint", DYNUINTEGER_VAR},
    {"dyn_float", DYNFLOAT_VAR},
    {"dyn_string", DYNTEXT_VAR},
    {"dyn_time", DYNTIME_VAR},
    {"dyn_anytype", DYNANYTYPE_VAR},
    {"dyn_dyn_anytype", DYNDYNANYTYPE_VAR},
};

// NO_VAR doubles as the answer "not a type name". The parser relies on it to tell declarations
// from other statements and to refuse type names as variable names.
VariableType typeOf(const QString &word)
{
    for (const TypeName &t : typeNames) {
        if (word == QLatin1String(t.name))
            return t.type;
    }
    return NO_VAR;
}

// Levels of dyns on the deepest path through value (an anytype adds none),
// walked without recursion.
int nestingOf(const Variable *value)
{
    int deepest = 0;
    std::vector<std::pair<const Variable *, int>> pending{{value, 0}};
    while (!pending.empty()) {
        const Variable *v = pending.back().first;
        int depth = pending.back().second;
        pending.pop_back();
        if (!v)
            continue;
        if (v->isA() == ANYTYPE_VAR) {
            pending.emplace_back(static_cast<const AnyTypeVar *>(v)->getVar(), depth);
        } else if (DynVar::isDynType(v->isA())) {
            const DynVar *dyn = static_cast<const DynVar *>(v);
            // An empty dyn counts as one level too. A dyn_anytype whose element is an anytype
            // holding a dyn_int gives 2: the outer dyn is level 1, the anytype passes 1 on, and
            // the inner dyn makes it 2.
            deepest = std::max(deepest, ++depth);
            for (unsigned int i = 1; i <= dyn->getNumberOfItems(); ++i)
                pending.emplace_back(dyn->getAt(i), depth);
        }
    }
    return deepest;
}

// JSON has no infinity or NaN, so both become null. A float 0.1 widened to double is
// 0.10000000149011612, yet it prints as 0.1 because it survives the trip through float unchanged.
QString jsonNumber(double d)
{
    if (!std::isfinite(d))
        return "null";
    // The shortest form of a double takes at most 24 characters, so to_chars can't run out of room
    // and its error code needs no check.
    char buf[64];
    // A value that is exactly a single-precision float (the model's positions)
    // prints as that float's shortest form, not with the widening's noise.
    const float f = static_cast<float>(d);
    std::to_chars_result r = (static_cast<double>(f) == d) ? std::to_chars(buf, buf + sizeof buf, f)
                                                           : std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// lex fills these by position in braces, so the order of the fields matters. For a string, text is
// the value with its escapes resolved, while begin and end still cover the quotes in the source.
struct Token {
    enum Type { Ident, Int, Float, String, Punct, Uses, End } type;
    QString text; // identifier, punctuation or number text; string value
    int line;
    int begin; // offsets into the source, for the argument texts
    int end;
};

} // namespace

// One node of an expression tree. args holds the arguments of a Call, or the single index
// expression of an Index, so resolve can walk both kinds in the same way. builtin, function and
// refs are filled in by resolve and mean nothing before it.
struct CtrlScript::Expr {
    enum Kind { Literal, VarRef, Call, Index } kind = Literal;
    int line = 0;
    QString text; // source text of the expression
    std::unique_ptr<Variable> literal;
    QString name;            // variable or function
    // Not owned: it points at the variable in the script's table, which has to outlive the tree.
    Variable *var = nullptr; // VarRef, Index
    std::vector<std::unique_ptr<Expr>> args;
    Builtin builtin = NoBuiltin;
    CtrlHost::Function function;
    std::vector<bool> refs; // which arguments the function takes by reference
};

// Decl and Assign both store the value of expr in var, while Eval drops it and leaves var null.
struct CtrlScript::Stmt {
    enum Kind { Decl, Assign, Eval } kind = Eval;
    int line = 0;
    Variable *var = nullptr;
    std::unique_ptr<Expr> expr; // may be null for a declaration
};

// A recursive descent parser that writes straight into the script it refers to. lex has to succeed
// before parseScript starts. The tokens don't change after that, so references to them stay valid
// while pos moves on.
struct CtrlScript::Parser {
    CtrlScript &script;
    QString src;
    std::vector<Token> tokens;
    std::size_t pos = 0;
    int depth = 0; // nesting of the expression being parsed
    QString error;
    int errorLine = 0;

    // Keeps only the first error, so the innermost cause is the one shown. It returns false to let
    // callers write "return fail(...)"; an empty error means that nothing has failed yet, so what
    // must not be empty.
    bool fail(int line, const QString &what)
    {
        if (error.isEmpty()) {
            error = what;
            errorLine = line;
        }
        return false;
    }

    // Splits src into tokens and stops at the first character or literal it can't read. Signs
    // become separate Punct tokens, and parseExprAt joins them to the number that follows.
    bool lex()
    {
        int line = 1;
        const int n = src.size();
        int i = 0;
        while (i < n) {
            const QChar c = src[i];
            if (c == '\n') {
                ++line;
                ++i;
            } else if (c.isSpace()) {
                ++i;
            } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
                while (i < n && src[i] != '\n')
                    ++i;
            } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
                // The opening line is kept because an unclosed comment is only noticed at the end
                // of the source, by which time line has moved on.
                const int startLine = line;
                i += 2;
                while (i + 1 < n && !(src[i] == '*' && src[i + 1] == '/')) {
                    if (src[i] == '\n')
                        ++line;
                    ++i;
                }
                if (i + 1 >= n)
                    return fail(startLine, "unterminated comment");
                i += 2;
            } else if (c == '#') {
                int j = i + 1;
                while (j < n && (src[j].isLetterOrNumber() || src[j] == '_'))
                    ++j;
                // The word includes the '#', so "#uses" is compared whole.
                const QString word = src.mid(i, j - i);
                if (word != "#uses")
                    return fail(line, QString("unknown directive '%1'").arg(word));
                tokens.push_back({Token::Uses, word, line, i, j});
                i = j;
            } else if (c.isLetter() || c == '_') {
                int j = i + 1;
                while (j < n && (src[j].isLetterOrNumber() || src[j] == '_'))
                    ++j;
                tokens.push_back({Token::Ident, src.mid(i, j - i), line, i, j});
                i = j;
            } else if (c.isDigit() || (c == '.' && i + 1 < n && src[i + 1].isDigit())) {
                // Reads digits, an optional fraction and an optional exponent. "12" becomes an
                // Int, whereas "12.", ".5" and "1e3" become Floats.
                int j = i;
                bool isFloat = false;
                while (j < n && src[j].isDigit())
                    ++j;
                if (j < n && src[j] == '.') {
                    isFloat = true;
                    ++j;
                    while (j < n && src[j].isDigit())
                        ++j;
                }
                if (j < n && (src[j] == 'e' || src[j] == 'E')) {
                    // k looks ahead and j moves only once a digit is found after the 'e' and its
                    // sign. In "1e+" j therefore stays at the 'e', and the letter check below
                    // reports a malformed number.
                    int k = j + 1;
                    if (k < n && (src[k] == '+' || src[k] == '-'))
                        ++k;
                    if (k < n && src[k].isDigit()) {
                        isFloat = true;
                        j = k;
                        while (j < n && src[j].isDigit())
                            ++j;
                    }
                }
                if (j < n && (src[j].isLetter() || src[j] == '_'))
                    return fail(line, QString("malformed number '%1'").arg(src.mid(i, j - i + 1)));
                tokens.push_back({isFloat ? Token::Float : Token::Int, src.mid(i, j - i), line, i, j});
                i = j;
            } else if (c == '"') {
                QString value;
                int j = i + 1;
                for (;;) {
                    // A string can't run over a line break, so a missing quote is reported on its
                    // own line.
                    if (j >= n || src[j] == '\n')
                        return fail(line, "unterminated string");
                    if (src[j] == '"')
                        break;
                    if (src[j] == '\\') {
                        if (j + 1 >= n)
                            return fail(line, "unterminated string");
                        // e is the character after the backslash. It is handled together with the
                        // backslash, so an escaped quote doesn't end the string.
                        const QChar e = src[j + 1];
                        if (e == '"' || e == '\\')
                            value += e;
                        else if (e == 'n')
                            value += '\n';
                        else if (e == 't')
                            value += '\t';
                        else
                            return fail(line, QString("unknown escape '\\%1' in string").arg(e));
                        j += 2;
                    } else if (src[j].unicode() > 0xff) {
                        // A CTRL string is Latin-1: the character would arrive as '?'.
                        const QString ch = src.mid(j, QChar(src[j]).isHighSurrogate() ? 2 : 1);
                        return fail(line, QString("'%1' in a string is not a Latin-1 character").arg(ch));
                    } else {
                        value += src[j++];
                    }
                }
                tokens.push_back({Token::String, value, line, i, j + 1});
                i = j + 1;
            } else if (QString("(){}[],;=+-").contains(c)) {
                tokens.push_back({Token::Punct, QString(c), line, i, i + 1});
                ++i;
            } else {
                return fail(line, QString("unexpected character '%1'").arg(c));
            }
        }
        // The End token has zero width at the end of the source. It ensures that the list isn't
        // empty, which peek needs.
        tokens.push_back({Token::End, QString(), line, n, n});
        return true;
    }

    const Token &peek(std::size_t ahead = 0) const
    {
        // Looking past the end gives the End token again, so callers can look ahead without
        // checking the length.
        return tokens[std::min(pos + ahead, tokens.size() - 1)];
    }
    bool isPunct(const char *p, std::size_t ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.type == Token::Punct && t.text == QLatin1String(p);
    }
    static QString describe(const Token &t)
    {
        switch (t.type) {
        case Token::End:
            return "end of script";
        case Token::String:
            return "a string";
        default:
            return QString("'%1'").arg(t.text);
        }
    }
    // Steps over the token only when it matches; otherwise pos stays put and the error names the
    // token found instead.
    bool expect(const char *p)
    {
        if (!isPunct(p))
            return fail(peek().line,
                        QString("expected '%1' before %2").arg(QLatin1String(p), describe(peek())));
        ++pos;
        return true;
    }

    bool parseScript()
    {
        while (peek().type != Token::End) {
            if (!parseTop())
                return false;
        }
        return true;
    }

    // Handles what may stand outside main: #uses lines, main itself and plain statements.
    // parseStatement doesn't know #uses, so one inside main is an error. The statements of main
    // join the same list as those outside, and all of them run in source order.
    bool parseTop()
    {
        const Token &t = peek();
        if (t.type == Token::Uses) {
            ++pos;
            if (peek().type != Token::String)
                return fail(t.line, "expected a library name in quotes after #uses");
            script.uses.emplace_back(peek().text, t.line);
            ++pos;
            return true;
        }
        // main() { ... }, also written with a result type.
        std::size_t skip = 0;
        // The type is skipped only when main follows it. "int main = 3;" still becomes a
        // declaration, because the next check also wants a '('.
        if (t.type == Token::Ident && (t.text == "void" || t.text == "int") && peek(1).type == Token::Ident &&
            peek(1).text == "main")
            skip = 1;
        if (peek(skip).type == Token::Ident && peek(skip).text == "main" && isPunct("(", skip + 1)) {
            const int mainLine = peek(skip).line;
            // Steps over the optional type, main and the '('.
            pos += skip + 2;
            if (!expect(")") || !expect("{"))
                return false;
            while (!isPunct("}")) {
                if (peek().type == Token::End)
                    return fail(mainLine, "main has no closing '}'");
                if (!parseStatement())
                    return false;
            }
            ++pos;
            return true;
        }
        return parseStatement();
    }

    // Two tokens are enough to choose: a type name starts a declaration, a name before '=' an
    // assignment and a name before '(' a call. Only whole variables can be assigned, so "x[1] =
    // 2;" ends in the last error. A lone ';' adds no statement.
    bool parseStatement()
    {
        const Token &t = peek();
        if (isPunct(";")) {
            ++pos;
            return true;
        }
        if (t.type != Token::Ident)
            return fail(t.line, QString("unexpected %1").arg(describe(t)));
        const VariableType type = typeOf(t.text);
        if (type != NO_VAR)
            return parseDeclaration(type);
        if (isPunct("=", 1)) {
            auto stmt = std::make_unique<Stmt>();
            stmt->kind = Stmt::Assign;
            stmt->line = t.line;
            stmt->var = lookup(t);
            if (!stmt->var)
                return false;
            // Skips the name and the '='.
            pos += 2;
            stmt->expr = parseExpr();
            if (!stmt->expr || !expect(";"))
                return false;
            script.statements.push_back(std::move(stmt));
            return true;
        }
        if (isPunct("(", 1)) {
            auto stmt = std::make_unique<Stmt>();
            stmt->kind = Stmt::Eval;
            stmt->line = t.line;
            stmt->expr = parseExpr();
            if (!stmt->expr || !expect(";"))
                return false;
            script.statements.push_back(std::move(stmt));
            return true;
        }
        return fail(t.line,
                    QString("expected a declaration, an assignment or a call at %1").arg(describe(t)));
    }

    // Reads one or more names after a type, each with an optional initial value. "int a = 1, b;"
    // gives two Decl statements, the second without an expression.
    bool parseDeclaration(VariableType type)
    {
        ++pos; // the type
        for (;;) {
            const Token &t = peek();
            if (t.type != Token::Ident || typeOf(t.text) != NO_VAR)
                return fail(t.line, QString("expected a variable name before %1").arg(describe(t)));
            // There is one scope for the whole script, so a name can't be declared again inside
            // main.
            if (script.variables.count(t.text))
                return fail(t.line, QString("variable '%1' is already declared").arg(t.text));
            auto stmt = std::make_unique<Stmt>();
            stmt->kind = Stmt::Decl;
            stmt->line = t.line;
            stmt->var = Variable::create(type);
            // The table takes ownership here and the statement keeps the bare pointer. This
            // happens before the initial value is parsed, so that expression may already name the
            // variable.
            script.variables[t.text].reset(stmt->var);
            ++pos;
            if (isPunct("=")) {
                ++pos;
                stmt->expr = parseExpr();
                if (!stmt->expr)
                    return false;
            }
            script.statements.push_back(std::move(stmt));
            if (isPunct(",")) {
                ++pos;
                continue;
            }
            return expect(";");
        }
    }

    Variable *lookup(const Token &t)
    {
        auto it = script.variables.find(t.text);
        if (it == script.variables.end()) {
            fail(t.line, QString("undeclared variable '%1'").arg(t.text));
            return nullptr;
        }
        return it->second.get();
    }

    // Guards the recursion. The count goes back down in this one place because parseExprAt has
    // many exits. Call arguments and indexes come through here as well, so 100 nested expressions
    // pass and the next one is refused.
    std::unique_ptr<Expr> parseExpr()
    {
        if (depth >= maxNesting) {
            fail(peek().line, "expression nested too deeply");
            return nullptr;
        }
        ++depth;
        std::unique_ptr<Expr> expr = parseExprAt();
        --depth;
        return expr;
    }

    // Reads one value: a literal, a call, a variable or an indexed variable. There are no
    // operators, so after "1" in "1 - 2" the caller finds '-' where it expects ';' and fails.
    std::unique_ptr<Expr> parseExprAt()
    {
        const std::size_t startPos = pos;
        auto expr = std::make_unique<Expr>();
        const Token &t = peek();
        expr->line = t.line;
        // A sign is accepted only directly before a number token, so "-x" is refused.
        if ((isPunct("-") || isPunct("+")) && (peek(1).type == Token::Int || peek(1).type == Token::Float)) {
            const bool negative = isPunct("-");
            ++pos;
            if (!parseNumber(negative, *expr))
                return nullptr;
        } else if (t.type == Token::Int || t.type == Token::Float) {
            if (!parseNumber(false, *expr))
                return nullptr;
        } else if (t.type == Token::String) {
            expr->kind = Expr::Literal;
            expr->literal.reset(new TextVar(CtrlCall::latin1(t.text)));
            ++pos;
        } else if (t.type == Token::Ident && (t.text == "true" || t.text == "false")) {
            expr->kind = Expr::Literal;
            expr->literal.reset(new BitVar(t.text == "true"));
            ++pos;
        } else if (t.type == Token::Ident && isPunct("(", 1)) {
            expr->kind = Expr::Call;
            expr->name = t.text;
            pos += 2;
            if (!isPunct(")")) {
                for (;;) {
                    std::unique_ptr<Expr> arg = parseExpr();
                    if (!arg)
                        return nullptr;
                    expr->args.push_back(std::move(arg));
                    if (isPunct(",")) {
                        ++pos;
                        continue;
                    }
                    break;
                }
            }
            if (!expect(")"))
                return nullptr;
        } else if (t.type == Token::Ident && typeOf(t.text) == NO_VAR) {
            expr->var = lookup(t);
            if (!expr->var)
                return nullptr;
            expr->name = t.text;
            expr->kind = Expr::VarRef;
            ++pos;
            if (isPunct("[")) {
                ++pos;
                // The node turns from VarRef into Index and keeps the variable. One index is read,
                // so a second '[' is left to the caller, which refuses it.
                expr->kind = Expr::Index;
                std::unique_ptr<Expr> index = parseExpr();
                if (!index || !expect("]"))
                    return nullptr;
                expr->args.push_back(std::move(index));
            }
        } else {
            fail(t.line, QString("expected a value before %1").arg(describe(t)));
            return nullptr;
        }
        // The text is cut from the source, from the first token to the last one used, so inner
        // spaces, quotes and a leading sign stay as written. callExtension passes it on as the
        // argument's text.
        const int begin = tokens[startPos].begin;
        const int end = tokens[pos - 1].end;
        expr->text = src.mid(begin, end - begin);
        return expr;
    }

    bool parseNumber(bool negative, Expr &expr)
    {
        const Token &t = peek();
        // The sign is joined before the conversion, because 2147483648 alone is too large for an
        // int while -2147483648 fits.
        const QString text = (negative ? "-" : "") + t.text;
        expr.kind = Expr::Literal;
        bool ok = false;
        if (t.type == Token::Int) {
            // The smallest fitting type wins: 5 becomes an int and 3000000000 a uint. -3000000000
            // and 4294967296 fit neither and are reported as out of range.
            const qlonglong n = text.toLongLong(&ok);
            if (ok && n >= INT_MIN && n <= INT_MAX)
                expr.literal.reset(new IntegerVar(static_cast<int>(n)));
            else if (ok && n >= 0 && n <= UINT_MAX)
                expr.literal.reset(new UIntegerVar(static_cast<unsigned int>(n)));
            else
                ok = false;
        } else {
            const double d = text.toDouble(&ok);
            if (ok)
                expr.literal.reset(new FloatVar(d));
        }
        if (!ok)
            return fail(t.line, QString("number out of range: %1").arg(text));
        ++pos;
        return true;
    }
};

CtrlScript::CtrlScript(CtrlSession &session, const QString &name) : session(session), name(name) {}

// Defined here because destroying the owned trees needs the full definitions of Stmt and Expr.
CtrlScript::~CtrlScript() = default;

// Fills uses, variables and statements, or sets error and returns false. The parser adds to the
// script as it goes, so a failed parse leaves behind whatever was read before the error.
bool CtrlScript::parse(const QByteArray &source)
{
    // A script that is not valid UTF-8 is read as Latin-1.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(source.constData(), source.size(), &state);
    const bool invalid = state.invalidChars > 0;
#else
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(source);
    const bool invalid = decoder.hasError();
#endif
    if (invalid)
        text = QString::fromLatin1(source);
    // The values follow the order of the fields in Parser.
    Parser parser{*this, text, {}, 0, 0, QString(), 0};
    if (parser.lex() && parser.parseScript())
        return true;
    error = QString("%1:%2: syntax error: %3").arg(name, QString::number(parser.errorLine), parser.error);
    return false;
}

// Loads the libraries in the order of their #uses lines and stops at the first failure, which is
// reported at the line of that #uses. It has to run before resolve, which looks for functions in
// what the session has loaded.
bool CtrlScript::loadLibraries()
{
    for (const auto &use : uses) {
        QString why;
        if (!session.loadExtension(use.first, why)) {
            error = QString("%1:%2: %3").arg(name, QString::number(use.second), why);
            return false;
        }
    }
    return true;
}

// Binds every call to its target once, so that run needs no lookup by name. It returns false at
// the first unknown function, before any statement has had an effect.
bool CtrlScript::resolve()
{
    // Depth-first over every expression of every statement.
    std::vector<Expr *> pending;
    // Entries are taken from the back, so the last statement is checked first. With several
    // unknown functions, the error names one from the last statement that has any.
    for (const auto &stmt : statements) {
        if (stmt->expr)
            pending.push_back(stmt->expr.get());
    }
    while (!pending.empty()) {
        Expr *expr = pending.back();
        pending.pop_back();
        for (const auto &arg : expr->args)
            pending.push_back(arg.get());
        if (expr->kind != Expr::Call)
            continue;
        // Builtins are tried first, so an extension function of the same name is never reached
        // from a script.
        for (const BuiltinDef &b : builtins) {
            if (expr->name == QLatin1String(b.name))
                expr->builtin = b.id;
        }
        if (expr->builtin != NoBuiltin)
            continue;
        if (!session.getHost().findFunction(expr->name.toStdString(), expr->function)) {
            error =
                QString("%1:%2: unknown function '%3'%4")
                    .arg(name, QString::number(expr->line), expr->name,
                         uses.empty() ? QString(" (no library loaded: add #uses \"ZoltData\")") : QString());
            return false;
        }
        // Worked out once here, because callExtension must know which arguments to pass as
        // variables and which as values.
        expr->refs = CtrlHost::referenceArguments(expr->function.rec->argDescription);
    }
    return true;
}

QString CtrlScript::location(int line) const
{
    return QString("%1:%2").arg(name, QString::number(line));
}

// Reports an error at run time without stopping the script. All text is converted to Latin-1, and
// the script's name and line serve as the location.
void CtrlScript::report(int line, int code, const QString &function, const QString &message)
{
    ErrHdl::error(ErrClass(PRIO_WARNING, ERR_CONTROL, code, CtrlCall::latin1(location(line)),
                           CtrlCall::latin1(function), CtrlCall::latin1(message)));
}

// Runs the statements in order after resolve has succeeded. A statement that yields no value or
// can't be assigned leaves its variable alone, and the next one still runs.
void CtrlScript::run(QTextStream &stream)
{
    // DebugN writes through this pointer, which is set only while run is active.
    out = &stream;
    for (const auto &stmt : statements) {
        // Set even for a declaration without a value, so that the thread's location follows the
        // script line by line.
        session.getThread().setLocation(CtrlCall::latin1(location(stmt->line)));
        if (!stmt->expr)
            continue;
        std::unique_ptr<Variable> value = evaluate(*stmt->expr);
        if (stmt->kind == Stmt::Eval || !value)
            continue;
        if (!stmt->var->assign(*value)) {
            report(stmt->line, 51, QString(),
                   QString("Cannot assign %1 to %2")
                       .arg(QLatin1String(Variable::typeName(value->isA())),
                            QLatin1String(Variable::typeName(stmt->var->isA()))));
        }
    }
    out = nullptr;
}

// Gives a new value that the caller owns, or null when there is none. Null travels up through
// enclosing calls and indexes, so one failed part gives up the whole statement.
std::unique_ptr<Variable> CtrlScript::evaluate(const Expr &expr)
{
    switch (expr.kind) {
    case Expr::Literal:
        // Copied because callers may hand the result on to a call that takes ownership, while the
        // tree keeps its literal.
        return std::unique_ptr<Variable>(expr.literal->clone());
    case Expr::VarRef:
        return std::unique_ptr<Variable>(expr.var->clone());
    case Expr::Index: {
        // The index is evaluated before the variable is looked at, so a call inside the index that
        // changes the variable takes effect first.
        std::unique_ptr<Variable> index = evaluate(*expr.args[0]);
        IntegerVar i;
        if (!index || !i.assign(*index))
            return nullptr;
        if (!DynVar::isDynType(expr.var->isA())) {
            report(expr.line, 76, QString(), QString("%1 is not a dyn").arg(expr.name));
            return nullptr;
        }
        // Elements count from 1. A negative index is raised to 0, since the cast to unsigned would
        // turn -1 into a huge number. The message below still shows the index as the script gave
        // it.
        const Variable *element =
            static_cast<DynVar *>(expr.var)->getAt(static_cast<unsigned int>(std::max(0, i.getValue())));
        if (!element) {
            report(expr.line, 51, QString(),
                   QString("Index %1 out of range of %2").arg(QString::number(i.getValue()), expr.name));
            return nullptr;
        }
        return std::unique_ptr<Variable>(element->clone());
    }
    case Expr::Call:
        if (expr.builtin != NoBuiltin) {
            // Arguments are evaluated from left to right, and the builtin doesn't run if one of
            // them has no value.
            std::vector<std::unique_ptr<Variable>> args;
            for (const auto &arg : expr.args) {
                args.push_back(evaluate(*arg));
                if (!args.back())
                    return nullptr;
            }
            return callBuiltin(expr, args);
        }
        return callExtension(expr);
    }
    return nullptr;
}

// Builds the argument list and calls the function that resolve found. If an argument has no value,
// the function isn't called, and the values already added go away with call.
std::unique_ptr<Variable> CtrlScript::callExtension(const Expr &expr)
{
    CtrlCall call;
    for (std::size_t i = 0; i < expr.args.size(); ++i) {
        const Expr &arg = *expr.args[i];
        // Arguments beyond those the function describes are passed by value. So is anything but a
        // plain variable, even where a reference is wanted: for "f(x[1])" the function gets a copy
        // of the element and can't change x.
        const bool byRef = i < expr.refs.size() && expr.refs[i];
        const CharString text = CtrlCall::latin1(arg.text);
        if (byRef && arg.kind == Expr::VarRef) {
            call.ref(*arg.var, text);
        } else {
            std::unique_ptr<Variable> value = evaluate(arg);
            if (!value)
                return nullptr;
            call.val(value.release(), text);
        }
    }
    // Set again after the arguments, because a nested call on another line has moved the location
    // to its own line.
    session.getThread().setLocation(CtrlCall::latin1(location(expr.line)));
    const Variable *result = session.getHost().call(expr.function, call.list(), session.getThread());
    // The result belongs to the extension and lasts only until its next call, so it is copied at
    // once.
    return std::unique_ptr<Variable>(result ? result->clone() : nullptr);
}

std::unique_ptr<Variable> CtrlScript::callBuiltin(const Expr &expr,
                                                  std::vector<std::unique_ptr<Variable>> &args)
{
    switch (expr.builtin) {
    case DebugN: {
        QStringList parts;
        for (const auto &arg : args)
            parts.append(toJson(arg.get()));
        *out << "[" << parts.join(",") << "]\n";
        // Flushed after each line, so the output shows up even if a later call doesn't return.
        out->flush();
        return std::unique_ptr<Variable>(new IntegerVar(0));
    }
    case DynLen:
        if (args.size() != 1 || !DynVar::isDynType(args[0]->isA())) {
            report(expr.line, 76, expr.name, "dynlen takes one dyn variable");
            return std::unique_ptr<Variable>(new IntegerVar(-1));
        }
        return std::unique_ptr<Variable>(
            new IntegerVar(static_cast<int>(static_cast<DynVar *>(args[0].get())->getNumberOfItems())));
    case MakeTime: {
        if (args.size() < 3 || args.size() > 7) {
            report(expr.line, 75, expr.name, "makeTime takes year, month, day and up to four time fields");
            return std::unique_ptr<Variable>(new TimeVar);
        }
        // Month and day start at 1, as 0 would be no valid date, and the time fields start at
        // midnight. makeTime(2024, 5, 17) therefore means 00:00:00.000 on that day.
        int field[7] = {0, 1, 1, 0, 0, 0, 0};
        for (std::size_t i = 0; i < args.size(); ++i) {
            IntegerVar n;
            if (!n.assign(*args[i])) {
                report(expr.line, 51, expr.name, QString("Argument %1 is not a number").arg(i + 1));
                return std::unique_ptr<Variable>(new TimeVar);
            }
            field[i] = n.getValue();
        }
        const QDateTime dt(QDate(field[0], field[1], field[2]), QTime(field[3], field[4], field[5], field[6]),
                           Qt::LocalTime);
        if (!dt.isValid()) {
            report(expr.line, 51, expr.name, "Invalid date or time");
            return std::unique_ptr<Variable>(new TimeVar);
        }
        const qint64 ms = dt.toMSecsSinceEpoch();
        // Rounds down before 1970 as well, so that the fraction isn't negative. For ms = -1500
        // this is -(2499 / 1000) = -2, which leaves -1500 + 2000 = 500 ms, passed on as 500000000.
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return std::unique_ptr<Variable>(new TimeVar(seconds, (ms - seconds * 1000) * 1000000));
    }
    default:
        break;
    }
    // makeDyn*: each argument becomes one element; a dyn argument gives its elements.
    VariableType dynType = NO_VAR;
    // Only the makeDyn ids get this far, so the search finds a real dyn type.
    for (const BuiltinDef &b : builtins) {
        if (b.id == expr.builtin)
            dynType = b.dynType;
    }
    std::unique_ptr<DynVar> dyn(new DynVar(dynType));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Variable &arg = *args[i];
        bool ok = true;
        // makeDynInt(1, makeDynInt(2, 3)) has three elements, because the inner dyn is unpacked.
        // makeDynAnytype with the same arguments has two, because it can hold a dyn as an element,
        // and so it is the one that adds a level.
        if (DynVar::isDynType(arg.isA()) && dynType != DYNANYTYPE_VAR) {
            const DynVar &d = static_cast<const DynVar &>(arg);
            for (unsigned int k = 1; ok && k <= d.getNumberOfItems(); ++k)
                ok = dyn->append(*d.getAt(k));
        } else {
            ok = dyn->append(arg);
        }
        // A bad argument is reported and the loop goes on, so the result is shorter rather than
        // missing. Elements of a dyn argument that were added before the one that failed stay in.
        if (!ok) {
            report(expr.line, 51, expr.name,
                   QString("Cannot convert argument %1 (%2) to %3")
                       .arg(QString::number(i + 1), QLatin1String(Variable::typeName(arg.isA())),
                            QLatin1String(Variable::typeName(DynVar::elementTypeOf(dynType)))));
        }
    }
    // The arguments are within the bound (every value is), so building one
    // level more is safe; keeping it is not.
    if (nestingOf(dyn.get()) > maxNesting) {
        report(expr.line, 51, expr.name,
               QString("Value nested too deeply: more than %1 levels of dyn").arg(maxNesting));
        // The dyn is destroyed here, and null makes run skip the assignment, so the variable keeps
        // its old value.
        return nullptr;
    }
    return std::unique_ptr<Variable>(dyn.release());
}

// Writes a value as JSON, calling itself for dyn elements and for what an anytype holds. The depth
// is limited by maxNesting. A missing value, an empty anytype and a type not handled here all
// become null.
QString CtrlScript::toJson(const Variable *value)
{
    if (!value)
        return "null";
    switch (value->isA()) {
    case BIT_VAR:
        return static_cast<const BitVar *>(value)->getValue() ? "true" : "false";
    case INTEGER_VAR:
        return QString::number(static_cast<const IntegerVar *>(value)->getValue());
    case UINTEGER_VAR:
        return QString::number(static_cast<const UIntegerVar *>(value)->getValue());
    case FLOAT_VAR:
        return jsonNumber(static_cast<const FloatVar *>(value)->getValue());
    case TEXT_VAR:
        return CtrlSession::jsonString(CtrlCall::fromLatin1(static_cast<const TextVar *>(value)->getValue()));
    case TIME_VAR: {
        const TimeVar *t = static_cast<const TimeVar *>(value);
        // Written as local time, matching how makeTime reads its fields, and without a zone offset
        // in the text.
        const QDateTime dt =
            QDateTime::fromMSecsSinceEpoch(t->getSeconds() * 1000 + t->getMilliSeconds(), Qt::LocalTime);
        return CtrlSession::jsonString(dt.toString("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    }
    case ANYTYPE_VAR:
        return toJson(static_cast<const AnyTypeVar *>(value)->getVar());
    default:
        break;
    }
    if (DynVar::isDynType(value->isA())) {
        const DynVar *dyn = static_cast<const DynVar *>(value);
        QStringList parts;
        for (unsigned int i = 1; i <= dyn->getNumberOfItems(); ++i)
            parts.append(toJson(dyn->getAt(i)));
        return "[" + parts.join(",") + "]";
    }
    return "null";
}
