#pragma once
// Plane geometry of the synthetic lines. Lengths along a line in
// millimetres, drawing points in metres.
#include <vector>

constexpr double kPi = 3.14159265358979323846;

struct Pt {
    double x = 0;
    double y = 0;
};

Pt operator+(Pt a, Pt b);
Pt operator-(Pt a, Pt b);
Pt operator*(Pt a, double k);
double norm(Pt a);
// Direction of a, (1, 0) for the null vector.
Pt unit(Pt a);
Pt rotate(Pt a, double degrees);

// Drawing geometry of a line: a polyline, or for a ring the circle on which
// the circular-machine format puts its elements (position 0 at the bottom,
// positions growing counter-clockwise).
struct Geometry {
    bool circle = false;
    long long circumference = 0;
    std::vector<Pt> v;
    std::vector<long long> cum; // distance of each vertex from the first

    long long length() const { return circle ? circumference : cum.back(); }
    void setPolyline(const std::vector<Pt> &points);
    Pt at(long long u) const;
    Pt tangent(long long u) const;
};
