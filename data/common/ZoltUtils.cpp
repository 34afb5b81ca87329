#include "ZoltUtils.h"

#include "Eqp.h"

#include <algorithm>
#include <cmath>

namespace
{
// Plain decimal text (optional minus, digits, optional fraction, at most 15
// digits, no superfluous leading zero), the form of nearly every number in the
// configuration files, converted without the general conversion. The result
// is the same: the digits as an integer and the power of ten are exact in
// double precision, so one division rounds correctly, as Qt's conversion does;
// the value then goes to float as Qt's does (it cannot overflow or underflow).
// bench-load: load_ratio_scale1 1.33 with it, 1.52 with Qt's conversion alone.
bool parsePlainDecimal(const QString &value, float &result)
{
    const QChar *text = value.constData();
    const int n = value.size();
    int i = 0;
    const bool negative = n > 0 && text[0] == QLatin1Char('-');
    if (negative)
        i++;
    const int first = i;
    quint64 mantissa = 0;
    int digits = 0, fractionDigits = 0;
    bool point = false;
    for (; i < n; i++) {
        const ushort c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            if (c == '0' && i == first && i + 1 < n && text[i + 1] != QLatin1Char('.'))
                return false;
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + (c - '0');
            if (point)
                fractionDigits++;
        } else if (c == '.' && !point && i > first && i + 1 < n) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    static const double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double d = double(mantissa) / powers[fractionDigits];
    result = float(negative ? -d : d);
    return true;
}
} // namespace

bool ZoltUtils::parseFloatValue(const QString &attributeName, const QString &value, float &result,
                                QString &errorMessage)
{
    if (parsePlainDecimal(value, result))
        return true;
    bool ok = false;
    const float v = value.toFloat(&ok);
    // Infinity and NaN are refused: positions must stay comparable for ordering.
    if (!ok || !std::isfinite(v)) {
        result = 0;
        errorMessage = QString("Error parsing value for <%1>").arg(attributeName);
        return false;
    }
    result = v;
    return true;
}

void ZoltUtils::interpolateCoordXY(float position, const Eqp *eqp1, const Eqp *eqp2, float &x, float &y)
{
    const float s1 = eqp1->getStart();
    const float s2 = eqp2->getStart();
    if (s1 == s2) {
        x = eqp1->getStartX();
        y = eqp2->getStartY();
        return;
    }
    const float x1 = eqp1->getStartX(), y1 = eqp1->getStartY();
    x = x1 + (eqp2->getStartX() - x1) / (s2 - s1) * (position - s1);
    y = y1 + (eqp2->getStartY() - y1) / (s2 - s1) * (position - s1);
}

namespace
{
// Placeholder number at pattern[i] ('%' followed by one or two digits, not 0); 0 if none.
int placeholderAt(const QString &pattern, int i, int &width)
{
    const int n = pattern.length();
    if (pattern.at(i) != QLatin1Char('%') || i + 1 >= n || !pattern.at(i + 1).isDigit())
        return 0;
    int number = pattern.at(i + 1).digitValue();
    width = 2;
    if (i + 2 < n && pattern.at(i + 2).isDigit()) {
        number = number * 10 + pattern.at(i + 2).digitValue();
        width = 3;
    }
    return number;
}
} // namespace

QString ZoltUtils::formatArgs(const QString &pattern, const QStringList &values)
{
    // Rank the distinct placeholder numbers, so the lowest takes the first value.
    QList<int> numbers;
    for (int i = 0, width = 0; i < pattern.length(); i++) {
        const int number = placeholderAt(pattern, i, width);
        if (number > 0 && !numbers.contains(number))
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    QString result;
    result.reserve(pattern.length() + 16 * values.count());
    for (int i = 0; i < pattern.length(); i++) {
        int width = 0;
        const int number = placeholderAt(pattern, i, width);
        const int rank = number > 0 ? numbers.indexOf(number) : -1;
        if (rank >= 0 && rank < values.count()) {
            result += values.at(rank);
            i += width - 1;
        } else {
            result += pattern.at(i);
        }
    }
    return result;
}
