// Conversions between the scalar CTRL variables. Every assignment reads its
// source through one numeric or text view, so the rules live in one place.
#include "AnyTypeVar.h"
#include "BitVar.h"
#include "DynVar.h"
#include "FloatVar.h"
#include "IntegerVar.h"
#include "TextVar.h"
#include "TimeVar.h"
#include "UIntegerVar.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <strings.h>

namespace
{

// The variable a value stands for: what an anytype holds, or itself.
const Variable *unwrap(const Variable &v)
{
    // The held variable may be null, so every user of the result has to allow for that.
    if (v.isA() == ANYTYPE_VAR)
        return static_cast<const AnyTypeVar &>(v).getVar();
    return &v;
}

// Accepts a number followed only by blanks: "12 " gives 12, while "12x" and an empty text fail and
// leave out untouched.
bool parseNumber(const CharString &text, double &out)
{
    const char *s = text.c_str();
    char *end = nullptr;
    errno = 0;
    double d = std::strtod(s, &end);
    if (end == s)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return false;
    out = d;
    return true;
}

// Numeric view of a scalar; false for dyns, empty anytypes and non-numeric texts.
bool numericValue(const Variable *v, double &out)
{
    if (!v)
        return false;
    switch (v->isA()) {
    case BIT_VAR:
        out = static_cast<const BitVar *>(v)->getValue() ? 1 : 0;
        return true;
    case INTEGER_VAR:
        out = static_cast<const IntegerVar *>(v)->getValue();
        return true;
    case UINTEGER_VAR:
        out = static_cast<const UIntegerVar *>(v)->getValue();
        return true;
    case FLOAT_VAR:
        out = static_cast<const FloatVar *>(v)->getValue();
        return true;
    case TIME_VAR: {
        const TimeVar *t = static_cast<const TimeVar *>(v);
        // 10 seconds and 500000000 nanoseconds give 10.5.
        out = double(t->getSeconds()) + t->getNanoSeconds() / 1e9;
        return true;
    }
    // A text always yields a number here: "True" gives 1, "12.5" gives 12.5, and "abc" or an empty
    // text gives 0.
    case TEXT_VAR: {
        const CharString &text = static_cast<const TextVar *>(v)->getValue();
        if (strcasecmp(text.c_str(), "true") == 0)
            out = 1;
        else if (strcasecmp(text.c_str(), "false") == 0)
            out = 0;
        else if (!parseNumber(text, out))
            out = 0; // CTRL reads a text that is not a number as 0
        return true;
    }
    default:
        return false;
    }
}

// Exact integer view where the source is integral (avoids rounding through double).
bool integerValue(const Variable *v, long long &out)
{
    if (!v)
        return false;
    switch (v->isA()) {
    case INTEGER_VAR:
        out = static_cast<const IntegerVar *>(v)->getValue();
        return true;
    case UINTEGER_VAR:
        out = static_cast<const UIntegerVar *>(v)->getValue();
        return true;
    // Only the whole seconds count; the nanoseconds are dropped.
    case TIME_VAR:
        out = static_cast<const TimeVar *>(v)->getSeconds();
        return true;
    case TEXT_VAR: {
        const char *s = static_cast<const TextVar *>(v)->getValue().c_str();
        char *end = nullptr;
        errno = 0;
        long long n = std::strtoll(s, &end, 10);
        // Only a text that is an integer to its last character and fits is taken here. "42.7" or
        // "42 " goes on to the double path below and ends as 42, "true" as 1.
        if (end != s && *end == '\0' && errno == 0) {
            out = n;
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Bools, floats and the remaining texts arrive here; dyns and null fail in numericValue.
    double d;
    if (!numericValue(v, d))
        return false;
    // Casting NaN or an out-of-range double to an integer is undefined, so these cases are settled
    // first. The bound 9.2e18 lies just inside the long long limit of about 9.223e18.
    if (std::isnan(d))
        out = 0;
    else if (d >= 9.2e18)
        out = std::numeric_limits<long long>::max();
    else if (d <= -9.2e18)
        out = std::numeric_limits<long long>::min();
    else
        out = static_cast<long long>(d); // truncates toward zero
    return true;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647 for int, and -5 becomes 0 for
// unsigned int. T must be narrower than long long, or its limits would not survive the casts.
template <typename T> T clampTo(long long n)
{
    if (n < static_cast<long long>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (n > static_cast<long long>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(n);
}

// Fifteen digits keep 0.1 as "0.1". If reading that text back gives a different double, as for
// 1.0/3, seventeen digits are used, which are enough to restore any finite double.
CharString formatDouble(double d)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    if (std::strtod(buf, nullptr) != d)
        std::snprintf(buf, sizeof buf, "%.17g", d);
    return CharString(buf);
}

} // namespace

Variable::~Variable() = default;

// The caller owns the new variable, which holds its type's default value. Null means the code has
// no class here, so callers check before assigning.
Variable *Variable::create(VariableType type)
{
    switch (type) {
    case TIME_VAR:
        return new TimeVar;
    case BIT_VAR:
        return new BitVar;
    case INTEGER_VAR:
        return new IntegerVar;
    case UINTEGER_VAR:
        return new UIntegerVar;
    case FLOAT_VAR:
        return new FloatVar;
    case TEXT_VAR:
        return new TextVar;
    case ANYTYPE_VAR:
        return new AnyTypeVar;
    default:
        // One class serves all the dyn codes, so the code is passed on to fix the element type.
        if (DynVar::isDynType(type))
            return new DynVar(type);
        return nullptr;
    }
}

// The names are static literals, so the caller must not free them; an unlisted code gives
// "unknown".
const char *Variable::typeName(VariableType type)
{
    switch (type) {
    case TIME_VAR:
        return "time";
    case BIT_VAR:
        return "bool";
    case INTEGER_VAR:
        return "int";
    case UINTEGER_VAR:
        return "uint";
    case FLOAT_VAR:
        return "float";
    case TEXT_VAR:
        return "string";
    case ANYTYPE_VAR:
        return "anytype";
    case DYNTIME_VAR:
        return "dyn_time";
    case DYNBIT_VAR:
        return "dyn_bool";
    case DYNINTEGER_VAR:
        return "dyn_int";
    case DYNUINTEGER_VAR:
        return "dyn_uint";
    case DYNFLOAT_VAR:
        return "dyn_float";
    case DYNTEXT_VAR:
        return "dyn_string";
    case DYNANYTYPE_VAR:
        return "dyn_anytype";
    case DYNDYNANYTYPE_VAR:
        return "dyn_dyn_anytype";
    default:
        return "unknown";
    }
}

// --- bool

bool BitVar::assign(const Variable &src)
{
    double d;
    if (!numericValue(unwrap(src), d))
        return false;
    // Any nonzero number is true, so 0.5 and the text "0.5" are true, while "abc" reads as 0 and
    // is false.
    value = d != 0;
    return true;
}

bool BitVar::isEqual(const Variable &other) const
{
    // No conversion takes place: a bool TRUE does not equal an int 1.
    return other.isA() == BIT_VAR && static_cast<const BitVar &>(other).value == value;
}

CharString BitVar::formatValue() const
{
    // numericValue ignores case, so assigning this text back to a bool restores the value.
    return value ? "TRUE" : "FALSE";
}

// --- int

bool IntegerVar::assign(const Variable &src)
{
    long long n;
    if (!integerValue(unwrap(src), n))
        return false;
    // Reached only after a successful read, so a failed assign keeps the old value. A float of
    // -2.7 arrives as -2.
    value = clampTo<int>(n);
    return true;
}

bool IntegerVar::isEqual(const Variable &other) const
{
    return other.isA() == INTEGER_VAR && static_cast<const IntegerVar &>(other).value == value;
}

CharString IntegerVar::formatValue() const
{
    return std::to_string(value);
}

// --- uint

bool UIntegerVar::assign(const Variable &src)
{
    long long n;
    if (!integerValue(unwrap(src), n))
        return false;
    // An int of -5 is stored as 0, not wrapped to a large number.
    value = clampTo<unsigned int>(n);
    return true;
}

bool UIntegerVar::isEqual(const Variable &other) const
{
    return other.isA() == UINTEGER_VAR && static_cast<const UIntegerVar &>(other).value == value;
}

CharString UIntegerVar::formatValue() const
{
    return std::to_string(value);
}

// --- float

bool FloatVar::assign(const Variable &src)
{
    double d;
    // A text that is not a number succeeds with 0; only a dyn or an empty anytype fails.
    if (!numericValue(unwrap(src), d))
        return false;
    value = d;
    return true;
}

bool FloatVar::isEqual(const Variable &other) const
{
    // Compares exactly, without tolerance, so a NaN does not equal even itself.
    return other.isA() == FLOAT_VAR && static_cast<const FloatVar &>(other).value == value;
}

CharString FloatVar::formatValue() const
{
    return formatDouble(value);
}

// --- string

bool TextVar::assign(const Variable &src)
{
    const Variable *v = unwrap(src);
    if (!v || DynVar::isDynType(v->isA()))
        return false;
    // The source's own formatting decides the text: a bool becomes "TRUE" or "FALSE", a time its
    // local date and time.
    value = v->formatValue();
    return true;
}

bool TextVar::isEqual(const Variable &other) const
{
    return other.isA() == TEXT_VAR && static_cast<const TextVar &>(other).value == value;
}

// --- time

TimeVar::TimeVar(long long seconds, long long nanoSeconds) : Variable(TIME_VAR), seconds(0), nanoSeconds(0)
{
    // Going through setValue brings the nanoseconds into range from the start.
    setValue(seconds, nanoSeconds);
}

void TimeVar::setValue(long long newSeconds, long long newNanoSeconds)
{
    // Division and remainder truncate toward zero, so a negative remainder borrows one second. (5,
    // -1) becomes 4 s and 999999999 ns; (0, 2500000000) becomes 2 s and 500000000 ns.
    newSeconds += newNanoSeconds / 1000000000;
    newNanoSeconds %= 1000000000;
    if (newNanoSeconds < 0) {
        newNanoSeconds += 1000000000;
        --newSeconds;
    }
    seconds = newSeconds;
    nanoSeconds = static_cast<long>(newNanoSeconds);
}

bool TimeVar::assign(const Variable &src)
{
    const Variable *v = unwrap(src);
    if (!v)
        return false;
    switch (v->isA()) {
    case TIME_VAR: {
        const TimeVar *t = static_cast<const TimeVar *>(v);
        seconds = t->seconds;
        nanoSeconds = t->nanoSeconds;
        return true;
    }
    case INTEGER_VAR:
    case UINTEGER_VAR: {
        long long n;
        // The result needs no check, since integerValue always succeeds for these two types.
        integerValue(v, n);
        setValue(n, 0);
        return true;
    }
    case FLOAT_VAR: {
        double d = static_cast<const FloatVar *>(v)->getValue();
        // Seconds a time cannot hold make no time (converting them is undefined).
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return false;
        // floor keeps the fraction non-negative: -1.25 gives whole -2 and 750000000 ns. If
        // rounding yields a full 1000000000 ns, setValue carries it into the seconds.
        double whole = std::floor(d);
        setValue(static_cast<long long>(whole), std::llround((d - whole) * 1e9));
        return true;
    }
    // Bools, texts and dyns are refused, and the time keeps its value.
    default:
        return false;
    }
}

bool TimeVar::isEqual(const Variable &other) const
{
    if (other.isA() != TIME_VAR)
        return false;
    const TimeVar &t = static_cast<const TimeVar &>(other);
    // Comparing the fields is enough because normalised nanoseconds give each instant a single
    // form.
    return t.seconds == seconds && t.nanoSeconds == nanoSeconds;
}

CharString TimeVar::formatValue() const
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // Fills the local tm instead of a shared static buffer; the text depends on the process's time
    // zone.
    localtime_r(&t, &tm);
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0. The integer division cuts off, so 999999999 ns
    // prints as 999 and never as 1000.
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d.%03ld", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, nanoSeconds / 1000000);
    return CharString(buf);
}
