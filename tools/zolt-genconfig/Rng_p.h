#pragma once
#include <QtGlobal>

// splitmix64: small, fast, and the same on every platform (std::random
// distributions are not). Every draw advances the one sequence, so callers
// draw in a fixed order for the same arguments to give the same machine.
class Rng
{
public:
    explicit Rng(quint64 seed) : state(seed * 0x2545F4914F6CDD1Dull + 0x9E3779B97F4A7C15ull) {}
    quint64 next()
    {
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double a, double b) { return a + (b - a) * uniform(); }
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    bool chance(double p) { return uniform() < p; }

private:
    quint64 state;
};
