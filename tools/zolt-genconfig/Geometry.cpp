/*
 * Plane vector helpers and the mapping from a distance along a line to a drawing point and
 * direction; a polyline needs setPolyline with at least two points before at or tangent.
 */
#include "Geometry_p.h"

#include <algorithm>
#include <cmath>

Pt operator+(Pt a, Pt b)
{
    return {a.x + b.x, a.y + b.y};
}

Pt operator-(Pt a, Pt b)
{
    return {a.x - b.x, a.y - b.y};
}

Pt operator*(Pt a, double k)
{
    return {a.x * k, a.y * k};
}

double norm(Pt a)
{
    return std::hypot(a.x, a.y);
}

Pt unit(Pt a)
{
    double n = norm(a);
    return n > 0 ? a * (1.0 / n) : Pt{1, 0};
}

Pt rotate(Pt a, double degrees)
{
    double r = degrees * kPi / 180.0;
    return {a.x * std::cos(r) - a.y * std::sin(r), a.x * std::sin(r) + a.y * std::cos(r)};
}

void Geometry::setPolyline(const std::vector<Pt> &points)
{
    v = points;
    cum.assign(1, 0);
    // A gap counts as at least 1 mm, so cum strictly grows and at never divides by zero.
    for (size_t i = 1; i < v.size(); ++i)
        cum.push_back(cum.back() + std::max(1LL, (long long)std::llround(norm(v[i] - v[i - 1]) * 1000.0)));
}

Pt Geometry::at(long long u) const
{
    if (circle) {
        double radius = double(circumference) / 1000.0 * 0.5 / kPi;
        double a = 2.0 * kPi * (double(u) / double(circumference)) - kPi / 2.0;
        return {radius * std::cos(a), radius * std::sin(a)};
    }
    // With cum 0, 5000, 8000 and u 6500, i is 2 and t is 0.5; the clamp makes u 8000 give the last
    // vertex.
    size_t i = size_t(std::upper_bound(cum.begin(), cum.end(), u) - cum.begin());
    i = std::min(std::max<size_t>(i, 1), cum.size() - 1);
    double t = double(u - cum[i - 1]) / double(cum[i] - cum[i - 1]);
    return v[i - 1] + (v[i] - v[i - 1]) * t;
}

Pt Geometry::tangent(long long u) const
{
    if (circle) {
        double a = 2.0 * kPi * (double(u) / double(circumference)) - kPi / 2.0;
        return {-std::sin(a), std::cos(a)};
    }
    // Takes the direction between points 1 m either side, cut at the line's ends.
    return unit(at(std::min(u + 1000, length())) - at(std::max(u - 1000, 0LL)));
}
