// The atlas over a fuzzed configuration, its pages read as a browser reads
// them: one file of a configuration directory replaced by the input, the
// passive and active load, then the whole atlas (index and pages) written
// into a new folder when the machine has few enough areas. Every page must
// parse, with an HTML5 parser (gumbo), into exactly the template's elements,
// attributes, comments, policy, style and scripts whatever the names hold;
// its title and heading must be the title its data gives; its data block must
// parse strictly as JSON, every name in it a JSON string, and the names that
// can be traced back equal to the configuration's.
//
// Input: one byte choosing the directory and file (modulo the number of
// choices below), then the file's content.
#include "FuzzSupport.h"

#include <AtlasSite.h>
#include <AtlasWriter.h>
#include <PanelColorTable.h>

#include <BeamLine.h>
#include <BeamLinePart.h>
#include <DataPool.h>
#include <Eqp.h>
#include <MainPart.h>
#include <Sector.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gumbo.h>

namespace
{
// Configuration directories with main parts, sectors and devices; the last
// has names made to break out of a page.
const QStringList bases = {
    QStringLiteral("examples/ring"),
    QStringLiteral("examples/lines"),
    QStringLiteral("tests/fixtures/active-circle"),
    QStringLiteral("tests/fixtures/active-straight"),
    QStringLiteral("tests/fixtures/ctrl-sectors"),
    QStringLiteral("tests/atlas/fixtures/hostile"),
};
// Every area of the lines example (seven main parts and the circular line);
// a machine with more is not written, which keeps an input well under a second.
constexpr int maxAreas = 8;

const ZoltFuzz::ConfigChoices *choices = nullptr;
const PanelColorTable *colors = nullptr;

// What a browser makes of a page: the document as lines (doctype, each element
// with its namespace and attributes, each comment, the text of every style and
// script but the data block, all by depth) and, apart, the texts where the
// names may stand.
struct Reading {
    QStringList skeleton;
    // Each <script type="application/json" id="atlas-data">: its text as the
    // parser gives it, and as the page's bytes hold it.
    QStringList dataBlocks;
    QStringList dataSources;
    QStringList titles;   // text of each <title>
    QStringList headings; // text of each <h1>
};

QString textOf(const GumboStringPiece &piece)
{
    return QString::fromUtf8(piece.data, int(piece.length));
}

QString tagName(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return textOf(original).toLower();
}

// The text under a node, as textContent gives it.
QString textContent(const GumboNode *node)
{
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
        return QString::fromUtf8(node->v.text.text);
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        QString text;
        const GumboVector &children = node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i)
            text += textContent(static_cast<const GumboNode *>(children.data[i]));
        return text;
    }
    default:
        return QString();
    }
}

QString attribute(const GumboElement &element, const char *name)
{
    const GumboAttribute *a = gumbo_get_attribute(&element.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

void walk(const GumboNode *node, int depth, Reading &r)
{
    const QString indent(depth, QLatin1Char(' '));
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT: {
        const GumboDocument &doc = node->v.document;
        r.skeleton.append(QString("doctype %1 %2 '%3' '%4' quirks %5")
                              .arg(QString::number(doc.has_doctype), QString::fromUtf8(doc.name),
                                   QString::fromUtf8(doc.public_identifier),
                                   QString::fromUtf8(doc.system_identifier),
                                   QString::number(doc.doc_type_quirks_mode)));
        for (unsigned int i = 0; i < doc.children.length; ++i)
            walk(static_cast<const GumboNode *>(doc.children.data[i]), depth + 1, r);
        break;
    }
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement &e = node->v.element;
        const QString tag = tagName(e);
        QString line = QString("%1<%2:%3").arg(indent, QString::number(e.tag_namespace), tag);
        for (unsigned int i = 0; i < e.attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
            line += QString(" %1:%2=\"%3\"")
                        .arg(QString::number(a->attr_namespace), QString::fromUtf8(a->name),
                             QString::fromUtf8(a->value));
        }
        r.skeleton.append(line + QLatin1Char('>'));
        if (tag == QLatin1String("script") || tag == QLatin1String("style")) {
            if (tag == QLatin1String("script") && attribute(e, "id") == QLatin1String("atlas-data")) {
                r.dataBlocks.append(textContent(node));
                QByteArray source;
                for (unsigned int i = 0; i < e.children.length; ++i) {
                    const auto *child = static_cast<const GumboNode *>(e.children.data[i]);
                    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                        source.append(child->v.text.original_text.data,
                                      int(child->v.text.original_text.length));
                }
                r.dataSources.append(QString::fromUtf8(source));
                r.skeleton.append(indent + QLatin1String(" (data)"));
            } else {
                r.skeleton.append(indent + QLatin1Char(' ') + textContent(node));
            }
            break;
        }
        if (tag == QLatin1String("title"))
            r.titles.append(textContent(node));
        else if (tag == QLatin1String("h1"))
            r.headings.append(textContent(node));
        for (unsigned int i = 0; i < e.children.length; ++i)
            walk(static_cast<const GumboNode *>(e.children.data[i]), depth + 1, r);
        break;
    }
    case GUMBO_NODE_COMMENT:
        r.skeleton.append(QString("%1<!--%2").arg(indent, QString::fromUtf8(node->v.text.text)));
        break;
    default: // text: where names belong
        break;
    }
}

Reading parse(const QByteArray &html)
{
    GumboOutput *output =
        gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
    Reading r;
    walk(output->document, 0, r);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return r;
}

// The template of each kind as a browser reads it, whatever the title and data.
Reading templates[2];

// Text as gumbo reads it: the HTML input stream turns CR LF and CR into LF,
// as in a browser, and gumbo, after an older draft of HTML5, reads controls
// and noncharacters as U+FFFD where browsers keep them (a parse error only).
QString asGumboReads(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QVector<uint> codes = text.toUcs4();
    for (uint &c : codes) {
        if ((c >= 0x1 && c <= 0x8) || c == 0xB || (c >= 0xE && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) ||
            (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
            c = QChar::ReplacementCharacter;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
}

// The title as the page's text carries it: HTML text has no NUL, nor UTF-8 a
// lone surrogate, so both stand as U+FFFD (the surrogates by asGumboReads).
QString asHtmlText(QString title)
{
    return title.replace(QChar(0), QChar(QChar::ReplacementCharacter));
}

// Reads one written page: its structure is the template's, its title is the
// title of its data, and its data (returned) parses strictly as a JSON object.
QJsonObject readPage(const QString &path, AtlasWriter::Template kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ZoltFuzz::fail(QString("cannot read the page %1").arg(path));
    const Reading r = parse(file.readAll());
    const Reading &shape = templates[kind];
    if (r.skeleton != shape.skeleton) {
        int i = 0;
        while (i < r.skeleton.size() && i < shape.skeleton.size() && r.skeleton.at(i) == shape.skeleton.at(i))
            ++i;
        ZoltFuzz::fail(QString("%1 differs from its template at node %2: %3 instead of %4")
                           .arg(path, QString::number(i), r.skeleton.value(i).left(200),
                                shape.skeleton.value(i).left(200)));
    }
    if (r.dataBlocks.size() != 1 || r.titles.size() != 1 || r.headings.size() != 1)
        ZoltFuzz::fail(QString("%1: not one data block, title and heading").arg(path));
    // The parser's data block is the page's text (as far as gumbo reads text as browsers do),
    // and that text, which a browser's JSON.parse gets, is a JSON object.
    const QString source = r.dataSources.first();
    if (r.dataBlocks.first() != asGumboReads(source))
        ZoltFuzz::fail(QString("%1: the data block is not the page's text").arg(path));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(source.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        ZoltFuzz::fail(QString("%1: the data is not a JSON object: %2 at %3")
                           .arg(path, error.errorString(), QString::number(error.offset)));
    const QJsonObject data = doc.object();
    const QJsonValue title = data.value(QStringLiteral("title"));
    const QString expected = asGumboReads(asHtmlText(title.toString()));
    if (!title.isString() || r.titles.first() != expected || r.headings.first() != expected)
        ZoltFuzz::fail(QString("%1: the title reads '%2' and the heading '%3', not the data's '%4'")
                           .arg(path, r.titles.first(), r.headings.first(), title.toString()));
    // What the atlas reads back of its own index (to name the pages it leaves) is what a browser reads.
    QJsonObject own;
    if (!AtlasWriter::readData(path, own) || own != data)
        ZoltFuzz::fail(QString("%1: the atlas reads other data than a browser").arg(path));
    return data;
}

// The configuration's names to trace the data's back to.
struct Model {
    QHash<QString, QList<const Eqp *>> devices; // by data point name

    Model()
    {
        const DataPool &pool = DataPool::getInstance();
        for (const BeamLine *line : pool.getLines()) {
            for (const BeamLinePart *part : line->getParts()) {
                for (const Eqp *eqp : part->getEqpList())
                    devices[eqp->getName()].append(eqp);
            }
        }
        for (const Eqp *eqp : pool.getControllers())
            devices[eqp->getName()].append(eqp);
    }
    // Whether a device of the configuration has these names (nature null: any).
    bool hasDevice(const QJsonValue &name, const QJsonValue &ename, const QJsonValue *nature = nullptr) const
    {
        for (const Eqp *eqp : devices.value(name.toString())) {
            if (eqp->getEname() == ename.toString() && (!nature || eqp->getNature() == nature->toString()))
                return true;
        }
        return false;
    }
};

class Checker
{
public:
    explicit Checker(const QString &page) : page(page) {}

    void string(const QJsonValue &v, const char *what) const
    {
        if (!v.isString())
            ZoltFuzz::fail(QString("%1: %2 is no string").arg(page, QLatin1String(what)));
    }
    void strings(const QJsonValue &v, const char *what) const
    {
        if (!v.isArray())
            ZoltFuzz::fail(QString("%1: %2 is no list").arg(page, QLatin1String(what)));
        for (const QJsonValue &s : v.toArray())
            string(s, what);
    }
    void equal(const QJsonValue &v, const QString &name, const char *what) const
    {
        string(v, what);
        if (v.toString() != name)
            ZoltFuzz::fail(QString("%1: %2 '%3' is '%4' in the configuration")
                               .arg(page, QLatin1String(what), v.toString(), name));
    }
    void sectors(const QJsonValue &v, const char *what) const
    {
        strings(v, what);
        for (const QJsonValue &s : v.toArray()) {
            if (!Sector::find(s.toString()))
                ZoltFuzz::fail(QString("%1: %2 '%3' is no sector of the configuration")
                                   .arg(page, QLatin1String(what), s.toString()));
        }
    }
    void fail(const QString &what) const { ZoltFuzz::fail(QString("%1: %2").arg(page, what)); }

private:
    QString page;
};

// The pages list every page written, in order: [file, title].
void checkPageList(const Checker &c, const QJsonValue &v, const QList<AtlasSite::Outcome> &outcomes)
{
    QJsonArray expected;
    for (const AtlasSite::Outcome &o : outcomes) {
        if (!o.file.isEmpty())
            expected.append(QJsonArray{o.file, o.title});
    }
    if (v.toArray() != expected)
        c.fail(QStringLiteral("the list of pages is not the pages written"));
}

void checkStamp(const Checker &c, const QJsonObject &data)
{
    const DataPool &pool = DataPool::getInstance();
    c.equal(data.value(QStringLiteral("machine")), pool.getMachine(), "the machine");
    c.equal(data.value(QStringLiteral("configTime")), pool.getTimeStamp(), "the configuration time");
    c.string(data.value(QStringLiteral("config")), "the configuration");
    c.string(data.value(QStringLiteral("made")), "the time made");
}

void checkPanelPage(const QString &path, const AtlasSite::Outcome &outcome,
                    const QList<AtlasSite::Outcome> &outcomes, const Model &model)
{
    const QJsonObject data = readPage(path, AtlasWriter::PanelPage);
    const Checker c(path);
    c.equal(data.value(QStringLiteral("title")), outcome.title, "the title");
    c.equal(data.value(QStringLiteral("file")), outcome.file, "the file");
    checkStamp(c, data);
    for (const QJsonValue &v : data.value(QStringLiteral("shapes")).toArray()) {
        const QJsonArray shape = v.toArray();
        const int text = shape.at(0).toInt() == 0 ? 7 : shape.at(0).toInt() == 2 ? 5 : -1;
        if (text >= 0)
            c.string(shape.at(text), "a shape's text");
    }
    for (const QJsonValue &v : data.value(QStringLiteral("fonts")).toArray())
        c.string(v.toObject().value(QStringLiteral("family")), "a font family");
    for (const QJsonValue &v : data.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject d = v.toObject();
        for (const char *key : {"name", "ename", "nature", "kind", "mainPart", "line", "position", "master"})
            c.string(d.value(QLatin1String(key)), key);
        for (const char *key : {"sources", "interlocks", "slaves"})
            c.strings(d.value(QLatin1String(key)), key);
        c.sectors(d.value(QStringLiteral("sectors")), "a device's sector");
        const QJsonValue nature = d.value(QStringLiteral("nature"));
        if (!model.hasDevice(d.value(QStringLiteral("name")), d.value(QStringLiteral("ename")), &nature))
            c.fail(QString("the device %1 (%2, %3) is none of the configuration")
                       .arg(d.value(QStringLiteral("name")).toString(),
                            d.value(QStringLiteral("ename")).toString(), nature.toString()));
        const QString mainPart = d.value(QStringLiteral("mainPart")).toString();
        if (!mainPart.isEmpty() && !MainPart::find(mainPart))
            c.fail(QString("the main part %1 of a device is none of the configuration").arg(mainPart));
    }
    checkPageList(c, data.value(QStringLiteral("pages")), outcomes);
    c.strings(data.value(QStringLiteral("colors")), "a colour");
}

void checkIndex(const QString &path, const QList<AtlasSite::Area> &areas,
                const QList<AtlasSite::Outcome> &outcomes, const Model &model)
{
    const QJsonObject data = readPage(path, AtlasWriter::IndexPage);
    const Checker c(path);
    checkStamp(c, data);
    const auto checkArea = [&](const QJsonObject &o, int i) {
        c.equal(o.value(QStringLiteral("title")), outcomes.at(i).title, "an area's title");
        if (areas.at(i).mainPart) {
            c.equal(o.value(QStringLiteral("name")), areas.at(i).mainPart->getName(), "a main part");
        } else {
            c.equal(o.value(QStringLiteral("first")), areas.at(i).firstSector->getName(), "the first sector");
            c.equal(o.value(QStringLiteral("last")), areas.at(i).lastSector->getName(), "the last sector");
        }
        c.sectors(o.value(QStringLiteral("sectors")), "an area's sector");
        if (o.contains(QStringLiteral("reason")))
            c.string(o.value(QStringLiteral("reason")), "why an area has no page");
        c.strings(o.value(QStringLiteral("deviceNames")).toArray(), "a device of an area");
        for (const QJsonValue &name : o.value(QStringLiteral("deviceNames")).toArray()) {
            if (!model.devices.contains(name.toString()))
                c.fail(QString("the device %1 of an area is none of the configuration").arg(name.toString()));
        }
    };
    const QJsonArray parts = data.value(QStringLiteral("parts")).toArray();
    int i = 0;
    for (; i < areas.size() && areas.at(i).mainPart; ++i) {
        if (i >= parts.size())
            c.fail(QStringLiteral("fewer parts than main parts"));
        checkArea(parts.at(i).toObject(), i);
    }
    if (parts.size() != i)
        c.fail(QStringLiteral("more parts than main parts"));
    if (i < areas.size())
        checkArea(data.value(QStringLiteral("line")).toObject(), i);
    else if (!data.value(QStringLiteral("line")).isNull())
        c.fail(QStringLiteral("a circular line the atlas has not"));
    checkPageList(c, data.value(QStringLiteral("pages")), outcomes);
    for (const QJsonValue &v : data.value(QStringLiteral("devices")).toArray()) {
        const QJsonArray d = v.toArray();
        c.string(d.at(0), "a device's name");
        c.string(d.at(1), "a device's equipment name");
        if (!model.hasDevice(d.at(0), d.at(1)))
            c.fail(QString("the device %1 (%2) is none of the configuration")
                       .arg(d.at(0).toString(), d.at(1).toString()));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZoltFuzz::startApplication(argc, argv); // fonts of the panel texts
    ZoltFuzz::enterScratchDir(argc, argv, {});
    choices = new ZoltFuzz::ConfigChoices(QStringLiteral("atlas"), bases);
    colors = new PanelColorTable(PanelColorTable::builtin());
    for (const AtlasWriter::Template kind : {AtlasWriter::PanelPage, AtlasWriter::IndexPage}) {
        templates[kind] = parse(AtlasWriter::render(kind, QStringLiteral("t"), QJsonObject()));
        // The page's policy and its own scripts, as the writer states them, are in what a browser reads.
        if (templates[kind].skeleton.filter(QString::fromUtf8(AtlasWriter::policy(kind))).isEmpty())
            ZoltFuzz::fail(QStringLiteral("the template's policy is not in its parsed page"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString dir = choices->write(data[0], ZoltFuzz::bytes(data + 1, size - 1));

    DataPool &pool = DataPool::getInstance();
    QStringList messages;
    const QList<AtlasSite::Area> areas = pool.initPassive(false, QFile::encodeName(dir), messages) > 0 &&
                                                 pool.initActive(QFile::encodeName(dir), messages) == 1
                                             ? AtlasSite::areas()
                                             : QList<AtlasSite::Area>();
    if (areas.size() > maxAreas)
        qDebug("atlas-page: %d areas, not written", int(areas.size()));
    if (!areas.isEmpty() && areas.size() <= maxAreas) {
        QTemporaryDir out(QDir::current().filePath(QStringLiteral("out-XXXXXX")));
        AtlasSite site(AtlasSite::stamp(dir));
        QStringList errors, unknownColors;
        if (!site.write(out.path(), *colors, errors, unknownColors))
            ZoltFuzz::fail(QString("the atlas was not written: %1").arg(errors.join(QLatin1String("; "))));
        const QList<AtlasSite::Outcome> &outcomes = site.getOutcomes();
        if (outcomes.size() != areas.size())
            ZoltFuzz::fail(QStringLiteral("not one outcome per area"));
        // Seen with ZOLT_FUZZ_VERBOSE=1: which pages an input made.
        qDebug("atlas-page: %s", qPrintable(QDir(out.path()).entryList(QDir::Files).join(QLatin1Char(' '))));
        const Model model;
        QStringList written{QStringLiteral("index.html")};
        for (const AtlasSite::Outcome &o : outcomes) {
            if (o.file.isEmpty())
                continue;
            written.append(o.file);
            checkPanelPage(QDir(out.path()).filePath(o.file), o, outcomes, model);
        }
        checkIndex(QDir(out.path()).filePath(QStringLiteral("index.html")), areas, outcomes, model);
        written.sort();
        if (QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name) !=
            written)
            ZoltFuzz::fail(QStringLiteral("the atlas wrote other files than its pages"));
    }
    pool.reset(true);
    return 0;
}
