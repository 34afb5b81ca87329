/*
 * Turns a finished Machine into the text of four XML documents: line configuration, survey data,
 * vacuum common configuration and equipment. Each public function fills its own Xml buffer, walks
 * the vectors of the machine in their stored order and returns the text, so the functions share no
 * state and can be called in whatever order. Elements are built as begin, then attributes, then
 * either end for an empty element or open, children and close. Lengths are stored in millimetres
 * and drawing points in metres; both come out in metres with at most three decimals.
 */
#include "XmlWriters_p.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{

// Attribute-level XML writer into one buffer: a few hundred thousand
// elements are written in well under a second.
class Xml
{
public:
    // The whole document so far, append-only. No stack of open tags is kept, so callers must pass
    // the right indentation and repeat the same tag name in close and finish.
    std::string s;

    explicit Xml(const char *root) : s("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<")
    {
        s += root;
        s += ">\n";
    }
    // Leaves the tag unterminated so that attributes can follow; end or open must come before the
    // next begin.
    void begin(int indent, const char *tag)
    {
        s.append(size_t(indent), ' ');
        s += '<';
        s += tag;
    }
    // Escapes the value but not the attribute name. An apostrophe can stay as it is because values
    // stand between double quotes.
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
        // The sign is taken off first because / and % truncate toward zero: -500 / 1000 is 0 and
        // would lose the minus, and a negative remainder would give wrong digit characters.
        if (v < 0) {
            s += '-';
            v = -v;
        }
        s += std::to_string(v / 1000);
        int frac = int(v % 1000);
        if (frac) {
            // Keeps leading zeros and drops trailing ones: 1050 mm gives frac 50, buf ".050", and
            // is written as 1.05. The trimming loop stops at a digit because frac is not zero
            // here.
            char buf[5] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10), 0};
            int n = 4;
            while (buf[n - 1] == '0')
                --n;
            s.append(buf, size_t(n));
        }
        s += '"';
        return *this;
    }
    // Rounds to three decimals by way of whole millimetres, so -0.0004 becomes 0 and not -0. Also
    // serves for plain numbers such as angles and factors.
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
    // The closing tag of the root element; the text is complete.
    std::string finish(const char *root)
    {
        close(0, root);
        // s is a member, so without the explicit move the whole buffer would be copied. The Xml
        // must not be used afterwards.
        return std::move(s);
    }
};

// Writes nothing for an unset connection, so callers need not test for one. A vac of 0 means no
// restriction and leaves out vacType.
void writeConn(Xml &x, const char *tag, const Conn &c)
{
    if (!c.set)
        return;
    x.begin(2, tag);
    x.a("surveyPart", c.partition).mm("position", c.pos).a("type", c.type);
    if (c.vac)
        x.a("vacType", std::string(1, c.vac));
    x.end();
}

// Optional attributes are left out when empty rather than written as empty strings.
void writeDevice(Xml &x, const Device &d)
{
    x.begin(1, "eqp");
    x.a("name", d.name).a("ename", d.ename).a("nature", d.nature);
    // The position depends on the partition: without one, pos is just its default 0 and would look
    // like a real place.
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
    // Three states: -1 leaves the attribute out, 0 writes false, and a positive value writes true.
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

struct WidgetDef {
    const char *type, *vert;
    bool geometry;
};

// Numbers vary with the place k in the list, so reordering a set changes its output. The fourth
// widget of WS_VALVE has k = 3: connLineY 23, height 28, the widget offsets and notConnectedToVac.
void writeWidgetSet(Xml &x, const char *name, int id, std::initializer_list<WidgetDef> widgets)
{
    x.begin(1, "widgetSet");
    x.a("name", name).i("id", id).open();
    int k = 0;
    for (const WidgetDef &w : widgets) {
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
        // Counts widgets without geometry too: Sector in WS_ALL follows NextToSource and still
        // gets k = 7, hence height 32.
        ++k;
    }
    x.close(1, "widgetSet");
}

} // namespace

std::string configXml(const Machine &m)
{
    struct Setting {
        const char *tag, *attribute;
        std::string value;
    };
    // Warm masks before cold ones: the first matching wildcard decides.
    const Setting settings[] = {
        {"machine", "name", m.name},         {"kyrFormat", "value", m.kyr ? "yes" : "no"},
        {"minVisibleWidth", "value", "0.5"}, {"minDistanceBetweenSectorPCOs", "value", "20"},
        {"warmDipole", "mask", "MBW*"},      {"warmQuadrupole", "mask", "MQW*"},
        {"coldDipole", "mask", "MB*"},       {"coldQuadrupole", "mask", "MQ[0-9]*"}};
    Xml x("config");
    for (const Setting &setting : settings) {
        x.begin(1, setting.tag);
        x.a(setting.attribute, setting.value).end();
    }
    for (const GLine &L : m.lines) {
        x.begin(1, "beamLine");
        x.a("name", L.name).a("dataPart", L.dataPart).a("description", L.description);
        x.a("virtual", "false").a("circle", L.circle ? "true" : "false");
        x.a("hideOnMainView", L.hideOnMainView ? "true" : "false")
            .a("automaticTag", L.autoTag ? "on" : "off");
        if (!L.startTag.empty())
            x.a("startTag", L.startTag);
        if (!L.endTag.empty())
            x.a("endTag", L.endTag);
        // Values equal to the GLine defaults, 0 here and 1 for resize, are omitted; a drawn value
        // that happens to equal the default is omitted as well.
        if (L.turnAngle != 0)
            x.m("turnAngle", L.turnAngle);
        if (L.resize != 1)
            x.m("resize", L.resize);
        if (L.vacType)
            x.a("vacType", std::string(1, L.vacType));
        x.open();
        writeConn(x, "start", L.start);
        for (const GPart &p : L.parts) {
            x.begin(2, "part");
            // b is the far end in partition coordinates. A reversed part is expressed by swapping
            // the ends: a = 100000 with length 40000 gives start 140, end 100, which agrees with
            // GPart::toPos.
            long long b = p.a + (p.u1 - p.u0);
            x.a("surveyPart", m.partitions[size_t(p.partition)].name);
            x.mm("start", p.reverse ? b : p.a).mm("end", p.reverse ? p.a : b);
            // This attribute carries reverseBeam, not the reversed direction of the part, which
            // shows only in start and end.
            if (p.reverseBeam)
                x.a("reverse", "true");
            x.end();
        }
        writeConn(x, "finish", L.finish);
        x.close(1, "beamLine");
    }
    return x.finish("config");
}

// Writes either the main or the extra list of each partition. Partitions whose chosen list is
// empty are skipped, so the two documents may name different partitions.
std::string surveyXml(const Machine &m, bool extra)
{
    Xml x("surveyData");
    for (const Partition &p : m.partitions) {
        const std::vector<SurveyElem> &list = extra ? p.extra : p.main;
        if (list.empty())
            continue;
        x.begin(1, "surveyPart");
        x.a("name", p.name).open();
        for (const SurveyElem &e : list) {
            x.begin(2, "eqp");
            x.a("name", e.name).mm("start", e.start).mm("end", e.end);
            // Without coords the four point attributes are missing altogether, while start and end
            // are still written.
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
    return x.finish("surveyData");
}

std::string vacConfigXml(const Machine &m)
{
    Xml x("vacCommonConfig");
    x.begin(1, "kyrRingLength");
    x.mm("value", m.ringLength).end();
    for (long long ip : m.ips) {
        x.begin(1, "ip");
        x.mm("coord", ip).end();
    }
    for (const auto &a : m.arcs) {
        x.begin(1, "arc");
        x.mm("start", a.first).mm("end", a.second).end();
    }
    // A region across the origin keeps start greater than end: with a ring of 640000 and a half
    // width of 4800 the first one runs from 635.2 to 4.8.
    for (const Region &r : m.regions) {
        x.begin(1, "beamLocation");
        x.mm("start", r.start).mm("end", r.end).a("type", r.type).end();
    }
    return x.finish("vacCommonConfig");
}

std::string eqpXml(const Machine &m)
{
    Xml x("controllable");
    x.begin(1, "machine");
    x.a("name", m.name).end();
    x.begin(1, "version");
    x.end();
    x.begin(1, "timeStamp");
    // A constant instead of the clock, so that equal machines give identical text.
    x.a("value", "2026-01-01 00:00:00").end();

    writeWidgetSet(x, "WS_VALVE", 1,
                   {{"NormalDefault", "OnLine", true},
                    {"NormalAlternative", "OnLine", true},
                    {"ReverseDefault", "OnLine", true},
                    {"ReverseAlternative", "OnLine", true}});
    writeWidgetSet(x, "WS_GAUGE", 2, {{"Normal", "AboveLine", true}, {"Reverse", "BelowLine", true}});
    writeWidgetSet(x, "WS_PUMP", 3,
                   {{"Normal", "BelowLine", true},
                    {"Reverse", "AboveLine", true},
                    {"NextToSource", "AboveLine", false}});
    writeWidgetSet(x, "WS_PCO", 4, {{"Sector", "OnLine", true}});
    writeWidgetSet(x, "WS_SRC", 5, {{"NextToSource", "BelowLine", false}});
    writeWidgetSet(x, "WS_ALL", 6,
                   {{"Normal", "AboveLine", true},
                    {"NormalDefault", "OnLine", true},
                    {"NormalAlternative", "BelowLine", true},
                    {"Reverse", "AboveLine", true},
                    {"ReverseDefault", "OnLine", true},
                    {"ReverseAlternative", "BelowLine", true},
                    {"NextToSource", "AboveLine", false},
                    {"Sector", "OnLine", true}});

    // Ring main parts may wrap over the origin, so start can be greater than end here too.
    for (const MainPartDef &mp : m.mainParts) {
        x.begin(1, "mainPart");
        x.a("name", mp.name).a("pvssName", "VAC_" + mp.name).mm("start", mp.start).mm("end", mp.end).end();
    }
    // A sector under several main parts is listed once per main part; only
    // the first listing carries its device.
    for (const SectorDef &s : m.sectors) {
        // A sector with an empty mainParts list is not written at all.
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
                // -1 means that the sector has no inner or outer side, and the attribute is left
                // out.
                if (s.outer >= 0)
                    x.a("outer", s.outer ? "true" : "false");
            }
            x.end();
        }
    }
    for (const Device &d : m.devices)
        writeDevice(x, d);
    for (const Device &d : m.controllers)
        writeDevice(x, d);
    return x.finish("controllable");
}
