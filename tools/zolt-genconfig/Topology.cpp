// The lines of a synthetic machine: their shapes, parts, connections,
// surveyed elements and main parts, in the order the random sequence is drawn.
#include "Generator_p.h"

const Machine &Generator::build()
{
    const double S = opt.scale;
    m.kyr = opt.format == GenConfigOptions::Ring;
    nSurvey = atLeast(400, 40000 * S);
    nDevices = atLeast(60, 6000 * S);
    nSectors = atLeast(4, 400 * S);
    nMainParts = atLeast(4, 30 * S);
    if (m.kyr)
        buildKyrRing(atLeast(5, 35 * S));
    else
        buildLinesMachine(atLeast(8, 35 * S));
    extraControllers();
    return m;
}

// The circular machine in its own format: one ring partition with two beams
// that cross around each interaction point, insulation sectors, and
// straight lines that leave the ring, join it, bypass it or stand alone.
void Generator::buildKyrRing(int nLines)
{
    m.name = "SYNRING";
    KyrShape shape;
    shape.nIP = opt.scale >= 0.05 ? 8 : 4;
    circumference = ringCircumference(0.6, shape.nIP * 80000LL);
    const long long C = circumference;
    m.ringLength = C;
    shape.oct = C / shape.nIP;
    shape.w = shape.oct * 6 / 100;
    const long long oct = shape.oct, w = shape.w;

    ringMainPartCount = std::max(2, int(std::lround(0.6 * nMainParts)));
    ringMainParts("RMP", w / 2); // main part 1 runs across the origin
    lineMainParts("TMP", 1000000);
    addControllers();

    for (int k = 0; k < shape.nIP; ++k) {
        long long ip = oct * k;
        m.ips.push_back(ip);
        m.arcs.push_back({ip + w * 2, ip + oct - w * 2});
    }
    // Beam locations: a crossing region around each interaction point (the
    // first one across the origin), blue and red outside alternately.
    std::vector<std::pair<long long, long long>> crossZones; // unwrapped
    for (int k = 0; k < shape.nIP; ++k) {
        long long ip = oct * k;
        m.regions.push_back({(ip - w + C) % C, ip + w, "CROSS"});
        m.regions.push_back({ip + w, ip + oct - w, k % 2 ? "RED_OUT" : "BLUE_OUT"});
        crossZones.push_back({ip - w, ip + w});
        crossZones.push_back({ip + C - w, ip + C + w});
    }

    GLine ring = ringLine("RING", "Synthetic ring with two beams", 0.6);
    ring.startTag = "IP1";
    ring.endTag = "IP1";
    GPart rp;
    rp.partition = addPartition("RING");
    rp.u0 = 0;
    rp.u1 = C;
    rp.a = 0;
    ring.parts.push_back(rp);
    survey(ring, &crossZones, true);
    kyrRingSectors(ring, shape);
    m.lines.push_back(ring);

    kyrStraightLines(ring, shape, nLines - 1);
    straightLinesSectors(0.4);
}

void Generator::kyrStraightLines(const GLine &ring, const KyrShape &shape, int nStraight)
{
    const long long oct = shape.oct, w = shape.w;
    long long meanLen = std::max<long long>(60000, std::llround(0.4 * nSurvey) * kSpacing / nStraight);
    const double R = double(circumference) / 1000.0 * 0.5 / kPi;
    for (int i = 0; i < nStraight; ++i) {
        static const char *roles[] = {"INJ", "EXT", "BYP", "LIN", "EXT", "INJ", "BYP"};
        std::string role = roles[i % 7];
        GLine L;
        long long len = startStraightLine(L, role + pad(i + 1, 2), "SYN", i, true, meanLen);
        double lm = double(len) / 1000.0;
        // Connection points lie inside out zones, away from the crossings.
        long long zone = oct * rng.below(shape.nIP);
        long long tp = wrapRing(zone + w * 3 + std::llround(rng.uniform(0, double(oct - 6 * w))));
        Pt P = ring.geo.at(tp);
        Pt n = unit(P);
        std::vector<Pt> poly;
        if (role == "EXT") {
            L.description = "Extraction line";
            L.start = {true, "RING", tp, rng.chance(0.5) ? "RightOutput" : "LeftOutput",
                       rng.chance(0.5) ? 'R' : 'B'};
            poly = bend(P, rotate(n, rng.uniform(-35, 35)), lm);
        } else if (role == "INJ") {
            L.description = "Injection line";
            L.finish = {true, "RING", tp, rng.chance(0.5) ? "LeftInput" : "RightInput",
                        rng.chance(0.5) ? 'R' : 'B'};
            poly = bend(P, rotate(n, rng.uniform(-35, 35)), lm);
            std::reverse(poly.begin(), poly.end());
        } else if (role == "BYP") {
            L.description = "Bypass of the ring";
            long long arc = std::min(len * 6 / 10, oct - 6 * w);
            long long te = wrapRing(tp + arc);
            Pt Q = ring.geo.at(te);
            double off = std::max(20.0, lm * 0.2);
            poly = {P, P + n * off, Q + unit(Q) * off, Q};
            L.start = {true, "RING", tp, "RightOutput", 0};
            L.finish = {true, "RING", te, "LeftInput", 0};
        } else {
            L.description = "Stand-alone line";
            poly = standAlone(L, Pt{R + 500 + 300.0 * (i % 20), -R - 200 - 100.0 * (i / 20)}, lm);
        }
        L.geo.setPolyline(poly);
        splitIntoParts(L, L.geo.length(), 1 + rng.below(3), 0.2);
        survey(L, nullptr, false);
        m.lines.push_back(L);
    }
}

// Ordinary configuration: a circular line cut into partitions, and a tree of
// straight lines on it and on one another, with start and end connections of
// every type, a reversed part, a line of another data part, a TORVE2 part, a
// child line without devices and a line with a vacuum-type restriction.
void Generator::buildLinesMachine(int nLines)
{
    m.name = "SYNLINES";
    const int nRingParts = opt.scale >= 0.05 ? 8 : 4;
    circumference = ringCircumference(0.5, nRingParts * 60000LL);
    const long long C = circumference;
    ringMainPartCount = std::max(2, int(std::lround(0.5 * nMainParts)));
    ringMainParts("CMP", C / ringMainPartCount / 3);
    lineMainParts("LMP", 500000);
    addControllers();

    GLine ring = ringLine("CIRCLE", "Synthetic circular line", 0.5);
    for (int j = 0; j < nRingParts; ++j) {
        GPart p;
        p.partition = addPartition("CIRCLE.S" + std::to_string(j + 1));
        p.u0 = C * j / nRingParts;
        p.u1 = C * (j + 1) / nRingParts;
        p.a = 1000000LL * (j + 1);
        ring.parts.push_back(p);
    }
    survey(ring, nullptr, false);
    std::vector<long long> borders;
    std::vector<std::string> sectorNames;
    circleSectors(ring, borders, sectorNames);
    m.lines.push_back(ring);

    linesStraightLines(ring, borders, sectorNames, nLines - 1);
    straightLinesSectors(0.5);
}

void Generator::linesStraightLines(const GLine &ring, const std::vector<long long> &ringBorders,
                                   const std::vector<std::string> &ringSectors, int nStraight)
{
    long long meanLen = std::max<long long>(60000, std::llround(0.5 * nSurvey) * kSpacing / nStraight);
    const double R = double(circumference) / 1000.0 * 0.5 / kPi;
    // Ring sector i runs from border i to border i+1, the last one over the origin.
    auto ringSectorAt = [&](long long u) {
        size_t k = size_t(std::upper_bound(ringBorders.begin(), ringBorders.end(), u) - ringBorders.begin());
        return ringSectors[k == 0 ? ringSectors.size() - 1 : k - 1];
    };
    for (int i = 0; i < nStraight; ++i) {
        static const char *fixedRoles[] = {"EXT", "INJ", "BR", "LNK", "TORVE", "ORPH", "OTHER"};
        static const char *roles[] = {"EXT", "INJ", "BR", "LNK", "LIN", "BR", "EXT"};
        std::string role = i < 7 ? fixedRoles[i] : roles[i % 7];
        const int li = i + 1;
        GLine L;
        std::string name = (role == "TORVE" || role == "OTHER" ? std::string("LIN")
                            : role == "ORPH"                   ? std::string("EXT")
                                                               : role) +
                           pad(i + 1, 2);
        long long len = startStraightLine(L, name, role == "OTHER" ? "OTHER" : "SYN", i, false, meanLen);
        L.autoTag = L.autoTag || i == 2;
        double lm = double(len) / 1000.0;
        std::vector<Pt> poly;
        static const char *startTypes[] = {"LeftOutput", "RightOutput", "LeftInput", "RightInput"};
        static const char *endTypes[] = {"LeftInput", "RightInput", "LeftOutput", "RightOutput"};
        auto branchFrom = [&](int parent, bool inherit) {
            long long u;
            LinePlace at = pointOn(parent, u);
            const GLine &P = m.lines[size_t(parent)];
            L.start = {true, at.partition, at.pos, startTypes[rng.below(4)], 0};
            Pt p0 = P.geo.at(u);
            double side = rng.chance(0.5) ? 1 : -1;
            poly = bend(p0, rotate(P.geo.tangent(u), side * rng.uniform(25, 60)), lm);
            if (inherit && parent == 0)
                L.inheritedSector = ringSectorAt(u);
        };
        if (role == "EXT" || role == "ORPH") {
            L.description = role == "ORPH" ? "Child line without devices" : "Line leaving the circle";
            branchFrom(0, rng.chance(0.5));
            if (role == "ORPH") {
                L.noDevices = true;
                L.inheritedSector.clear();
            }
            if (i == 0) { // devices of the red beam only cut this line into sectors
                L.vacType = 'R';
                L.letter = 'R';
                L.otherLetter = 'B';
                L.inheritedSector.clear();
            }
        } else if (role == "INJ") {
            L.description = "Line joining the circle";
            long long u;
            LinePlace at = pointOn(0, u);
            L.finish = {true, at.partition, at.pos, endTypes[rng.below(4)], 0};
            Pt p1 = ring.geo.at(u);
            poly = bend(p1, rotate(unit(p1), rng.uniform(-40, 40)), lm);
            std::reverse(poly.begin(), poly.end());
        } else if (role == "BR") {
            L.description = "Branch of a straight line";
            int parent = 1 + rng.below(li - 1);
            branchFrom(parent, false);
        } else if (role == "LNK") {
            // Starts on one line and ends on another: the end is the point of
            // the other lines nearest to the wanted length.
            L.description = "Link between two lines";
            int a = 1 + rng.below(li - 1);
            long long ua;
            LinePlace pa = pointOn(a, ua);
            Pt A = m.lines[size_t(a)].geo.at(ua);
            double best = 1e300;
            int bl = -1;
            long long bu = 0;
            LinePlace pb;
            for (int b = 0; b < li; ++b) {
                if (b == a)
                    continue;
                for (int k = 0; k < 8; ++k) {
                    long long ub;
                    LinePlace at = pointOn(b, ub);
                    double dist = norm(m.lines[size_t(b)].geo.at(ub) - A);
                    double score = std::fabs(dist - lm);
                    if (dist > 50 && score < best) {
                        best = score;
                        bl = b;
                        bu = ub;
                        pb = at;
                    }
                }
            }
            if (bl < 0) { // nothing far enough: end on the circle
                bl = 0;
                pb = pointOn(0, bu);
            }
            L.start = {true, pa.partition, pa.pos, startTypes[rng.below(4)], 0};
            L.finish = {true, pb.partition, pb.pos, endTypes[rng.below(4)], 0};
            Pt B = m.lines[size_t(bl)].geo.at(bu);
            Pt mid = (A + B) * 0.5 + rotate(unit(B - A), 90) * (norm(B - A) * 0.2);
            poly = {A, mid, B};
        } else {
            L.description = role == "TORVE" ? "Line with the TORVE2 tank" : "Stand-alone line";
            poly = standAlone(L, Pt{R + 500 + 300.0 * (i % 20), R + 200 + 100.0 * (i / 20)}, lm);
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
        if (role == "TORVE")
            tankElements(L, L.parts[1]);
        m.lines.push_back(L);
    }
}

// No ring is longer than a real large machine: beyond scale 1 the elements
// stand closer instead, so that the files grow with the number of items only
// (positions keep their number of digits).
long long Generator::ringCircumference(double share, long long minimum) const
{
    long long C = std::max<long long>(std::min(std::llround(share * nSurvey) * kSpacing, kMaxRing), minimum);
    return C / 1000 * 1000;
}

// The circular line, carrying share of the surveyed elements.
GLine Generator::ringLine(const char *name, const char *description, double share) const
{
    GLine ring;
    ring.name = name;
    ring.description = description;
    ring.dataPart = "SYN";
    ring.circle = true;
    ring.autoTag = true;
    ring.geo.circle = true;
    ring.geo.circumference = circumference;
    ring.spacing =
        std::min(kSpacing, circumference / std::max(1LL, (long long)std::llround(share * nSurvey)));
    return ring;
}

// Main part j covers [C*j/n - shift, C*(j+1)/n - shift) of the ring.
void Generator::ringMainParts(const char *prefix, long long shift)
{
    const long long C = circumference;
    const int n = ringMainPartCount;
    ringShift = shift;
    for (int j = 0; j < n; ++j) {
        MainPartDef mp;
        mp.name = prefix + pad(j + 1, 2);
        mp.start = ((C * j / n - shift) % C + C) % C;
        mp.end = (C * (j + 1) / n - shift) % C;
        m.mainParts.push_back(mp);
    }
}

// The main parts left over from the ring, shared out among the straight lines.
void Generator::lineMainParts(const char *prefix, long long end)
{
    int n = std::max(1, nMainParts - ringMainPartCount);
    for (int j = 0; j < n; ++j) {
        MainPartDef mp;
        mp.name = prefix + pad(j + 1, 2);
        mp.end = end;
        m.mainParts.push_back(mp);
        lineMainPartNames.push_back(mp.name);
    }
}

// Main parts met by a stretch [ts, te] of the ring (unwrapped coordinates),
// in ring order.
std::vector<std::string> Generator::ringMainPartsOf(long long ts, long long te) const
{
    const long long C = circumference;
    const int n = ringMainPartCount;
    std::vector<std::string> out;
    long long k0 = (ts + ringShift) * n / C;
    long long k1 = (te + ringShift) * n / C;
    for (long long k = k0; k <= k1 && k < k0 + n; ++k)
        out.push_back(m.mainParts[size_t(k % n)].name);
    return out;
}

// Name, data part, main part and tags of the index-th straight line; returns
// the length it is to be drawn with, around meanLength.
long long Generator::startStraightLine(GLine &L, const std::string &name, const char *dataPart, int index,
                                       bool mayHide, long long meanLength)
{
    L.name = name;
    L.dataPart = dataPart;
    L.mainPart = lineMainPartNames[size_t(index % int(lineMainPartNames.size()))];
    L.autoTag = rng.chance(0.5);
    L.startTag = "START_" + L.name;
    L.endTag = "END_" + L.name;
    if (mayHide)
        L.hideOnMainView = rng.chance(0.1);
    return std::max(40000LL, std::llround(double(meanLength) * rng.uniform(0.6, 1.4)));
}

// A line of lm metres leaving from in the given direction, bending a little
// halfway.
std::vector<Pt> Generator::bend(Pt from, Pt direction, double lm)
{
    Pt mid = from + direction * (lm * 0.5);
    return {from, mid, mid + rotate(direction, rng.uniform(-10, 10)) * (lm * 0.5)};
}

// A line of lm metres connected to nothing, some of them turned or resized
// for display.
std::vector<Pt> Generator::standAlone(GLine &L, Pt origin, double lm)
{
    Pt d = rotate(Pt{1, 0}, rng.uniform(0, 360));
    Pt mid = origin + d * (lm * 0.6);
    std::vector<Pt> poly = {origin, mid, mid + rotate(d, 15) * (lm * 0.4)};
    if (rng.chance(0.5))
        L.turnAngle = double(rng.below(180)) - 90;
    if (rng.chance(0.3))
        L.resize = 0.5 + 0.5 * rng.below(3);
    return poly;
}

int Generator::addPartition(const std::string &name)
{
    m.partitions.push_back(Partition{name, {}, {}});
    return int(m.partitions.size()) - 1;
}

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

// A surveyed element of length len at line distance u of part p. The start
// point is the one at the smaller partition coordinate; the reader swaps the
// two on a reversed part.
SurveyElem Generator::elementAt(const GLine &line, const GPart &p, long long u, long long len) const
{
    SurveyElem e;
    long long s0 = p.toPos(u), s1 = p.toPos(u + len);
    e.start = std::min(s0, s1);
    e.end = std::max(s0, s1);
    Pt a = line.geo.at(u), b = line.geo.at(u + len);
    e.startPoint = p.reverse ? b : a;
    e.endPoint = p.reverse ? a : b;
    return e;
}

// Surveyed elements along the whole line at about its spacing apart. Every
// twentieth element goes to the extra survey file.
void Generator::survey(GLine &line, const std::vector<std::pair<long long, long long>> *warmZones,
                       bool kyrRing)
{
    for (const GPart &p : line.parts) {
        Partition &part = m.partitions[size_t(p.partition)];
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
            SurveyElem e = elementAt(line, p, u, len);
            ++counter;
            e.name = std::string(prefix) + "." + pad(counter, 6);
            if (func)
                e.func = std::string(prefix) + std::to_string(counter);
            ++m.surveyCount;
            ++inPart;
            if (m.surveyCount % 20 == 0) {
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

// Tank elements of the TORVE2 part: three groups merged by the reader, and
// names it must leave alone.
void Generator::tankElements(const GLine &L, const GPart &p)
{
    Partition &part = m.partitions[size_t(p.partition)];
    const char *names[] = {"WUHR12", "WUHR15", "WUHR18", "WUHR21", "WUHR9", "WUHR27",
                           "WUHR33", "WUHR40", "WUHR1X", "WUHR35", "WUHR10"};
    int n = int(sizeof(names) / sizeof(names[0]));
    for (int k = 0; k < n; ++k) {
        SurveyElem e = elementAt(L, p, p.u0 + (p.u1 - p.u0) * (k + 1) / (n + 1) + 333, 400);
        e.name = names[k];
        part.main.push_back(e);
        ++m.surveyCount;
    }
}

// A point on an earlier line, away from its ends and part boundaries; u is
// its line distance.
Generator::LinePlace Generator::pointOn(int li, long long &u)
{
    const GLine &P = m.lines[size_t(li)];
    long long len = P.geo.length();
    for (int tries = 0; tries < 50; ++tries) {
        u = std::llround(rng.uniform(0.15, 0.85) * double(len));
        bool ok = true;
        for (const GPart &p : P.parts)
            ok = ok && std::llabs(u - p.u0) > 3000 && std::llabs(u - p.u1) > 3000;
        if (ok)
            break;
    }
    return locate(P, u);
}
