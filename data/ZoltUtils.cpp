/*
 * Supplies three independent helpers: strict parsing of float attributes, linear interpolation of
 * coordinates between two devices, and filling of numbered placeholders in a text. None keeps
 * state between calls.
 */
#include "ZoltUtils.h"

#include "Eqp.h"

#include <algorithm>
#include <cmath>

bool ZoltUtils::parseFloatValue(const QString &attributeName, const QString &value, float &result,
                                QString &errorMessage)
{
    bool ok = false;
    const float v = value.toFloat(&ok);
    // Infinity and NaN are refused: positions must stay comparable for ordering.
    if (!ok || !std::isfinite(v)) {
        // A refused value still sets result to 0, so the caller must go by the return value.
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
    // With starts 10 and 20, x from 0 to 4 and position 15, this gives 0 + 4 / 10 * 5 = 2. A
    // position outside the two starts extrapolates along the same line.
    x = x1 + (eqp2->getStartX() - x1) / (s2 - s1) * (position - s1);
    y = y1 + (eqp2->getStartY() - y1) / (s2 - s1) * (position - s1);
}

namespace {
// Placeholder number at pattern[i] ('%' followed by one or two digits, not 0); 0 if none.
int placeholderAt(const QString &pattern, int i, int &width)
{
    const int n = pattern.length();
    if (pattern.at(i) != QLatin1Char('%') || i + 1 >= n || !pattern.at(i + 1).isDigit())
        return 0;
    int number = pattern.at(i + 1).digitValue();
    width = 2;
    // At most two digits are taken: "%123" is placeholder 12 followed by a literal 3.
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
        // Pattern "%3-%1" with values a, b ranks 1 and 3 as 0 and 1 and gives "b-a". A placeholder
        // ranked beyond the values stays in the text.
        if (rank >= 0 && rank < values.count()) {
            result += values.at(rank);
            // The loop's own increment skips the last character. Inserted text is not scanned
            // again, so a '%1' inside a value stays literal.
            i += width - 1;
        } else {
            result += pattern.at(i);
        }
    }
    return result;
}
