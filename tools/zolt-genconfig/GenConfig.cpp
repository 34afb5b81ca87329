#include "GenConfig.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;
// Mean distance between surveyed elements along a line, in millimetres.
constexpr long long kSpacing = 1100;
// Circumference of the largest ring, in millimetres.
constexpr long long kMaxRing = 26659000;

// splitmix64: small, fast, and the same on every platform (std::random
// distributions are not).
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

struct Pt {
    double x = 0;
    double y = 0;
};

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

// Drawing geometry of a line: a polyline, or for a ring the circle on which
// the circular-machine format puts its elements (position 0 at the bottom,
// positions growing counter-clockwise). Lengths in millimetres, points in metres.
struct Geometry {
    bool circle = false;
    long long circumference = 0;
    std::vector<Pt> v;
    std::vector<long long> cum;

    long long length() const { return circle ? circumference : cum.back(); }
    void setPolyline(const std::vector<Pt> &points)
    {
        v = points;
        cum.assign(1, 0);
        for (size_t i = 1; i < v.size(); ++i)
            cum.push_back(cum.back() +
                          std::max(1LL, (long long)std::llround(norm(v[i] - v[i - 1]) * 1000.0)));
    }
    Pt at(long long u) const
    {
        if (circle) {
            double radius = double(circumference) / 1000.0 * 0.5 / kPi;
            double a = 2.0 * kPi * (double(u) / double(circumference)) - kPi / 2.0;
            return {radius * std::cos(a), radius * std::sin(a)};
        }
        size_t i = size_t(std::upper_bound(cum.begin(), cum.end(), u) - cum.begin());
        i = std::min(std::max<size_t>(i, 1), cum.size() - 1);
        double t = double(u - cum[i - 1]) / double(cum[i] - cum[i - 1]);
        return v[i - 1] + (v[i] - v[i - 1]) * t;
    }
    Pt tangent(long long u) const
    {
        if (circle) {
            double a = 2.0 * kPi * (double(u) / double(circumference)) - kPi / 2.0;
            return {-std::sin(a), std::cos(a)};
        }
        return unit(at(std::min(u + 1000, length())) - at(std::max(u - 1000, 0LL)));
    }
};

struct SurveyElem {
    std::string name;
    std::string func;
    long long start = 0; // partition coordinates, mm
    long long end = 0;
    bool coords = true;
    Pt startPoint;
    Pt endPoint;
};

struct Partition {
    std::string name;
    std::vector<SurveyElem> main;
    std::vector<SurveyElem> extra;
};

// One part of a line: line-order distance [u0, u1] maps onto partition
// coordinates [a, b], backwards when reversed.
struct GPart {
    int partition = -1;
    long long u0 = 0;
    long long u1 = 0;
    long long a = 0;
    bool reverse = false;
    bool reverseBeam = false;
    long long toPos(long long u) const { return reverse ? a + (u1 - u0) - (u - u0) : a + (u - u0); }
};

struct Conn {
    bool set = false;
    std::string partition;
    long long pos = 0;
    const char *type = "";
    char vac = 0;
};

struct GLine {
    std::string name;
    std::string description;
    std::string dataPart;
    std::string startTag;
    std::string endTag;
    std::string mainPart;
    bool circle = false;
    bool hideOnMainView = false;
    bool autoTag = false;
    double turnAngle = 0;
    double resize = 1;
    char vacType = 0;
    std::vector<GPart> parts;
    Geometry geo;
    Conn start;
    Conn finish;
    std::set<long long> used;     // 0.1 m buckets taken by devices
    long long spacing = kSpacing; // mean distance between surveyed elements
    int sectors = 0;
    int devices = 0;
};

struct Source {
    std::string name;
    int index = -1;
};

struct Device {
    std::string name;
    std::string ename;
    std::string nature;
    std::string partition;
    long long pos = 0;
    long long u = 0; // line order, for writing devices of a line in order
    std::string sector1;
    std::string sector2;
    std::string mainPart;
    std::string master;
    std::string widgetSet;
    std::string labelBefore;
    std::string labelAfter;
    std::string target;
    std::string topMost;
    int skip = -1;
    std::vector<Source> sources;
};

struct SectorDef {
    std::string name;
    std::string domain;
    std::string eqpName;
    std::string widgetSet;
    std::vector<std::string> mainParts;
    long long start = 0;
    long long end = 0;
    int outer = -1;
};

struct MainPartDef {
    std::string name;
    long long start = 0;
    long long end = 0;
};

// Attribute-level XML writer into one buffer: a few hundred thousand
// elements are written in well under a second.
class Xml
{
public:
    std::string s;

    void begin(int indent, const char *tag)
    {
        s.append(size_t(indent), ' ');
        s += '<';
        s += tag;
    }
    Xml &a(const char *name, const std::string &value)
    {
        s += ' ';
        s += name;
        s += "=\"";
        for (char c : value) {
            switch (c) {
            case '&':
                s += "&amp;";
                break;
            case '<':
                s += "&lt;";
                break;
            case '>':
                s += "&gt;";
                break;
            case '"':
                s += "&quot;";
                break;
            default:
                s += c;
            }
        }
        s += '"';
        return *this;
    }
    // A length or coordinate in millimetres, written in metres.
    Xml &mm(const char *name, long long v)
    {
        s += ' ';
        s += name;
        s += "=\"";
        if (v < 0) {
            s += '-';
            v = -v;
        }
        s += std::to_string(v / 1000);
        int frac = int(v % 1000);
        if (frac) {
            char buf[5] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10), 0};
            int n = 4;
            while (buf[n - 1] == '0')
                --n;
            s.append(buf, size_t(n));
        }
        s += '"';
        return *this;
    }
    Xml &m(const char *name, double metres) { return mm(name, std::llround(metres * 1000.0)); }
    Xml &i(const char *name, long long v) { return a(name, std::to_string(v)); }
    void end() { s += "/>\n"; }
    void open() { s += ">\n"; }
    void close(int indent, const char *tag)
    {
        s.append(size_t(indent), ' ');
        s += "</";
        s += tag;
        s += ">\n";
    }
};

std::string pad(long long n, int width)
{
    std::string t = std::to_string(n);
    if (int(t.size()) < width)
        t.insert(0, size_t(width - int(t.size())), '0');
    return t;
}

int atLeast(int minimum, double value)
{
    return std::max(minimum, int(std::lround(value)));
}

class Generator
{
public:
    Generator(const GenConfigOptions &o) : opt(o), rng(o.seed) {}

    bool run(GenConfigSummary *summary, QString *error);

private:
    const GenConfigOptions opt;
    Rng rng;
    bool kyr = false;
    std::string machine;
    std::vector<Partition> partitions;
    std::vector<GLine> lines;
    std::vector<Device> devices;     // in file order
    std::vector<Device> controllers; // devices without a place on a line
    std::vector<SectorDef> sectors;
    std::vector<MainPartDef> mainParts;
    std::vector<std::string> ctrlOfMainPart;
    // Vacuum common configuration (ring format)
    long long ringLength = 0;
    std::vector<long long> ips;
    std::vector<std::pair<long long, long long>> arcs;
    struct Region {
        long long start, end;
        const char *type;
    };
    std::vector<Region> regions;
    long long counter = 0;
    int surveyCount = 0;

    std::string uniqueName(const std::string &prefix, char sep, char letter)
    {
        std::string n = prefix + sep + pad(++counter, 6);
        if (letter) {
            n += '.';
            n += letter;
        }
        return n;
    }
    int addPartition(const std::string &name)
    {
        partitions.push_back(Partition{name, {}, {}});
        return int(partitions.size()) - 1;
    }
    int mainPartIndex(const std::string &name) const
    {
        for (size_t i = 0; i < mainParts.size(); ++i)
            if (mainParts[i].name == name)
                return int(i);
        return -1;
    }
    SectorDef &newSector(const std::string &name, const std::vector<std::string> &mps, const char *domain,
                         long long start, long long end)
    {
        SectorDef s;
        s.name = name;
        s.mainParts = mps;
        s.domain = domain;
        s.start = start;
        s.end = end;
        if (rng.chance(0.75)) {
            s.eqpName = "PCO_" + name;
            s.widgetSet = "WS_PCO";
        }
        if (rng.chance(0.1))
            s.outer = 0;
        sectors.push_back(s);
        return sectors.back();
    }

    void splitIntoParts(GLine &line, long long length, int nParts, double reverseChance,
                        const std::string &specialPartName = std::string(), int specialIndex = -1);
    void survey(GLine &line, const std::vector<std::pair<long long, long long>> *warmZones, bool kyrRing);
    long long claim(GLine &line, long long u, long long lo, long long hi);
    void place(const GLine &line, long long u, Device &d) const;
    Device makeDevice(const char *nature, char letter, const std::string &sector, const std::string &mainPart,
                      const char *widgetSet);
    void nonBorderDevices(GLine &line, long long u, const std::string &sector, const std::string &mainPart,
                          char letter, std::vector<Device> &out, bool pumps);
    void straightSectors(GLine &line, const std::string &inherited, char letter, char otherLetter);
    void addControllers();
    void addSources(std::vector<Device> &lineDevices);

    void buildKyrRing(int nLines);
    void buildLinesMachine(int nLines);
    void ringMainParts(const std::string &prefix, int n, long long circumference, long long shift);
    std::vector<std::string> mainPartsOfSpan(long long ts, long long te, long long circumference,
                                             long long shift, int n) const;

    std::string configXml() const;
    std::string surveyXml(bool extra) const;
    std::string vacConfigXml() const;
    std::string eqpXml() const;
    void writeDevice(Xml &x, const Device &d) const;

    // Scaled counts
    int nSurvey = 0, nDevices = 0, nSectors = 0, nMainParts = 0;
    int ringMainPartCount = 0;
    std::vector<std::string> lineMainParts;
};

// Cuts a straight line of the given length into parts, each on its own
// survey partition with its own coordinate origin.
void Generator::splitIntoParts(GLine &line, long long length, int nParts, double reverseChance,
                               const std::string &specialPartName, int specialIndex)
{
    std::vector<double> w;
    double total = 0;
    for (int i = 0; i < nParts; ++i) {
        w.push_back(rng.uniform(0.6, 1.4));
        total += w.back();
    }
    long long u = 0;
    for (int i = 0; i < nParts; ++i) {
        GPart p;
        std::string pname = i == specialIndex ? specialPartName : line.name + ".P" + std::to_string(i + 1);
        p.partition = addPartition(pname);
        p.u0 = u;
        p.u1 = i == nParts - 1 ? length : u + std::llround(double(length) * w[size_t(i)] / total);
        p.a = (long long)rng.below(3000) * 1000 + 100000;
        p.reverse = rng.chance(reverseChance);
        p.reverseBeam = rng.chance(0.05);
        u = p.u1;
        line.parts.push_back(p);
    }
}

// Surveyed elements along the whole line at about kSpacing apart. Every
// twentieth element goes to the extra survey file.
void Generator::survey(GLine &line, const std::vector<std::pair<long long, long long>> *warmZones,
                       bool kyrRing)
{
    for (const GPart &p : line.parts) {
        Partition &part = partitions[size_t(p.partition)];
        long long u = p.u0 + std::llround(rng.uniform(0.05, 0.4) * double(line.spacing));
        int inPart = 0;
        while (u < p.u1 - 20 || inPart < 2) {
            if (u >= p.u1 - 20) // a very short part still gets two elements
                u = p.u0 + (p.u1 - p.u0) * (inPart + 1) / 3;
            bool warm = !kyrRing;
            if (warmZones) {
                warm = false;
                for (const auto &z : *warmZones)
                    warm = warm || (u >= z.first && u <= z.second);
            }
            int kind = rng.below(100);
            const char *prefix;
            double factor;
            bool func = true;
            if (kind < 30) {
                prefix = warm ? "MBW" : "MB";
                factor = 0.85;
            } else if (kind < 50) {
                prefix = warm ? "MQW" : "MQ";
                factor = 0.45;
            } else if (kind < 65) {
                prefix = "BPM";
                factor = 0;
                func = false;
            } else if (kind < 90) {
                prefix = "VC";
                factor = 0.7;
                func = false;
            } else {
                prefix = "MCS";
                factor = 0.1;
            }
            long long len = std::llround(factor * double(line.spacing) * rng.uniform(0.8, 1.2));
            if (u + len > p.u1 - 5)
                len = 0;
            SurveyElem e;
            ++counter;
            e.name = std::string(prefix) + "." + pad(counter, 6);
            if (func)
                e.func = std::string(prefix) + std::to_string(counter);
            long long s0 = p.toPos(u), s1 = p.toPos(u + len);
            e.start = std::min(s0, s1);
            e.end = std::max(s0, s1);
            // The start point is the one at the smaller partition coordinate;
            // the reader swaps the two on a reversed part.
            Pt a = line.geo.at(u), b = line.geo.at(u + len);
            e.startPoint = p.reverse ? b : a;
            e.endPoint = p.reverse ? a : b;
            ++surveyCount;
            ++inPart;
            if (surveyCount % 20 == 0) {
                // In the circular-machine format the ring's coordinates come
                // from the positions; the extra file leaves them out.
                e.coords = !kyrRing;
                part.extra.push_back(e);
            } else {
                part.main.push_back(e);
            }
            u += std::max(1LL, std::llround(double(line.spacing) * rng.uniform(0.6, 1.4)));
        }
    }
}

// A device position on the line, at least 0.1 m from every other device and
// from part ends, inside [lo, hi]. Circular lines wrap.
long long Generator::claim(GLine &line, long long u, long long lo, long long hi)
{
    long long len = line.geo.length();
    for (int tries = 0; tries < 100000; ++tries) {
        if (line.circle)
            u = ((u % len) + len) % len;
        else if (u > hi)
            u = lo + (u - hi) % std::max(1LL, hi - lo);
        bool nearEnd = false;
        for (const GPart &p : line.parts)
            nearEnd = nearEnd || std::llabs(u - p.u0) < 200 || std::llabs(u - p.u1) < 200;
        long long bucket = u / 100;
        if (!nearEnd && !line.used.count(bucket) && !line.used.count(bucket - 1) &&
            !line.used.count(bucket + 1)) {
            line.used.insert(bucket);
            return u;
        }
        u += 137;
    }
    return u;
}

void Generator::place(const GLine &line, long long u, Device &d) const
{
    for (const GPart &p : line.parts) {
        if (u >= p.u0 && u <= p.u1) {
            d.partition = partitions[size_t(p.partition)].name;
            d.pos = p.toPos(u);
            d.u = u;
            return;
        }
    }
}

Device Generator::makeDevice(const char *nature, char letter, const std::string &sector,
                             const std::string &mainPart, const char *widgetSet)
{
    Device d;
    d.nature = nature;
    d.name = uniqueName(nature, '_', letter);
    d.ename = d.name;
    std::replace(d.ename.begin(), d.ename.end(), '_', '.');
    d.sector1 = sector;
    d.mainPart = mainPart;
    d.widgetSet = widgetSet;
    int r = rng.below(100);
    if (r < 3)
        d.skip = 1;
    else if (r < 6)
        d.skip = 0;
    if (rng.chance(0.2))
        d.topMost = "TOP_" + mainPart;
    if (rng.chance(0.02))
        d.labelBefore = "L" + std::to_string(counter);
    if (rng.chance(0.02))
        d.labelAfter = "R" + std::to_string(counter);
    if (rng.chance(0.05))
        d.target = "T" + std::to_string(counter);
    return d;
}

// One gauge or pump in a sector at line distance u (already claimed).
void Generator::nonBorderDevices(GLine &line, long long u, const std::string &sector,
                                 const std::string &mainPart, char letter, std::vector<Device> &out,
                                 bool pumps)
{
    int kind = rng.below(100);
    Device d;
    if (pumps && kind < 35) {
        d = makeDevice("VPI", letter, sector, mainPart, "WS_PUMP");
        int mp = mainPartIndex(mainPart);
        if (mp >= 0)
            d.master = ctrlOfMainPart[size_t(mp)];
    } else if (kind < 70) {
        d = makeDevice("VGP", letter, sector, mainPart, "WS_GAUGE");
    } else if (kind < 90) {
        d = makeDevice("VGR", letter, sector, mainPart, "WS_GAUGE");
    } else {
        d = makeDevice("VPG", letter, sector, mainPart, rng.chance(0.5) ? "WS_ALL" : "WS_SRC");
    }
    place(line, u, d);
    out.push_back(d);
}

// Valves get as interlock sources the nearest gauges on each side.
void Generator::addSources(std::vector<Device> &lineDevices)
{
    std::sort(lineDevices.begin(), lineDevices.end(),
              [](const Device &a, const Device &b) { return a.u < b.u; });
    for (size_t i = 0; i < lineDevices.size(); ++i) {
        Device &d = lineDevices[i];
        if (d.nature != "VVS")
            continue;
        int index = 0;
        for (int dir = -1; dir <= 1; dir += 2) {
            for (long long j = (long long)i + dir; j >= 0 && j < (long long)lineDevices.size(); j += dir) {
                const Device &g = lineDevices[size_t(j)];
                if (g.nature == "VGP" || g.nature == "VGR") {
                    Source s;
                    s.name = g.name;
                    s.index = rng.chance(0.8) ? index++ : -1;
                    d.sources.push_back(s);
                    break;
                }
            }
        }
    }
}

// Sectors of a straight line: nSect stretches separated by valves, with
// gauges and pumps inside. The first sector may be the parent's sector at
// the connection point (the child line then continues it).
void Generator::straightSectors(GLine &line, const std::string &inherited, char letter, char otherLetter)
{
    long long len = line.geo.length();
    long long lo = std::max(2000LL, len / 50), hi = len - lo;
    int nSect = std::max(1, line.sectors);
    std::vector<long long> borders;
    for (int i = 1; i < nSect; ++i) {
        long long u = lo + (hi - lo) * i / nSect + std::llround(rng.uniform(-0.2, 0.2) * kSpacing);
        borders.push_back(claim(line, u, lo, hi));
    }
    std::sort(borders.begin(), borders.end());
    std::vector<std::string> names;
    for (int i = 0; i < nSect; ++i) {
        if (i == 0 && !inherited.empty()) {
            names.push_back(inherited);
            continue;
        }
        std::string name = line.name + "_S" + pad(i + 1, 3);
        names.push_back(name);
        Device tmp;
        long long s = i == 0 ? 0 : borders[size_t(i - 1)];
        long long e = i == nSect - 1 ? len : borders[size_t(i)];
        place(line, s, tmp);
        long long ps = tmp.pos;
        place(line, e, tmp);
        newSector(name, {line.mainPart}, "TRANSFER", std::min(ps, tmp.pos), std::max(ps, tmp.pos));
    }
    std::vector<Device> out;
    for (size_t i = 0; i < borders.size(); ++i) {
        Device d = makeDevice("VVS", letter, names[i], line.mainPart, "WS_VALVE");
        d.sector2 = names[i + 1];
        place(line, borders[i], d);
        out.push_back(d);
    }
    // A device in the inherited sector belongs to that sector's main part.
    std::string inheritedMp = line.mainPart;
    for (const SectorDef &sd : sectors)
        if (!inherited.empty() && sd.name == inherited)
            inheritedMp = sd.mainParts.front();
    int nNon = std::max(0, line.devices - int(borders.size()));
    for (int k = 0; k < nNon; ++k) {
        long long u = claim(line, std::llround(rng.uniform(double(lo), double(hi))), lo, hi);
        size_t s = size_t(std::upper_bound(borders.begin(), borders.end(), u) - borders.begin());
        char l = (otherLetter && rng.chance(0.3)) ? otherLetter : letter;
        nonBorderDevices(line, u, names[s], s == 0 ? inheritedMp : line.mainPart, l, out, true);
    }
    addSources(out);
    devices.insert(devices.end(), out.begin(), out.end());
}

void Generator::ringMainParts(const std::string &prefix, int n, long long circumference, long long shift)
{
    for (int j = 0; j < n; ++j) {
        MainPartDef m;
        m.name = prefix + pad(j + 1, 2);
        m.start = ((circumference * j / n - shift) % circumference + circumference) % circumference;
        m.end = (circumference * (j + 1) / n - shift) % circumference;
        mainParts.push_back(m);
    }
}

// Main parts met by a stretch [ts, te] of the ring (unwrapped coordinates),
// in ring order. Main part j covers [C*j/n - shift, C*(j+1)/n - shift).
std::vector<std::string> Generator::mainPartsOfSpan(long long ts, long long te, long long circumference,
                                                    long long shift, int n) const
{
    std::vector<std::string> out;
    long long k0 = (ts + shift) * n / circumference;
    long long k1 = (te + shift) * n / circumference;
    for (long long k = k0; k <= k1 && k < k0 + n; ++k)
        out.push_back(mainParts[size_t(k % n)].name);
    return out;
}

// One controller per main part (the master of its pumps), and a few more
// without a place on a line.
void Generator::addControllers()
{
    for (const MainPartDef &m : mainParts) {
        Device c = makeDevice("VRPI", 0, std::string(), m.name, "WS_SRC");
        c.sector1.clear();
        controllers.push_back(c);
        ctrlOfMainPart.push_back(c.name);
    }
}

// The circular machine in its own format: one ring partition with two beams
// that cross around each interaction point, insulation sectors, and
// straight lines that leave the ring, join it, bypass it or stand alone.
void Generator::buildKyrRing(int nLines)
{
    machine = "SYNRING";
    const double S = opt.scale;
    const int nIP = S >= 0.05 ? 8 : 4;
    // No ring is longer than a real large machine: beyond scale 1 the
    // elements stand closer instead, so that the files grow with the number
    // of items only (positions keep their number of digits).
    long long C =
        std::max<long long>(std::min(std::llround(0.6 * nSurvey) * kSpacing, kMaxRing), nIP * 80000LL);
    C = C / 1000 * 1000;
    ringLength = C;
    const long long oct = C / nIP;
    const long long w = oct * 6 / 100; // half width of a crossing region

    ringMainPartCount = std::max(2, int(std::lround(0.6 * nMainParts)));
    const long long shift = w / 2; // main part 1 runs across the origin
    ringMainParts("RMP", ringMainPartCount, C, shift);
    int nLineMp = std::max(1, nMainParts - ringMainPartCount);
    for (int j = 0; j < nLineMp; ++j) {
        MainPartDef m;
        m.name = "TMP" + pad(j + 1, 2);
        m.start = 0;
        m.end = 1000000;
        mainParts.push_back(m);
        lineMainParts.push_back(m.name);
    }
    addControllers();

    for (int k = 0; k < nIP; ++k) {
        long long ip = oct * k;
        ips.push_back(ip);
        arcs.push_back({ip + w * 2, ip + oct - w * 2});
    }
    // Beam locations: a crossing region around each interaction point (the
    // first one across the origin), blue and red outside alternately.
    std::vector<std::pair<long long, long long>> crossZones; // unwrapped
    for (int k = 0; k < nIP; ++k) {
        long long ip = oct * k;
        regions.push_back({(ip - w + C) % C, ip + w, "CROSS"});
        regions.push_back({ip + w, ip + oct - w, k % 2 ? "RED_OUT" : "BLUE_OUT"});
        crossZones.push_back({ip - w, ip + w});
        crossZones.push_back({ip + C - w, ip + C + w});
    }

    GLine ring;
    ring.name = "RING";
    ring.description = "Synthetic ring with two beams";
    ring.dataPart = "SYN";
    ring.circle = true;
    ring.autoTag = true;
    ring.startTag = "IP1";
    ring.endTag = "IP1";
    ring.geo.circle = true;
    ring.geo.circumference = C;
    ring.spacing = std::min(kSpacing, C / std::max(1LL, (long long)std::llround(0.6 * nSurvey)));
    GPart rp;
    rp.partition = addPartition("RING");
    rp.u0 = 0;
    rp.u1 = C;
    rp.a = 0;
    ring.parts.push_back(rp);
    survey(ring, &crossZones, true);

    const double T = 0.6 * nSectors;
    const int nIns = atLeast(2, 0.15 * T);
    const int c = atLeast(3, 0.1 * T / nIP); // room for X and C borders
    const int r = atLeast(3, 0.375 * T / nIP);
    const int ringSectors = nIns + nIP * (c + 2 * r);
    const int perSector = std::max(1, int(std::lround((0.6 * nDevices - ringSectors) / ringSectors)));

    std::vector<Device> out;
    auto mps = [&](long long ts, long long te) {
        return mainPartsOfSpan(ts, te, C, shift, ringMainPartCount);
    };
    auto mpAt = [&](long long t) { return mps(t, t).front(); };
    auto wrap = [&](long long t) { return ((t % C) + C) % C; };
    auto border = [&](const char *nature, char letter, const std::string &s1, const std::string &s2,
                      long long t, const char *ws) {
        long long u = claim(ring, wrap(t), 0, C);
        Device d = makeDevice(nature, letter, s1, mpAt(u < w ? u + C : u), ws);
        d.sector2 = s2;
        place(ring, u, d);
        out.push_back(d);
        return u;
    };
    // Gauges and pumps inside a sector span [ts, te] (unwrapped) on one beam.
    auto fill = [&](const std::string &sector, long long ts, long long te, char letter, int count) {
        for (int k = 0; k < count; ++k) {
            long long t = std::llround(rng.uniform(double(ts + 300), double(te - 300)));
            long long u = claim(ring, wrap(t), 0, C);
            long long tu = u + (t >= C ? C : 0);
            if (tu <= ts || tu >= te) // pushed out of the span by a neighbour: skip
                continue;
            nonBorderDevices(ring, u, sector, mpAt(tu), letter, out, letter != 'M' && letter != 'Q');
        }
    };

    // Beam sectors, walking the zones from the end of the crossing region at
    // the origin: out zone k (red and blue apart), then crossing zone k+1.
    std::vector<std::string> crossNames(size_t(nIP * c));
    for (size_t i = 0; i < crossNames.size(); ++i)
        crossNames[i] = "SX_" + pad((long long)i + 1, 4) + ".X";
    std::vector<long long> crossStart(crossNames.size()), crossEnd(crossNames.size());
    int redNo = 0, blueNo = 0;
    for (int k = 0; k < nIP; ++k) {
        long long t0 = oct * k + w, t1 = oct * (k + 1) - w;
        const std::string &prevCross = crossNames[size_t(((k + nIP - 1) % nIP) * c + c - 1)];
        const std::string &nextCross = crossNames[size_t(k * c)];
        std::vector<std::string> red, blue;
        for (int i = 0; i < r; ++i) {
            red.push_back("SR_" + pad(++redNo, 4) + ".R");
            blue.push_back("SB_" + pad(++blueNo, 4) + ".B");
        }
        long long margin = std::max(1500LL, (t1 - t0) / (8 * r));
        std::vector<long long> rb, bb; // red and blue borders, in and out included
        rb.push_back(border("VVGS", 'R', prevCross, red[0], t0 + margin, "WS_VALVE"));
        bb.push_back(border("VVGS", 'B', prevCross, blue[0], t0 + margin + 450, "WS_VALVE"));
        if (k == 0)
            crossEnd.back() = t0 + margin + C;
        for (int i = 1; i < r; ++i) {
            long long t = t0 + margin + (t1 - t0 - 2 * margin) * i / r;
            // Every other zone's first red border is a device of type D: the red
            // borders of its two sectors are then found from the neighbours.
            bool typeD = i == 1 && k % 2 == 1 && r >= 3;
            rb.push_back(
                border("VVGS", typeD ? 'D' : 'R', red[size_t(i - 1)], red[size_t(i)], t, "WS_VALVE"));
            bb.push_back(border("VVGS", 'B', blue[size_t(i - 1)], blue[size_t(i)], t + 370, "WS_VALVE"));
        }
        rb.push_back(border("VVGS", 'R', red.back(), nextCross, t1 - margin - 450, "WS_VALVE"));
        bb.push_back(border("VVGS", 'B', blue.back(), nextCross, t1 - margin, "WS_VALVE"));
        crossStart[size_t(k * c)] = t1 - margin - 450;
        for (int i = 0; i < r; ++i) {
            long long ts = t0 + margin + (t1 - t0 - 2 * margin) * i / r;
            long long te =
                i == r - 1 ? t1 - margin - 450 : t0 + margin + (t1 - t0 - 2 * margin) * (i + 1) / r;
            newSector(red[size_t(i)], mps(ts, te), "RING", ts, te);
            newSector(blue[size_t(i)], mps(ts + 450, te + 370), "RING", ts + 450, te + 370);
            fill(red[size_t(i)], ts + 500, te - 500, 'R', perSector);
            fill(blue[size_t(i)], ts + 950, te - 500, 'B', perSector);
        }
        // Crossing zone k+1: one vacuum chamber for both beams.
        const long long x0 = t1;
        for (int j = 1; j < c; ++j) {
            long long t = x0 + 2 * w * j / c;
            size_t idx = size_t(k * c + j);
            border("VVGS", j % 3 == 2 ? 'C' : 'X', crossNames[idx - 1], crossNames[idx], t, "WS_VALVE");
            crossEnd[idx - 1] = t;
            crossStart[idx] = t;
        }
        if (k + 1 < nIP)
            crossEnd[size_t(k * c + c - 1)] = oct * (k + 1) + w + std::max(1500LL, (oct - 2 * w) / (8 * r));
    }
    for (size_t i = 0; i < crossNames.size(); ++i) {
        newSector(crossNames[i], mps(crossStart[i], crossEnd[i]), "RING", wrap(crossStart[i]),
                  wrap(crossEnd[i]));
        fill(crossNames[i], crossStart[i] + 500, crossEnd[i] - 500, 'X', perSector);
    }

    // Insulation vacuum: its own chain of sectors around the ring, cryostats
    // (M) in the arcs and warm stretches (Q) around the crossings. Each
    // sector's nominal limits stand a little off its border devices, so the
    // border correction moves them.
    std::vector<long long> ib;
    for (int j = 0; j < nIns; ++j) {
        long long t = w + C * (2 * j + 1) / (2 * nIns) + 777;
        ib.push_back(t);
    }
    auto inCross = [&](long long t) {
        long long p = wrap(t) % oct;
        return p < w || p > oct - w;
    };
    std::vector<std::string> ins;
    for (int j = 0; j < nIns; ++j)
        ins.push_back("SI_" + pad(j + 1, 4) + (inCross(ib[size_t(j)]) ? ".Q" : ".M"));
    for (int j = 0; j < nIns; ++j) {
        long long ts = ib[size_t(j)];
        long long te = j + 1 < nIns ? ib[size_t(j + 1)] : ib[0] + C;
        char letter = ins[size_t(j)].back();
        border("VVI", letter, ins[size_t((j + nIns - 1) % nIns)], ins[size_t(j)], ts, "WS_VALVE");
        newSector(ins[size_t(j)], mps(ts, te), "RING", wrap(ts + 1200), wrap(te - 600));
        fill(ins[size_t(j)], ts + 400, te - 400, letter, std::max(1, perSector / 2));
    }
    addSources(out);
    devices.insert(devices.end(), out.begin(), out.end());
    lines.push_back(ring);

    // Straight lines
    const int nStraight = nLines - 1;
    long long meanLen = std::max<long long>(60000, std::llround(0.4 * nSurvey) * kSpacing / nStraight);
    const double R = double(C) / 1000.0 * 0.5 / kPi;
    for (int i = 0; i < nStraight; ++i) {
        static const char *roles[] = {"INJ", "EXT", "BYP", "LIN", "EXT", "INJ", "BYP"};
        std::string role = roles[i % 7];
        GLine L;
        L.name = role + pad(i + 1, 2);
        L.dataPart = "SYN";
        L.mainPart = lineMainParts[size_t(i % int(lineMainParts.size()))];
        L.autoTag = rng.chance(0.5);
        L.startTag = "START_" + L.name;
        L.endTag = "END_" + L.name;
        L.hideOnMainView = rng.chance(0.1);
        long long len = std::max(40000LL, std::llround(double(meanLen) * rng.uniform(0.6, 1.4)));
        double lm = double(len) / 1000.0;
        // Connection points lie inside out zones, away from the crossings.
        long long tp = wrap(oct * rng.below(nIP) + w * 3 + std::llround(rng.uniform(0, double(oct - 6 * w))));
        Pt P = ring.geo.at(tp);
        Pt n = unit(P);
        std::vector<Pt> poly;
        if (role == "EXT") {
            L.description = "Extraction line";
            L.start = {true, "RING", tp, rng.chance(0.5) ? "RightOutput" : "LeftOutput",
                       rng.chance(0.5) ? 'R' : 'B'};
            Pt d = rotate(n, rng.uniform(-35, 35));
            poly = {P, P + d * (lm * 0.5), P + d * (lm * 0.5) + rotate(d, rng.uniform(-10, 10)) * (lm * 0.5)};
        } else if (role == "INJ") {
            L.description = "Injection line";
            L.finish = {true, "RING", tp, rng.chance(0.5) ? "LeftInput" : "RightInput",
                        rng.chance(0.5) ? 'R' : 'B'};
            Pt d = rotate(n, rng.uniform(-35, 35));
            poly = {P + d * (lm * 0.5) + rotate(d, rng.uniform(-10, 10)) * (lm * 0.5), P + d * (lm * 0.5), P};
        } else if (role == "BYP") {
            L.description = "Bypass of the ring";
            long long arc = std::min(len * 6 / 10, oct - 6 * w);
            long long te = wrap(tp + arc);
            Pt Q = ring.geo.at(te);
            double off = std::max(20.0, lm * 0.2);
            poly = {P, P + n * off, Q + unit(Q) * off, Q};
            L.start = {true, "RING", tp, "RightOutput", 0};
            L.finish = {true, "RING", te, "LeftInput", 0};
        } else {
            L.description = "Stand-alone line";
            Pt s = Pt{R + 500 + 300.0 * (i % 20), -R - 200 - 100.0 * (i / 20)};
            Pt d = rotate(Pt{1, 0}, rng.uniform(0, 360));
            poly = {s, s + d * (lm * 0.6), s + d * (lm * 0.6) + rotate(d, 15) * (lm * 0.4)};
            if (rng.chance(0.5))
                L.turnAngle = double(rng.below(180)) - 90;
            if (rng.chance(0.3))
                L.resize = 0.5 + 0.5 * rng.below(3);
        }
        L.geo.setPolyline(poly);
        splitIntoParts(L, L.geo.length(), 1 + rng.below(3), 0.2);
        survey(L, nullptr, false);
        lines.push_back(L);
    }
    long long totalLen = 0;
    for (int li = 1; li < nLines; ++li)
        totalLen += lines[size_t(li)].geo.length();
    const int lineSectors = std::max(nStraight, int(std::lround(0.4 * nSectors)));
    const int lineDevices = std::max(2 * nStraight, int(std::lround(0.4 * nDevices)));
    for (int li = 1; li < nLines; ++li) {
        GLine &L = lines[size_t(li)];
        double share = double(L.geo.length()) / double(totalLen);
        L.sectors = atLeast(1, lineSectors * share);
        L.devices = std::max(L.sectors + 1, int(std::lround(lineDevices * share)));
        straightSectors(L, std::string(), 0, 0);
    }
}

// Ordinary configuration: a circular line cut into partitions, and a tree of
// straight lines on it and on one another, with start and end connections of
// every type, a reversed part, a line of another data part, a TORVE2 part, a
// child line without devices and a line with a vacuum-type restriction.
void Generator::buildLinesMachine(int nLines)
{
    machine = "SYNLINES";
    const int nRingParts = opt.scale >= 0.05 ? 8 : 4;
    long long C =
        std::max<long long>(std::min(std::llround(0.5 * nSurvey) * kSpacing, kMaxRing), nRingParts * 60000LL);
    C = C / 1000 * 1000;
    ringMainPartCount = std::max(2, int(std::lround(0.5 * nMainParts)));
    const long long shift = C / ringMainPartCount / 3;
    ringMainParts("CMP", ringMainPartCount, C, shift);
    int nLineMp = std::max(1, nMainParts - ringMainPartCount);
    for (int j = 0; j < nLineMp; ++j) {
        MainPartDef m;
        m.name = "LMP" + pad(j + 1, 2);
        m.end = 500000;
        mainParts.push_back(m);
        lineMainParts.push_back(m.name);
    }
    addControllers();

    GLine ring;
    ring.name = "CIRCLE";
    ring.description = "Synthetic circular line";
    ring.dataPart = "SYN";
    ring.circle = true;
    ring.autoTag = true;
    ring.geo.circle = true;
    ring.geo.circumference = C;
    ring.spacing = std::min(kSpacing, C / std::max(1LL, (long long)std::llround(0.5 * nSurvey)));
    for (int j = 0; j < nRingParts; ++j) {
        GPart p;
        p.partition = addPartition("CIRCLE.S" + std::to_string(j + 1));
        p.u0 = C * j / nRingParts;
        p.u1 = C * (j + 1) / nRingParts;
        p.a = 1000000LL * (j + 1);
        ring.parts.push_back(p);
    }
    survey(ring, nullptr, false);

    // Ring sectors, cyclic: sector i runs from border i to border i+1, the
    // last one over the origin up to the first border.
    const int nRingSect = atLeast(4, 0.5 * nSectors);
    const int perSector = std::max(1, int(std::lround((0.5 * nDevices - nRingSect) / nRingSect)));
    std::vector<long long> rb;
    for (int i = 0; i < nRingSect; ++i)
        rb.push_back(claim(
            ring, C * (2 * i + 1) / (2 * nRingSect) + std::llround(rng.uniform(-0.3, 0.3) * kSpacing), 0, C));
    std::vector<std::string> rs;
    for (int i = 0; i < nRingSect; ++i)
        rs.push_back("SC_" + pad(i + 1, 4));
    std::vector<Device> out;
    auto mps = [&](long long ts, long long te) {
        return mainPartsOfSpan(ts, te, C, shift, ringMainPartCount);
    };
    for (int i = 0; i < nRingSect; ++i) {
        long long ts = rb[size_t(i)], te = i + 1 < nRingSect ? rb[size_t(i + 1)] : rb[0] + C;
        newSector(rs[size_t(i)], mps(ts, te), "CIRCLE", ring.parts[0].toPos(0) + ts,
                  ring.parts[0].toPos(0) + te);
        Device d = makeDevice("VVS", 0, rs[size_t((i + nRingSect - 1) % nRingSect)], mps(ts, ts).front(),
                              "WS_VALVE");
        d.sector2 = rs[size_t(i)];
        place(ring, ts, d);
        out.push_back(d);
        for (int k = 0; k < perSector; ++k) {
            long long t = std::llround(rng.uniform(double(ts + 300), double(te - 300)));
            long long u = claim(ring, t % C, 0, C);
            long long tu = u < ts ? u + C : u;
            if (tu <= ts || tu >= te)
                continue;
            nonBorderDevices(ring, u, rs[size_t(i)], mps(tu, tu).front(), 0, out, true);
        }
    }
    addSources(out);
    devices.insert(devices.end(), out.begin(), out.end());
    auto ringSectorAt = [&](long long u) {
        size_t k = size_t(std::upper_bound(rb.begin(), rb.end(), u) - rb.begin());
        return rs[k == 0 ? rs.size() - 1 : k - 1];
    };
    lines.push_back(ring);

    const int nStraight = nLines - 1;
    long long meanLen = std::max<long long>(60000, std::llround(0.5 * nSurvey) * kSpacing / nStraight);
    const double R = double(C) / 1000.0 * 0.5 / kPi;
    std::vector<std::string> inheritedOf(static_cast<size_t>(nLines));
    std::vector<char> letterOf(size_t(nLines), 0), otherLetterOf(size_t(nLines), 0);
    std::vector<bool> noDevices(size_t(nLines), false);
    // A point on an earlier line, away from its ends and part boundaries.
    auto pointOn = [&](int li, long long &u, std::string &partition, long long &pos) {
        GLine &P = lines[size_t(li)];
        long long len = P.geo.length();
        for (int tries = 0; tries < 50; ++tries) {
            u = std::llround(rng.uniform(0.15, 0.85) * double(len));
            bool ok = true;
            for (const GPart &p : P.parts)
                ok = ok && std::llabs(u - p.u0) > 3000 && std::llabs(u - p.u1) > 3000;
            if (ok)
                break;
        }
        Device tmp;
        place(P, u, tmp);
        partition = tmp.partition;
        pos = tmp.pos;
    };
    for (int i = 0; i < nStraight; ++i) {
        static const char *fixedRoles[] = {"EXT", "INJ", "BR", "LNK", "TORVE", "ORPH", "OTHER"};
        static const char *roles[] = {"EXT", "INJ", "BR", "LNK", "LIN", "BR", "EXT"};
        std::string role = i < 7 ? fixedRoles[i] : roles[i % 7];
        const int li = i + 1;
        GLine L;
        L.name = (role == "TORVE" || role == "OTHER" ? std::string("LIN")
                  : role == "ORPH"                   ? std::string("EXT")
                                                     : role) +
                 pad(i + 1, 2);
        L.dataPart = role == "OTHER" ? "OTHER" : "SYN";
        L.mainPart = lineMainParts[size_t(i % int(lineMainParts.size()))];
        L.autoTag = rng.chance(0.5) || i == 2;
        L.startTag = "START_" + L.name;
        L.endTag = "END_" + L.name;
        long long len = std::max(40000LL, std::llround(double(meanLen) * rng.uniform(0.6, 1.4)));
        double lm = double(len) / 1000.0;
        std::vector<Pt> poly;
        static const char *startTypes[] = {"LeftOutput", "RightOutput", "LeftInput", "RightInput"};
        static const char *endTypes[] = {"LeftInput", "RightInput", "LeftOutput", "RightOutput"};
        auto branchFrom = [&](int parent, bool inherit) {
            long long u, pos;
            std::string partition;
            pointOn(parent, u, partition, pos);
            GLine &P = lines[size_t(parent)];
            L.start = {true, partition, pos, startTypes[rng.below(4)], 0};
            Pt p0 = P.geo.at(u);
            Pt d = rotate(P.geo.tangent(u), (rng.chance(0.5) ? 1 : -1) * rng.uniform(25, 60));
            poly = {p0, p0 + d * (lm * 0.5),
                    p0 + d * (lm * 0.5) + rotate(d, rng.uniform(-10, 10)) * (lm * 0.5)};
            if (inherit && parent == 0)
                inheritedOf[size_t(li)] = ringSectorAt(u);
        };
        if (role == "EXT" || role == "ORPH") {
            L.description = role == "ORPH" ? "Child line without devices" : "Line leaving the circle";
            branchFrom(0, rng.chance(0.5));
            if (role == "ORPH") {
                noDevices[size_t(li)] = true;
                inheritedOf[size_t(li)].clear();
            }
            if (i == 0) { // devices of the red beam only cut this line into sectors
                L.vacType = 'R';
                letterOf[size_t(li)] = 'R';
                otherLetterOf[size_t(li)] = 'B';
                inheritedOf[size_t(li)].clear();
            }
        } else if (role == "INJ") {
            L.description = "Line joining the circle";
            long long u, pos;
            std::string partition;
            pointOn(0, u, partition, pos);
            L.finish = {true, partition, pos, endTypes[rng.below(4)], 0};
            Pt p1 = ring.geo.at(u);
            Pt d = rotate(unit(p1), rng.uniform(-40, 40));
            poly = {p1 + d * (lm * 0.5) + rotate(d, rng.uniform(-10, 10)) * (lm * 0.5), p1 + d * (lm * 0.5),
                    p1};
        } else if (role == "BR") {
            L.description = "Branch of a straight line";
            int parent = 1 + rng.below(li - 1);
            branchFrom(parent, false);
        } else if (role == "LNK") {
            // Starts on one line and ends on another: the end is the point of
            // the other lines nearest to the wanted length.
            L.description = "Link between two lines";
            int a = 1 + rng.below(li - 1);
            long long ua, pa;
            std::string parta;
            pointOn(a, ua, parta, pa);
            Pt A = lines[size_t(a)].geo.at(ua);
            double best = 1e300;
            int bl = -1;
            long long bu = 0, bp = 0;
            std::string bpart;
            for (int b = 0; b < li; ++b) {
                if (b == a)
                    continue;
                for (int k = 0; k < 8; ++k) {
                    long long ub, pb;
                    std::string partb;
                    pointOn(b, ub, partb, pb);
                    double dist = norm(lines[size_t(b)].geo.at(ub) - A);
                    double score = std::fabs(dist - lm);
                    if (dist > 50 && score < best) {
                        best = score;
                        bl = b;
                        bu = ub;
                        bp = pb;
                        bpart = partb;
                    }
                }
            }
            if (bl < 0) { // nothing far enough: end on the circle
                bl = 0;
                pointOn(0, bu, bpart, bp);
            }
            L.start = {true, parta, pa, startTypes[rng.below(4)], 0};
            L.finish = {true, bpart, bp, endTypes[rng.below(4)], 0};
            Pt B = lines[size_t(bl)].geo.at(bu);
            Pt mid = (A + B) * 0.5 + rotate(unit(B - A), 90) * (norm(B - A) * 0.2);
            poly = {A, mid, B};
        } else {
            L.description = role == "TORVE" ? "Line with the TORVE2 tank" : "Stand-alone line";
            Pt s = Pt{R + 500 + 300.0 * (i % 20), R + 200 + 100.0 * (i / 20)};
            Pt d = rotate(Pt{1, 0}, rng.uniform(0, 360));
            poly = {s, s + d * (lm * 0.6), s + d * (lm * 0.6) + rotate(d, 15) * (lm * 0.4)};
            if (rng.chance(0.5))
                L.turnAngle = double(rng.below(180)) - 90;
            if (rng.chance(0.3))
                L.resize = 0.5 + 0.5 * rng.below(3);
        }
        L.geo.setPolyline(poly);
        if (role == "TORVE") {
            splitIntoParts(L, L.geo.length(), 3, 0.0, "TORVE2", 1);
        } else {
            splitIntoParts(L, L.geo.length(), 1 + rng.below(3), 0.2);
            if (i == 2) // at least one reversed part
                L.parts.front().reverse = true;
        }
        survey(L, nullptr, false);
        if (role == "TORVE") {
            // Tank elements of the TORVE2 part: three groups merged by the
            // reader, and names it must leave alone.
            const GPart &p = L.parts[1];
            Partition &part = partitions[size_t(p.partition)];
            const char *names[] = {"WUHR12", "WUHR15", "WUHR18", "WUHR21", "WUHR9", "WUHR27",
                                   "WUHR33", "WUHR40", "WUHR1X", "WUHR35", "WUHR10"};
            int n = int(sizeof(names) / sizeof(names[0]));
            for (int k = 0; k < n; ++k) {
                SurveyElem e;
                e.name = names[k];
                long long u = p.u0 + (p.u1 - p.u0) * (k + 1) / (n + 1) + 333;
                long long s0 = p.toPos(u), s1 = p.toPos(u + 400);
                e.start = std::min(s0, s1);
                e.end = std::max(s0, s1);
                e.startPoint = L.geo.at(u);
                e.endPoint = L.geo.at(u + 400);
                part.main.push_back(e);
                ++surveyCount;
            }
        }
        lines.push_back(L);
    }
    // Sectors and devices of the straight lines, in proportion to length.
    long long totalLen = 0;
    for (int li = 1; li < nLines; ++li)
        if (!noDevices[size_t(li)])
            totalLen += lines[size_t(li)].geo.length();
    const int lineSectors = std::max(nStraight, int(std::lround(0.5 * nSectors)));
    const int lineDevices = std::max(2 * nStraight, int(std::lround(0.5 * nDevices)));
    for (int li = 1; li < nLines; ++li) {
        GLine &L = lines[size_t(li)];
        if (noDevices[size_t(li)])
            continue;
        double share = double(L.geo.length()) / double(totalLen);
        L.sectors = atLeast(1, lineSectors * share);
        L.devices = std::max(L.sectors + 1, int(std::lround(lineDevices * share)));
        straightSectors(L, inheritedOf[size_t(li)], letterOf[size_t(li)], otherLetterOf[size_t(li)]);
    }
}

std::string Generator::configXml() const
{
    Xml x;
    x.s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n";
    x.begin(1, "machine");
    x.a("name", machine).end();
    x.begin(1, "kyrFormat");
    x.a("value", kyr ? "yes" : "no").end();
    x.begin(1, "minVisibleWidth");
    x.a("value", "0.5").end();
    x.begin(1, "minDistanceBetweenSectorPCOs");
    x.a("value", "20").end();
    // Warm masks first: the first matching wildcard decides.
    x.begin(1, "warmDipole");
    x.a("mask", "MBW*").end();
    x.begin(1, "warmQuadrupole");
    x.a("mask", "MQW*").end();
    x.begin(1, "coldDipole");
    x.a("mask", "MB*").end();
    x.begin(1, "coldQuadrupole");
    x.a("mask", "MQ[0-9]*").end();
    for (const GLine &L : lines) {
        x.begin(1, "beamLine");
        x.a("name", L.name).a("dataPart", L.dataPart).a("description", L.description);
        x.a("virtual", "false").a("circle", L.circle ? "true" : "false");
        x.a("hideOnMainView", L.hideOnMainView ? "true" : "false")
            .a("automaticTag", L.autoTag ? "on" : "off");
        if (!L.startTag.empty())
            x.a("startTag", L.startTag);
        if (!L.endTag.empty())
            x.a("endTag", L.endTag);
        if (L.turnAngle != 0)
            x.m("turnAngle", L.turnAngle);
        if (L.resize != 1)
            x.m("resize", L.resize);
        if (L.vacType)
            x.a("vacType", std::string(1, L.vacType));
        x.open();
        if (L.start.set) {
            x.begin(2, "start");
            x.a("surveyPart", L.start.partition).mm("position", L.start.pos).a("type", L.start.type);
            if (L.start.vac)
                x.a("vacType", std::string(1, L.start.vac));
            x.end();
        }
        for (const GPart &p : L.parts) {
            x.begin(2, "part");
            long long b = p.a + (p.u1 - p.u0);
            x.a("surveyPart", partitions[size_t(p.partition)].name);
            x.mm("start", p.reverse ? b : p.a).mm("end", p.reverse ? p.a : b);
            if (p.reverseBeam)
                x.a("reverse", "true");
            x.end();
        }
        if (L.finish.set) {
            x.begin(2, "finish");
            x.a("surveyPart", L.finish.partition).mm("position", L.finish.pos).a("type", L.finish.type);
            if (L.finish.vac)
                x.a("vacType", std::string(1, L.finish.vac));
            x.end();
        }
        x.close(1, "beamLine");
    }
    x.s += "</config>\n";
    return x.s;
}

std::string Generator::surveyXml(bool extra) const
{
    Xml x;
    x.s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surveyData>\n";
    for (const Partition &p : partitions) {
        const std::vector<SurveyElem> &list = extra ? p.extra : p.main;
        if (list.empty())
            continue;
        x.begin(1, "surveyPart");
        x.a("name", p.name).open();
        for (const SurveyElem &e : list) {
            x.begin(2, "eqp");
            x.a("name", e.name).mm("start", e.start).mm("end", e.end);
            if (e.coords) {
                x.m("startX", e.startPoint.x).m("startY", e.startPoint.y);
                x.m("endX", e.endPoint.x).m("endY", e.endPoint.y);
            }
            if (!e.func.empty())
                x.a("funcName", e.func);
            x.end();
        }
        x.close(1, "surveyPart");
    }
    x.s += "</surveyData>\n";
    return x.s;
}

std::string Generator::vacConfigXml() const
{
    Xml x;
    x.s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vacCommonConfig>\n";
    x.begin(1, "kyrRingLength");
    x.mm("value", ringLength).end();
    for (long long ip : ips) {
        x.begin(1, "ip");
        x.mm("coord", ip).end();
    }
    for (const auto &a : arcs) {
        x.begin(1, "arc");
        x.mm("start", a.first).mm("end", a.second).end();
    }
    for (const Region &r : regions) {
        x.begin(1, "beamLocation");
        x.mm("start", r.start).mm("end", r.end).a("type", r.type).end();
    }
    x.s += "</vacCommonConfig>\n";
    return x.s;
}

void Generator::writeDevice(Xml &x, const Device &d) const
{
    x.begin(1, "eqp");
    x.a("name", d.name).a("ename", d.ename).a("nature", d.nature);
    if (!d.partition.empty())
        x.a("partition", d.partition).mm("position", d.pos);
    if (!d.sector1.empty())
        x.a("sector1", d.sector1);
    if (!d.sector2.empty())
        x.a("sector2", d.sector2);
    x.a("mainPart", d.mainPart);
    if (!d.topMost.empty())
        x.a("topMostAncestor", d.topMost);
    if (!d.master.empty())
        x.a("master", d.master);
    if (d.skip >= 0)
        x.a("skipOnSynoptic", d.skip ? "true" : "false");
    if (!d.widgetSet.empty())
        x.a("widgetSet", d.widgetSet);
    if (!d.labelBefore.empty())
        x.a("labelBefore", d.labelBefore);
    if (!d.labelAfter.empty())
        x.a("labelAfter", d.labelAfter);
    if (!d.target.empty())
        x.a("target", d.target);
    if (d.sources.empty()) {
        x.end();
        return;
    }
    x.open();
    for (const Source &s : d.sources) {
        x.begin(2, "source");
        x.a("name", s.name);
        if (s.index >= 0)
            x.i("index", s.index);
        x.end();
    }
    x.close(1, "eqp");
}

std::string Generator::eqpXml() const
{
    Xml x;
    x.s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<controllable>\n";
    x.begin(1, "machine");
    x.a("name", machine).end();
    x.begin(1, "version");
    x.end();
    x.begin(1, "timeStamp");
    x.a("value", "2026-01-01 00:00:00").end();

    struct W {
        const char *type, *vert;
        bool geometry;
    };
    auto widgetSet = [&](const char *name, int id, std::initializer_list<W> widgets) {
        x.begin(1, "widgetSet");
        x.a("name", name).i("id", id).open();
        int k = 0;
        for (const W &w : widgets) {
            x.begin(2, "widgetConfig");
            x.a("type", w.type).a("vertLoc", w.vert);
            if (w.geometry) {
                x.i("connLineX", 10).i("connLineY", 20 + k).i("connWidgetX", 10).i("connWidgetY", 12);
                x.i("width", 21)
                    .i("height", 25 + k)
                    .a("file", std::string("objects/ZOLT/") + name + "_" + w.type + ".pnl");
                if (k % 2)
                    x.i("inWidgetOffsetX", 2).i("inWidgetOffsetY", 3);
                if (k == 3)
                    x.a("notConnectedToVac", "true");
            }
            x.end();
            ++k;
        }
        x.close(1, "widgetSet");
    };
    widgetSet("WS_VALVE", 1,
              {{"NormalDefault", "OnLine", true},
               {"NormalAlternative", "OnLine", true},
               {"ReverseDefault", "OnLine", true},
               {"ReverseAlternative", "OnLine", true}});
    widgetSet("WS_GAUGE", 2, {{"Normal", "AboveLine", true}, {"Reverse", "BelowLine", true}});
    widgetSet("WS_PUMP", 3,
              {{"Normal", "BelowLine", true},
               {"Reverse", "AboveLine", true},
               {"NextToSource", "AboveLine", false}});
    widgetSet("WS_PCO", 4, {{"Sector", "OnLine", true}});
    widgetSet("WS_SRC", 5, {{"NextToSource", "BelowLine", false}});
    widgetSet("WS_ALL", 6,
              {{"Normal", "AboveLine", true},
               {"NormalDefault", "OnLine", true},
               {"NormalAlternative", "BelowLine", true},
               {"Reverse", "AboveLine", true},
               {"ReverseDefault", "OnLine", true},
               {"ReverseAlternative", "BelowLine", true},
               {"NextToSource", "AboveLine", false},
               {"Sector", "OnLine", true}});

    for (const MainPartDef &m : mainParts) {
        x.begin(1, "mainPart");
        x.a("name", m.name).a("pvssName", "VAC_" + m.name).mm("start", m.start).mm("end", m.end).end();
    }
    // A sector under several main parts is listed once per main part; only
    // the first listing carries its device.
    for (const SectorDef &s : sectors) {
        for (size_t k = 0; k < s.mainParts.size(); ++k) {
            x.begin(1, "sector");
            x.a("name", s.name)
                .a("pvssName", "VAC_" + s.name)
                .a("mainPart", s.mainParts[k])
                .a("domain", s.domain);
            if (k == 0) {
                if (!s.eqpName.empty())
                    x.a("eqpName", s.eqpName).a("widgetSet", s.widgetSet);
                x.mm("start", s.start).mm("end", s.end);
                if (s.outer >= 0)
                    x.a("outer", s.outer ? "true" : "false");
            }
            x.end();
        }
    }
    for (const Device &d : devices)
        writeDevice(x, d);
    for (const Device &d : controllers)
        writeDevice(x, d);
    x.s += "</controllable>\n";
    return x.s;
}

bool writeFile(const QString &path, const std::string &content, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    if (f.write(content.data(), qint64(content.size())) != qint64(content.size())) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    f.close();
    return true;
}

bool Generator::run(GenConfigSummary *summary, QString *error)
{
    const double S = opt.scale;
    kyr = opt.format == GenConfigOptions::Ring;
    nSurvey = atLeast(400, 40000 * S);
    nDevices = atLeast(60, 6000 * S);
    nSectors = atLeast(4, 400 * S);
    nMainParts = atLeast(4, 30 * S);
    if (kyr)
        buildKyrRing(atLeast(5, 35 * S));
    else
        buildLinesMachine(atLeast(8, 35 * S));
    // Controllers beyond one per main part, some of them in a sector.
    int extra = std::max(1, int(std::lround(0.02 * nDevices)));
    for (int k = 0; k < extra; ++k) {
        const SectorDef &s = sectors[size_t(rng.below(int(sectors.size())))];
        Device c =
            makeDevice("VRGT", 0, rng.chance(0.5) ? s.name : std::string(), s.mainParts.front(), "WS_SRC");
        controllers.push_back(c);
    }

    QDir dir(opt.outDir);
    if (!dir.exists() && !QDir().mkpath(opt.outDir)) {
        *error = QStringLiteral("cannot create directory %1").arg(opt.outDir);
        return false;
    }
    struct F {
        const char *name;
        std::string content;
    };
    std::vector<F> files;
    files.push_back({"zoltGeoConfig.xml", configXml()});
    files.push_back({"zoltGeoSurvey.xml", surveyXml(false)});
    files.push_back({"zoltGeoCSurveyExtra.xml", surveyXml(true)});
    if (kyr)
        files.push_back({"zoltGeoVacConfig.xml", vacConfigXml()});
    files.push_back({"zoltGeoEqp.xml", eqpXml()});

    GenConfigSummary sum;
    sum.machine = QString::fromStdString(machine);
    sum.lines = int(lines.size());
    sum.surveyElements = surveyCount;
    sum.devices = int(devices.size() + controllers.size());
    sum.sectors = int(sectors.size());
    sum.mainParts = int(mainParts.size());
    for (const F &f : files) {
        QString path = dir.filePath(QString::fromLatin1(f.name));
        if (!writeFile(path, f.content, error))
            return false;
        sum.files << path;
        sum.bytes += qint64(f.content.size());
    }
    if (summary)
        *summary = sum;
    return true;
}

} // namespace

QString GenConfig::usage()
{
    return QStringLiteral("usage: zolt-genconfig --format ring|lines --scale S --seed N --out DIR\n"
                          "Writes the configuration files of a synthetic machine into DIR.\n"
                          "  --format  ring: the circular machine in its own format; lines: a circular\n"
                          "            line with a tree of straight lines\n"
                          "  --scale   size, a number greater than 0 and at most 50; 1 is a large machine\n"
                          "            (about 40000 surveyed elements, 6000 devices, 400 sectors)\n"
                          "  --seed    non-negative integer; the same arguments give the same files\n"
                          "  --out     output directory, created when missing\n");
}

bool GenConfig::parseArgs(const QStringList &args, GenConfigOptions *options, bool *help, QString *error)
{
    *help = false;
    GenConfigOptions o;
    bool haveFormat = false, haveScale = false, haveSeed = false, haveOut = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            *help = true;
            return true;
        }
        QString name = arg, value;
        bool inlineValue = false;
        int eq = arg.indexOf(QLatin1Char('='));
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        }
        if (name != QLatin1String("--format") && name != QLatin1String("--scale") &&
            name != QLatin1String("--seed") && name != QLatin1String("--out")) {
            *error = QStringLiteral("unknown argument '%1'").arg(arg);
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            value = args.at(++i);
        }
        if (name == QLatin1String("--format")) {
            if (value == QLatin1String("ring"))
                o.format = GenConfigOptions::Ring;
            else if (value == QLatin1String("lines"))
                o.format = GenConfigOptions::Lines;
            else {
                *error = QStringLiteral("unknown format '%1' (ring or lines)").arg(value);
                return false;
            }
            haveFormat = true;
        } else if (name == QLatin1String("--scale")) {
            bool ok = false;
            double s = value.toDouble(&ok);
            if (!ok || !std::isfinite(s) || s <= 0 || s > maxScale) {
                *error = QStringLiteral("invalid scale '%1' (a number greater than 0 and at most %2)")
                             .arg(value, QString::number(maxScale, 'g', 6));
                return false;
            }
            o.scale = s;
            haveScale = true;
        } else if (name == QLatin1String("--seed")) {
            bool ok = false;
            quint64 seed = value.toULongLong(&ok);
            if (!ok) {
                *error = QStringLiteral("invalid seed '%1' (a non-negative integer)").arg(value);
                return false;
            }
            o.seed = seed;
            haveSeed = true;
        } else {
            if (value.isEmpty()) {
                *error = QStringLiteral("--out needs a directory");
                return false;
            }
            o.outDir = value;
            haveOut = true;
        }
    }
    QStringList missing;
    if (!haveFormat)
        missing << QStringLiteral("--format");
    if (!haveScale)
        missing << QStringLiteral("--scale");
    if (!haveSeed)
        missing << QStringLiteral("--seed");
    if (!haveOut)
        missing << QStringLiteral("--out");
    if (!missing.isEmpty()) {
        *error = QStringLiteral("missing %1").arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    *options = o;
    return true;
}

bool GenConfig::generate(const GenConfigOptions &options, GenConfigSummary *summary, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!(options.scale > 0) || options.scale > maxScale) {
        *error = QStringLiteral("invalid scale %1").arg(QString::number(options.scale, 'g', 6));
        return false;
    }
    if (options.outDir.isEmpty()) {
        *error = QStringLiteral("no output directory");
        return false;
    }
    Generator g(options);
    return g.run(summary, error);
}
