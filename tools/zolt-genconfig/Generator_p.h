#pragma once
// Builds a synthetic machine: the topology of its lines (Topology.cpp) and
// the sectors and devices placed on them (DevicePlacement.cpp). One random
// sequence feeds every step in a fixed order, so the same options always
// give the same machine.
#include "GenConfig.h"
#include "Machine_p.h"
#include "Rng_p.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

// n in decimal, zero-padded to width digits.
inline std::string pad(long long n, int width)
{
    std::string t = std::to_string(n);
    if (int(t.size()) < width)
        t.insert(0, size_t(width - int(t.size())), '0');
    return t;
}

// A scaled count, never below minimum.
inline int atLeast(int minimum, double value)
{
    return std::max(minimum, int(std::lround(value)));
}

class Generator
{
public:
    explicit Generator(const GenConfigOptions &o) : opt(o), rng(o.seed) {}

    const Machine &build();

private:
    // Where a line-order distance lies: partition and partition coordinate.
    struct LinePlace {
        std::string partition;
        long long pos = 0;
        bool found = false;
    };
    // The crossing geometry of the ring format: interaction points, the
    // stretch between two of them, and the half width of a crossing region.
    struct KyrShape {
        int nIP = 0;
        long long oct = 0;
        long long w = 0;
    };

    // Topology
    void buildKyrRing(int nLines);
    void buildLinesMachine(int nLines);
    void kyrStraightLines(const GLine &ring, const KyrShape &shape, int nStraight);
    void linesStraightLines(const GLine &ring, const std::vector<long long> &ringBorders,
                            const std::vector<std::string> &ringSectors, int nStraight);
    long long ringCircumference(double share, long long minimum) const;
    GLine ringLine(const char *name, const char *description, double share) const;
    void ringMainParts(const char *prefix, long long shift);
    void lineMainParts(const char *prefix, long long end);
    std::vector<std::string> ringMainPartsOf(long long ts, long long te) const;
    std::string ringMainPartAt(long long t) const { return ringMainPartsOf(t, t).front(); }
    long long wrapRing(long long t) const { return ((t % circumference) + circumference) % circumference; }
    long long startStraightLine(GLine &L, const std::string &name, const char *dataPart, int index,
                                bool mayHide, long long meanLength);
    std::vector<Pt> bend(Pt from, Pt direction, double lm);
    std::vector<Pt> standAlone(GLine &L, Pt origin, double lm);
    int addPartition(const std::string &name);
    void splitIntoParts(GLine &line, long long length, int nParts, double reverseChance,
                        const std::string &specialPartName = std::string(), int specialIndex = -1);
    void survey(GLine &line, const std::vector<std::pair<long long, long long>> *warmZones, bool kyrRing);
    SurveyElem elementAt(const GLine &line, const GPart &p, long long u, long long len) const;
    void tankElements(const GLine &L, const GPart &p);
    LinePlace pointOn(int li, long long &u);

    // Device placement
    long long claim(GLine &line, long long u, long long lo, long long hi);
    LinePlace locate(const GLine &line, long long u) const;
    void place(const GLine &line, long long u, Device &d) const;
    std::string uniqueName(const std::string &prefix, char sep, char letter);
    SectorDef &newSector(const std::string &name, const std::vector<std::string> &mps, const char *domain,
                         long long start, long long end);
    Device makeDevice(const char *nature, char letter, const std::string &sector, const std::string &mainPart,
                      const char *widgetSet);
    void nonBorderDevice(GLine &line, long long u, const std::string &sector, const std::string &mainPart,
                         char letter, std::vector<Device> &out, bool pumps);
    void addValve(const GLine &line, long long u, const char *nature, char letter, const std::string &before,
                  const std::string &after, const std::string &mainPart, std::vector<Device> &out);
    void fillRingSpan(GLine &ring, const std::string &sector, long long ts, long long te, char letter,
                      int count, bool pumps, bool keepAcrossOrigin, std::vector<Device> &out);
    void kyrRingSectors(GLine &ring, const KyrShape &shape);
    void circleSectors(GLine &ring, std::vector<long long> &borders, std::vector<std::string> &names);
    void straightSectors(GLine &line);
    void straightLinesSectors(double share);
    void addControllers();
    void extraControllers();
    void addSources(std::vector<Device> &lineDevices);

    const GenConfigOptions opt;
    Rng rng;
    Machine m;
    long long counter = 0; // numbers the names of surveyed elements and devices

    // Scaled counts
    int nSurvey = 0, nDevices = 0, nSectors = 0, nMainParts = 0;
    std::vector<std::string> lineMainPartNames;
    std::unordered_map<std::string, std::string> controllerOf; // main part -> its controller
    // The circular line: its length, and its main parts, of which the first
    // runs across the origin by ringShift.
    long long circumference = 0;
    long long ringShift = 0;
    int ringMainPartCount = 0;
};
