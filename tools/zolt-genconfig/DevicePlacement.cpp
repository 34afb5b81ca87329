// Sectors and devices of a synthetic machine: valves at sector borders,
// gauges and pumps inside the sectors, controllers and interlock sources.
#include "Generator_p.h"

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

Generator::LinePlace Generator::locate(const GLine &line, long long u) const
{
    LinePlace at;
    for (const GPart &p : line.parts) {
        if (u >= p.u0 && u <= p.u1) {
            at.partition = m.partitions[size_t(p.partition)].name;
            at.pos = p.toPos(u);
            at.found = true;
            break;
        }
    }
    return at;
}

void Generator::place(const GLine &line, long long u, Device &d) const
{
    LinePlace at = locate(line, u);
    if (!at.found)
        return;
    d.partition = at.partition;
    d.pos = at.pos;
    d.u = u;
}

std::string Generator::uniqueName(const std::string &prefix, char sep, char letter)
{
    std::string n = prefix + sep + pad(++counter, 6);
    if (letter) {
        n += '.';
        n += letter;
    }
    return n;
}

SectorDef &Generator::newSector(const std::string &name, const std::vector<std::string> &mps,
                                const char *domain, long long start, long long end)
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
    m.sectors.push_back(s);
    return m.sectors.back();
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
void Generator::nonBorderDevice(GLine &line, long long u, const std::string &sector,
                                const std::string &mainPart, char letter, std::vector<Device> &out,
                                bool pumps)
{
    int kind = rng.below(100);
    Device d;
    if (pumps && kind < 35) {
        d = makeDevice("VPI", letter, sector, mainPart, "WS_PUMP");
        auto controller = controllerOf.find(mainPart);
        if (controller != controllerOf.end())
            d.master = controller->second;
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

// The valve at line distance u (already claimed) between the sectors before
// and after it.
void Generator::addValve(const GLine &line, long long u, const char *nature, char letter,
                         const std::string &before, const std::string &after, const std::string &mainPart,
                         std::vector<Device> &out)
{
    Device d = makeDevice(nature, letter, before, mainPart, "WS_VALVE");
    d.sector2 = after;
    place(line, u, d);
    out.push_back(d);
}

// count gauges and pumps inside the span [ts, te] of a sector of the ring
// (unwrapped coordinates, shorter than the ring). A device that its
// neighbours push across the origin is kept on the next turn with
// keepAcrossOrigin, dropped otherwise: each format keeps the rule it was
// generated with, so that the same arguments keep giving the same files.
void Generator::fillRingSpan(GLine &ring, const std::string &sector, long long ts, long long te, char letter,
                             int count, bool pumps, bool keepAcrossOrigin, std::vector<Device> &out)
{
    const long long C = circumference;
    for (int k = 0; k < count; ++k) {
        long long t = std::llround(rng.uniform(double(ts + 300), double(te - 300)));
        long long u = claim(ring, wrapRing(t), 0, C);
        long long tu = keepAcrossOrigin ? (u < ts ? u + C : u) : u + (t >= C ? C : 0);
        if (tu <= ts || tu >= te) // pushed out of the span by a neighbour: skip
            continue;
        nonBorderDevice(ring, u, sector, ringMainPartAt(tu), letter, out, pumps);
    }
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

// Sectors of the ring in its own format: red and blue beam sectors between
// the crossings, sectors of the crossings shared by both beams, and the
// insulation vacuum around the whole ring.
void Generator::kyrRingSectors(GLine &ring, const KyrShape &shape)
{
    const long long C = circumference, oct = shape.oct, w = shape.w;
    const int nIP = shape.nIP;
    const double T = 0.6 * nSectors;
    const int nIns = atLeast(2, 0.15 * T);
    const int c = atLeast(3, 0.1 * T / nIP); // room for X and C borders
    const int r = atLeast(3, 0.375 * T / nIP);
    const int ringSectors = nIns + nIP * (c + 2 * r);
    const int perSector = std::max(1, int(std::lround((0.6 * nDevices - ringSectors) / ringSectors)));

    std::vector<Device> out;
    auto border = [&](const char *nature, char letter, const std::string &s1, const std::string &s2,
                      long long t) {
        long long u = claim(ring, wrapRing(t), 0, C);
        addValve(ring, u, nature, letter, s1, s2, ringMainPartAt(u < w ? u + C : u), out);
    };
    auto fill = [&](const std::string &sector, long long ts, long long te, char letter, int count) {
        fillRingSpan(ring, sector, ts, te, letter, count, letter != 'M' && letter != 'Q', false, out);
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
        border("VVGS", 'R', prevCross, red[0], t0 + margin);
        border("VVGS", 'B', prevCross, blue[0], t0 + margin + 450);
        if (k == 0)
            crossEnd.back() = t0 + margin + C;
        for (int i = 1; i < r; ++i) {
            long long t = t0 + margin + (t1 - t0 - 2 * margin) * i / r;
            // Every other zone's first red border is a device of type D: the red
            // borders of its two sectors are then found from the neighbours.
            bool typeD = i == 1 && k % 2 == 1 && r >= 3;
            border("VVGS", typeD ? 'D' : 'R', red[size_t(i - 1)], red[size_t(i)], t);
            border("VVGS", 'B', blue[size_t(i - 1)], blue[size_t(i)], t + 370);
        }
        border("VVGS", 'R', red.back(), nextCross, t1 - margin - 450);
        border("VVGS", 'B', blue.back(), nextCross, t1 - margin);
        crossStart[size_t(k * c)] = t1 - margin - 450;
        for (int i = 0; i < r; ++i) {
            long long ts = t0 + margin + (t1 - t0 - 2 * margin) * i / r;
            long long te =
                i == r - 1 ? t1 - margin - 450 : t0 + margin + (t1 - t0 - 2 * margin) * (i + 1) / r;
            newSector(red[size_t(i)], ringMainPartsOf(ts, te), "RING", ts, te);
            newSector(blue[size_t(i)], ringMainPartsOf(ts + 450, te + 370), "RING", ts + 450, te + 370);
            fill(red[size_t(i)], ts + 500, te - 500, 'R', perSector);
            fill(blue[size_t(i)], ts + 950, te - 500, 'B', perSector);
        }
        // Crossing zone k+1: one vacuum chamber for both beams.
        const long long x0 = t1;
        for (int j = 1; j < c; ++j) {
            long long t = x0 + 2 * w * j / c;
            size_t idx = size_t(k * c + j);
            border("VVGS", j % 3 == 2 ? 'C' : 'X', crossNames[idx - 1], crossNames[idx], t);
            crossEnd[idx - 1] = t;
            crossStart[idx] = t;
        }
        if (k + 1 < nIP)
            crossEnd[size_t(k * c + c - 1)] = oct * (k + 1) + w + std::max(1500LL, (oct - 2 * w) / (8 * r));
    }
    for (size_t i = 0; i < crossNames.size(); ++i) {
        newSector(crossNames[i], ringMainPartsOf(crossStart[i], crossEnd[i]), "RING", wrapRing(crossStart[i]),
                  wrapRing(crossEnd[i]));
        fill(crossNames[i], crossStart[i] + 500, crossEnd[i] - 500, 'X', perSector);
    }

    // Insulation vacuum: its own chain of sectors around the ring, cryostats
    // (M) in the arcs and warm stretches (Q) around the crossings. Each
    // sector's nominal limits stand a little off its border devices, so the
    // border correction moves them.
    std::vector<long long> ib;
    for (int j = 0; j < nIns; ++j)
        ib.push_back(w + C * (2 * j + 1) / (2 * nIns) + 777);
    auto inCross = [&](long long t) {
        long long p = wrapRing(t) % oct;
        return p < w || p > oct - w;
    };
    std::vector<std::string> ins;
    for (int j = 0; j < nIns; ++j)
        ins.push_back("SI_" + pad(j + 1, 4) + (inCross(ib[size_t(j)]) ? ".Q" : ".M"));
    for (int j = 0; j < nIns; ++j) {
        long long ts = ib[size_t(j)];
        long long te = j + 1 < nIns ? ib[size_t(j + 1)] : ib[0] + C;
        char letter = ins[size_t(j)].back();
        border("VVI", letter, ins[size_t((j + nIns - 1) % nIns)], ins[size_t(j)], ts);
        newSector(ins[size_t(j)], ringMainPartsOf(ts, te), "RING", wrapRing(ts + 1200), wrapRing(te - 600));
        fill(ins[size_t(j)], ts + 400, te - 400, letter, std::max(1, perSector / 2));
    }
    addSources(out);
    m.devices.insert(m.devices.end(), out.begin(), out.end());
}

// Sectors of the circular line of the ordinary format, cyclic: sector i runs
// from border i to border i+1, the last one over the origin up to the first
// border. Gives the borders (ascending) and the sector names.
void Generator::circleSectors(GLine &ring, std::vector<long long> &borders, std::vector<std::string> &names)
{
    const long long C = circumference;
    const int n = atLeast(4, 0.5 * nSectors);
    const int perSector = std::max(1, int(std::lround((0.5 * nDevices - n) / n)));
    for (int i = 0; i < n; ++i)
        borders.push_back(
            claim(ring, C * (2 * i + 1) / (2 * n) + std::llround(rng.uniform(-0.3, 0.3) * kSpacing), 0, C));
    for (int i = 0; i < n; ++i)
        names.push_back("SC_" + pad(i + 1, 4));
    std::vector<Device> out;
    const long long origin = ring.parts[0].toPos(0);
    for (int i = 0; i < n; ++i) {
        long long ts = borders[size_t(i)], te = i + 1 < n ? borders[size_t(i + 1)] : borders[0] + C;
        newSector(names[size_t(i)], ringMainPartsOf(ts, te), "CIRCLE", origin + ts, origin + te);
        addValve(ring, ts, "VVS", 0, names[size_t((i + n - 1) % n)], names[size_t(i)], ringMainPartAt(ts),
                 out);
        fillRingSpan(ring, names[size_t(i)], ts, te, 0, perSector, true, true, out);
    }
    addSources(out);
    m.devices.insert(m.devices.end(), out.begin(), out.end());
}

// Sectors of a straight line: stretches separated by valves, with gauges and
// pumps inside.
void Generator::straightSectors(GLine &line)
{
    const std::string &inherited = line.inheritedSector;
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
        long long ps = locate(line, i == 0 ? 0 : borders[size_t(i - 1)]).pos;
        long long pe = locate(line, i == nSect - 1 ? len : borders[size_t(i)]).pos;
        newSector(name, {line.mainPart}, "TRANSFER", std::min(ps, pe), std::max(ps, pe));
    }
    std::vector<Device> out;
    for (size_t i = 0; i < borders.size(); ++i)
        addValve(line, borders[i], "VVS", line.letter, names[i], names[i + 1], line.mainPart, out);
    // A device in the inherited sector belongs to that sector's main part.
    std::string inheritedMp = line.mainPart;
    if (!inherited.empty()) {
        auto sd = std::find_if(m.sectors.begin(), m.sectors.end(),
                               [&](const SectorDef &s) { return s.name == inherited; });
        if (sd != m.sectors.end())
            inheritedMp = sd->mainParts.front();
    }
    int nNon = std::max(0, line.devices - int(borders.size()));
    for (int k = 0; k < nNon; ++k) {
        long long u = claim(line, std::llround(rng.uniform(double(lo), double(hi))), lo, hi);
        size_t s = size_t(std::upper_bound(borders.begin(), borders.end(), u) - borders.begin());
        char l = (line.otherLetter && rng.chance(0.3)) ? line.otherLetter : line.letter;
        nonBorderDevice(line, u, names[s], s == 0 ? inheritedMp : line.mainPart, l, out, true);
    }
    addSources(out);
    m.devices.insert(m.devices.end(), out.begin(), out.end());
}

// Sectors and devices of the straight lines, share of the machine's,
// in proportion to their lengths.
void Generator::straightLinesSectors(double share)
{
    const int nStraight = int(m.lines.size()) - 1;
    long long totalLen = 0;
    for (size_t li = 1; li < m.lines.size(); ++li)
        if (!m.lines[li].noDevices)
            totalLen += m.lines[li].geo.length();
    const int lineSectors = std::max(nStraight, int(std::lround(share * nSectors)));
    const int lineDevices = std::max(2 * nStraight, int(std::lround(share * nDevices)));
    for (size_t li = 1; li < m.lines.size(); ++li) {
        GLine &L = m.lines[li];
        if (L.noDevices)
            continue;
        double part = double(L.geo.length()) / double(totalLen);
        L.sectors = atLeast(1, lineSectors * part);
        L.devices = std::max(L.sectors + 1, int(std::lround(lineDevices * part)));
        straightSectors(L);
    }
}

// One controller per main part (the master of its pumps).
void Generator::addControllers()
{
    for (const MainPartDef &mp : m.mainParts) {
        Device c = makeDevice("VRPI", 0, std::string(), mp.name, "WS_SRC");
        c.sector1.clear();
        m.controllers.push_back(c);
        controllerOf.emplace(mp.name, c.name);
    }
}

// Controllers beyond one per main part, some of them in a sector.
void Generator::extraControllers()
{
    int extra = std::max(1, int(std::lround(0.02 * nDevices)));
    for (int k = 0; k < extra; ++k) {
        const SectorDef &s = m.sectors[size_t(rng.below(int(m.sectors.size())))];
        Device c =
            makeDevice("VRGT", 0, rng.chance(0.5) ? s.name : std::string(), s.mainParts.front(), "WS_SRC");
        m.controllers.push_back(c);
    }
}
