/*
 * Gathers the devices and widgets placed on one panel and writes them, with the panel's shapes, as
 * the JSON object its page works from. addPlacements comes first: it stores one entry per device
 * name and one per drawn widget, linked by index in both directions. toJson then fills a palette
 * and a font list while it writes, so the other parts hold plain indices into those two. That
 * fixes the order inside toJson: fonts are written after the shapes, and colours last, after the
 * history has added its own.
 */
#include "AtlasPage.h"

#include "AtlasHistory.h"
#include "PanelColorTable.h"

#include "Eqp.h"
#include "EqpWidget.h"
#include "SynFont_p.h"
#include "SynWidgetPlacement.h"
#include "Synoptic.h"
#include "ZoltTextHeights.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QJsonArray>

namespace
{
// Colours of the page, each once: the page's data refers to them by index.
class Palette
{
public:
    Palette(const PanelColorTable &colors, QStringList &unknown) : colors(colors), unknown(unknown) {}

    // Looked up by name, not by colour, so two names for the same colour take two entries.
    int index(const QString &name)
    {
        const auto it = indices.constFind(name);
        if (it != indices.constEnd())
            return *it;
        QColor color;
        if (!colors.resolve(name, color)) {
            color = PanelColorTable::fallback();
            // The name is stored below with its fallback colour, so this palette reports it once;
            // the test covers a list that already held it before.
            if (!unknown.contains(name))
                unknown.append(name);
        }
        const int i = list.size();
        list.append(css(color));
        indices.insert(name, i);
        return i;
    }
    // A colour given as such (not by name), keyed by its CSS form.
    int index(const QColor &color)
    {
        // The leading control character keeps this key apart from a colour name that reads the
        // same, such as "#ff0000".
        const QString key = QStringLiteral("\x01") + css(color);
        const auto it = indices.constFind(key);
        if (it != indices.constEnd())
            return *it;
        const int i = list.size();
        list.append(css(color));
        indices.insert(key, i);
        return i;
    }
    QJsonArray toJson() const { return QJsonArray::fromStringList(list); }

    static QString css(const QColor &c)
    {
        // HexRgb has no room for alpha, so a translucent colour takes the rgba form: alpha 128 is
        // written as 0.502.
        if (c.alpha() == 255)
            return c.name(QColor::HexRgb);
        return QString("rgba(%1,%2,%3,%4)")
            .arg(QString::number(c.red()), QString::number(c.green()), QString::number(c.blue()),
                 QString::number(c.alphaF(), 'g', 3));
    }

private:
    const PanelColorTable &colors;
    QStringList &unknown;
    QHash<QString, int> indices;
    QStringList list;
};

// Fonts of the panel's texts as the browser draws them: family, pixel size,
// weight, and the ascent that puts the baseline where the panel has it.
class Fonts
{
public:
    struct Entry {
        int index;
        QFontMetrics metrics;
        int height;
    };

    // Returns a reference into the hash, which a later call may move: take what is needed before
    // asking for another font.
    const Entry &of(const QString &description)
    {
        auto it = entries.find(description);
        if (it != entries.end())
            return *it;
        QFont font;
        // An empty or unreadable description gets the default font, stored under the description
        // as given so that the next request finds it.
        if (description.isEmpty() || !font.fromString(description))
            font = QFont();
        // QFontInfo tells the font actually matched, not the one requested, so the browser is
        // given the family and size that the metrics were measured with.
        const QFontInfo info(font);
        const QFontMetrics metrics(font);
        const ZoltTextHeights heights = zoltTextHeights(font);
        QJsonObject o;
        o.insert(QStringLiteral("family"), info.family());
        o.insert(QStringLiteral("px"), info.pixelSize());
        o.insert(QStringLiteral("weight"), cssWeight(info.weight()));
        o.insert(QStringLiteral("italic"), info.italic());
        o.insert(QStringLiteral("ascent"), heights.ascent);
        list.append(o);
        return *entries.insert(description, Entry{int(list.size() - 1), metrics, heights.height()});
    }
    const QJsonArray &toJson() const { return list; }

private:
    // Qt 5's 0 to 99 weights onto the CSS scale (Qt 6's taken back to that scale first).
    static int cssWeight(int qtWeight)
    {
        // The limits put Qt's named weights on their CSS partners: 50 (normal) gives 400, 57
        // (medium) 500, 63 (demi-bold) 600, 75 (bold) 700 and 87 (black) 900.
        const int weight = SynFont::fromQtWeight(qtWeight);
        if (weight < 38)
            return 300;
        if (weight < 57)
            return 400;
        if (weight < 63)
            return 500;
        if (weight < 75)
            return 600;
        if (weight < 87)
            return 700;
        return 900;
    }
    QHash<QString, Entry> entries;
    QJsonArray list;
};

} // namespace

AtlasPage::AtlasPage(const QString &title, const QString &fileName) : title(title), fileName(fileName) {}

// Hands over the whole synoptic in one call, because a master is looked for among the placements
// of the same call.
void AtlasPage::addWidgets(Synoptic &synoptic)
{
    addPlacements(synoptic.widgetPlacements());
}

void AtlasPage::addPlacements(const QList<SynWidgetPlacement> &placements)
{
    // An interlock device drawn at its master (besides its own place) stands
    // centred above or below the master's widget on the master's line, and
    // names the master as its active source.
    QHash<QPair<QString, QString>, QVector<int>> byLineAndDevice;
    // Indexed before the main loop, as a master may come later in the list than the device drawn
    // at it.
    for (int i = 0; i < placements.size(); ++i)
        byLineAndDevice[qMakePair(placements.at(i).lineName, placements.at(i).eqpName)].append(i);
    // Reads p.eqp without a test, so call it after the null check in the loop below.
    const auto isStacked = [&](const SynWidgetPlacement &p) {
        for (const EqpCrossReference &source : p.eqp->getSources()) {
            if (!source.isActive())
                continue;
            for (int m : byLineAndDevice.value(qMakePair(p.lineName, source.getName()))) {
                const QRect &master = placements.at(m).rect;
                // QRect::center() rounds to whole pixels, so the centres may differ by one.
                // bottom() is the last row inside: a master at top 50 with height 10 ends at 59,
                // and a widget starting at 60 counts as below it.
                if (qAbs(master.center().x() - p.rect.center().x()) <= 1 &&
                    (p.rect.bottom() < master.top() || p.rect.top() > master.bottom()))
                    return true;
            }
        }
        return false;
    };
    for (const SynWidgetPlacement &p : placements) {
        if (!p.eqp || !p.widget)
            continue;
        int device = deviceIndex.value(p.eqpName, -1);
        // The first placement of a name settles the device's facts, including the kind taken from
        // its widget; later ones just add widgets. devices and widgetsOfDevice grow together and
        // share the index.
        if (device < 0) {
            device = devices.size();
            devices.append(AtlasDevice::fromEqp(*p.eqp, p.widget));
            deviceIndex.insert(p.eqpName, device);
            widgetsOfDevice.append(QVector<int>());
        }
        AtlasWidget w;
        w.device = device;
        w.rect = p.rect;
        w.box = QRect(p.rect.topLeft(), QSize(p.widget->getWidth(), p.widget->getHeight()));
        w.joint = p.joint;
        w.lineName = p.lineName;
        w.pipeColor = p.pipeColor;
        w.stacked = isStacked(p);
        widgetsOfDevice[device].append(widgets.size());
        widgets.append(w);
    }
}

int AtlasPage::homeWidget(int device) const
{
    const QVector<int> &own = widgetsOfDevice.at(device);
    const QString &line = devices.at(device).line;
    int best = own.isEmpty() ? -1 : own.first();
    int bestScore = -1;
    for (int w : own) {
        const AtlasWidget &widget = widgets.at(w);
        const int score = (widget.stacked ? 0 : 2) + (widget.lineName == line ? 1 : 0);
        if (score > bestScore) {
            best = w;
            bestScore = score;
        }
    }
    return best;
}

QJsonObject AtlasPage::toJson(const PanelColorTable &colors, const AtlasLinks &links, const AtlasStamp &stamp,
                              QStringList &unknownColors, const AtlasHistory *history) const
{
    // Both start empty on each call, so colour and font indices hold within this one object.
    Palette palette(colors, unknownColors);
    Fonts fonts;
    QJsonObject page;
    page.insert(QStringLiteral("kind"), QStringLiteral("panel"));
    page.insert(QStringLiteral("title"), title);
    page.insert(QStringLiteral("file"), fileName);
    page.insert(QStringLiteral("index"),
                links.indexFile.isEmpty() ? QJsonValue() : QJsonValue(links.indexFile));
    page.insert(QStringLiteral("machine"), stamp.machine);
    page.insert(QStringLiteral("config"), stamp.configDir);
    page.insert(QStringLiteral("configTime"), stamp.configTimeStamp);
    page.insert(QStringLiteral("made"), stamp.madeAt);
    page.insert(QStringLiteral("size"), QJsonArray{panel.getSize().width(), panel.getSize().height()});
    page.insert(QStringLiteral("background"), palette.index(panel.getBackColor()));

    // Shapes in file order, which is the order they are painted in.
    QJsonArray shapes;
    for (const PanelShape &s : panel.getShapes()) {
        switch (s.kind) {
        case PanelShape::Rectangle:
            // The first number of a shape tells its kind: 0 rectangle, 1 line, 2 text. A fill
            // index of -1 marks an unfilled rectangle.
            shapes.append(QJsonArray{0, s.rect.x(), s.rect.y(), s.rect.width(), s.rect.height(),
                                     s.filled ? palette.index(s.backColor) : -1, palette.index(s.foreColor),
                                     s.text});
            break;
        case PanelShape::Line:
            shapes.append(QJsonArray{1, s.start.x(), s.start.y(), s.end.x(), s.end.y(),
                                     palette.index(s.foreColor), qMax(1, s.lineWidth)});
            break;
        case PanelShape::Text: {
            // This break leaves the switch, not the loop: an empty text adds neither a shape nor a
            // font.
            if (s.text.isEmpty())
                break;
            const Fonts::Entry &font = fonts.of(s.font);
            shapes.append(QJsonArray{2, s.rect.x(), s.rect.y(), font.index, palette.index(s.foreColor),
                                     s.text, font.metrics.horizontalAdvance(s.text), font.height});
            break;
        }
        }
    }
    page.insert(QStringLiteral("shapes"), shapes);
    page.insert(QStringLiteral("fonts"), fonts.toJson());

    QJsonArray widgetList;
    for (const AtlasWidget &w : widgets) {
        // Thirteen numbers a widget: device, four each for rect and box, two for the joint, the
        // stacked flag and the pipe colour. A reader goes by position, so the order matters.
        QJsonArray a{w.device};
        for (const QRect &r : {w.rect, w.box}) {
            for (int v : {r.x(), r.y(), r.width(), r.height()})
                a.append(v);
        }
        a.append(w.joint.x());
        a.append(w.joint.y());
        a.append(w.stacked ? 1 : 0);
        a.append(palette.index(w.pipeColor));
        widgetList.append(a);
    }
    page.insert(QStringLiteral("widgets"), widgetList);

    // Links to the other pages a device is seen on.
    int self = -1;
    // Page numbers are positions in links.pages. If this file is not listed, self stays -1 and no
    // link is left out below.
    for (int i = 0; i < links.pages.size(); ++i) {
        if (links.pages.at(i).first == fileName)
            self = i;
    }
    QJsonArray deviceList;
    for (int d = 0; d < devices.size(); ++d) {
        QJsonObject o = devices.at(d).toJson();
        o.insert(QStringLiteral("home"), homeWidget(d));
        QJsonArray others;
        for (int p : links.devicePages.value(devices.at(d).name)) {
            if (p != self)
                others.append(p);
        }
        o.insert(QStringLiteral("pages"), others);
        deviceList.append(o);
    }
    page.insert(QStringLiteral("devices"), deviceList);
    QJsonArray pages;
    for (const auto &p : links.pages)
        pages.append(QJsonArray{p.first, p.second});
    page.insert(QStringLiteral("pages"), pages);
    if (history) {
        // The history names devices by position, so it gets the same list that was written above.
        page.insert(QStringLiteral("history"),
                    history->toJson(devices, [&palette](const QColor &c) { return palette.index(c); }));
    }
    // Must follow the last use of the palette: a colour added afterwards would have an index past
    // the end of the written list.
    page.insert(QStringLiteral("colors"), palette.toJson());
    return page;
}
