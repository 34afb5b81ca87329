#pragma once
// The synthetic machine as the generator builds it and the writers write it.
// Positions and lengths in millimetres, drawing points in metres.
#include "Geometry_p.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

// Mean distance between surveyed elements along a line.
constexpr long long kSpacing = 1100;
// Circumference of the largest ring.
constexpr long long kMaxRing = 26659000;

struct SurveyElem {
    std::string name;
    std::string func;
    long long start = 0; // partition coordinates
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

// A start or end connection of a line to a point of another line.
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
    long long spacing = kSpacing; // mean distance between surveyed elements
    // Devices of a straight line: how many, in how many sectors, and with
    // which beam letters. The first sector may continue the parent's sector
    // at the start connection (inheritedSector).
    bool noDevices = false;
    int sectors = 0;
    int devices = 0;
    std::string inheritedSector;
    char letter = 0;
    char otherLetter = 0;
    std::set<long long> used; // 0.1 m buckets taken by devices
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

struct Region {
    long long start, end;
    const char *type;
};

struct Machine {
    std::string name;
    bool kyr = false; // the circular machine in its own format
    std::vector<Partition> partitions;
    std::vector<GLine> lines;
    std::vector<Device> devices;     // in file order
    std::vector<Device> controllers; // devices without a place on a line
    std::vector<SectorDef> sectors;
    std::vector<MainPartDef> mainParts;
    int surveyCount = 0;
    // Vacuum common configuration (ring format)
    long long ringLength = 0;
    std::vector<long long> ips;
    std::vector<std::pair<long long, long long>> arcs;
    std::vector<Region> regions;
};
