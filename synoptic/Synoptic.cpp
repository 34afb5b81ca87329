/*
 * Builds a drawing of one area of the beam lines and writes it as a panel file. Instances live in
 * a process-wide registry and are reached by id. After an area is set, build checks the
 * parameters, collects the lines with equipment, lays them out and writes the panel, stopping at
 * the first step that fails; view changes and widget placements are then read from the lines kept
 * from that build. The lines point into the data pool, so a pool reset makes the registry reset
 * every instance.
 */
#include "Synoptic.h"

#include "BeamLine.h"
#include "BeamLineEqpIterator.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "MainPart.h"
#include "Sector.h"
#include "SynEqpItem_p.h"
#include "SynFont_p.h"
#include "SynGeometry_p.h"
#include "SynLayout_p.h"
#include "SynLine_p.h"
#include "SynXmlPainter_p.h"
#include "ZoltTextHeights.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextStream>

#include <utility>

namespace
{
// The process-wide registry. Created on first use, so after the data pool
// (a static object of this library) and destroyed before it: its destructor
// takes its listener back before the pool's own final reset runs.
class SynopticRegistry
{
public:
    SynopticRegistry()
    {
        listener = DataPool::getInstance().addResetListener([this]() { resetInstances(); });
        // Instances hold fonts: let them go while the application still exists.
        qAddPostRoutine(&SynopticRegistry::releaseAtAppExit);
    }
    ~SynopticRegistry()
    {
        // Without this, an application ending later would run the routine, which calls registry()
        // on an object already destroyed.
        qRemovePostRoutine(&SynopticRegistry::releaseAtAppExit);
        DataPool::getInstance().removeResetListener(listener);
        releaseAtExit();
    }

    void resetInstances()
    {
        // Only empties the instances: their ids stay valid, but each needs an area again before it
        // can build.
        for (Synoptic *syn : qAsConst(instances))
            syn->reset();
    }
    // At the end of the process the instances are freed but their last panel
    // files stay on disk, like any output of the run: the panel can still be
    // opened after the script that built it has ended.
    void releaseAtExit()
    {
        // Empties the map before deleting, so the second of the two calls, from the exit routine
        // and from the destructor, finds nothing left to free.
        QMap<int, Synoptic *> all;
        all.swap(instances);
        // Must come before the delete, because the destructor runs reset, which removes a panel
        // file whose name is still known.
        for (Synoptic *syn : qAsConst(all))
            syn->forgetPanelFile();
        qDeleteAll(all);
    }
    static void releaseAtAppExit();

    QMap<int, Synoptic *> instances; // by id, owned
    // Raised before use, so ids start at 1, and not lowered by a release, so an old id does not
    // come to name a newer instance.
    int lastId = 0;

private:
    int listener = 0;
};

SynopticRegistry &registry()
{
    static SynopticRegistry reg;
    return reg;
}

void SynopticRegistry::releaseAtAppExit()
{
    registry().releaseAtExit();
}
} // namespace

Synoptic::Synoptic(int id, const QString &outPanelPath, int panelUiNumber, const QFont &font,
                   const QString &panelFont)
    : outPanelPath(outPanelPath), font(font), panelFont(panelFont), panelUiNumber(panelUiNumber), id(id)
{
}

Synoptic::~Synoptic()
{
    reset();
}

int Synoptic::create(const QString &outPanelPath, int panelUiNumber, const QString &fontFamilyName,
                     int fontSize, int fontWeight)
{
    SynopticRegistry &reg = registry();
    const QFont font = SynFont::make(fontFamilyName, fontSize, fontWeight);
    const int id = ++reg.lastId;
    reg.instances.insert(
        id, new Synoptic(id, outPanelPath, panelUiNumber, font, SynFont::panelText(font, fontWeight)));
    return id;
}

Synoptic *Synoptic::find(int id)
{
    return registry().instances.value(id, nullptr);
}

bool Synoptic::release(int id)
{
    Synoptic *syn = registry().instances.take(id);
    delete syn;
    return syn != nullptr;
}

QList<int> Synoptic::getIds()
{
    return registry().instances.keys();
}

QString Synoptic::nonExistentMessage(int id)
{
    return QString("Non-existent Synoptic instance with ID %1").arg(id);
}

void Synoptic::deletePanelFile()
{
    if (!panelFileName.isEmpty()) {
        QFile::remove(QString("%1/%2").arg(outPanelPath, panelFileName));
        panelFileName.clear();
    }
}

void Synoptic::deleteLines()
{
    qDeleteAll(lines);
    lines.clear();
}

// Drops the panel, the lines and the area but keeps the geometry parameters, the font and
// buildCounter, so the next area is built with the same settings and a new file name.
void Synoptic::reset()
{
    deletePanelFile();
    deleteLines();
    mainPart = nullptr;
    firstSector = nullptr;
    lastSector = nullptr;
}

void Synoptic::setAreaMainPart(MainPart *part)
{
    reset();
    mainPart = part;
}

void Synoptic::setAreaSectors(Sector *first, Sector *last)
{
    // The reset must precede the assignments, as it nulls all three area pointers. It also removes
    // an old main part, which buildLines would otherwise prefer to the sectors.
    reset();
    firstSector = first;
    lastSector = last;
}

bool Synoptic::isAreaSet() const
{
    return mainPart || (firstSector && lastSector);
}

// Values are only stored here and checked by build. Lines already built hold their own copy of the
// geometry, so a change takes effect at the next build.
void Synoptic::setCommonGeomParams(int left, int top, int lineText, int lineSpace, int pipeWidth)
{
    marginLeft = left;
    marginTop = top;
    marginLineText = lineText;
    interLineSpace = lineSpace;
    pipeLineWidth = pipeWidth;
}

void Synoptic::setElementGeomParams(int passiveWidth, int passiveHeight, int spacing, int activeOffset)
{
    minPassiveWidth = passiveWidth;
    passiveElementHeight = passiveHeight;
    minSpacing = spacing;
    commonActiveOffset = activeOffset;
}

bool Synoptic::canMeasureText() const
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

std::shared_ptr<const QFontMetrics> Synoptic::metrics() const
{
    // Created on first need and shared by the SynGeometry objects made afterwards. Without a GUI
    // application it stays null and is tried again at the next call.
    if (!fontMetrics && canMeasureText())
        fontMetrics = std::make_shared<const QFontMetrics>(font);
    return fontMetrics;
}

QSize Synoptic::textSize(const QString &text) const
{
    return geometry().textSize(text);
}

// Takes a snapshot of the settings for the lines and the layout. The height set below for Qt 6
// matters by a pixel: an ascent of 10.3 and a descent of 2.4 count as 11 + 3 = 14 in Qt 5, while
// the rounded sum is 13.
SynGeometry Synoptic::geometry() const
{
    SynGeometry geometry;
    geometry.marginLeft = marginLeft;
    geometry.marginTop = marginTop;
    geometry.marginLineText = marginLineText;
    geometry.interLineSpace = interLineSpace;
    geometry.pipeLineWidth = pipeLineWidth;
    geometry.minPassiveWidth = minPassiveWidth;
    geometry.passiveElementHeight = passiveElementHeight;
    geometry.minSpacing = minSpacing;
    geometry.commonActiveOffset = commonActiveOffset;
    geometry.alternativeWidget = alternativeWidget;
    geometry.font = font;
    geometry.panelFont = panelFont;
    geometry.metrics = metrics();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 rounds the ascent and the descent of a font up each on its own and
    // a line is as high as both; Qt 6 keeps them exact and rounds their sum,
    // a pixel less for many sizes. The layout keeps Qt 5's heights.
    if (geometry.metrics)
        geometry.lineHeight = zoltTextHeights(font).height();
#endif
    return geometry;
}

// Gives the file name without its directory, or an empty string. The checks and buildLines fail
// before anything is replaced, so the earlier lines and panel then remain; a failed layout leaves
// neither.
QString Synoptic::build(const QSet<QString> &typeNames, QSet<QString> &allTypeNames, QStringList &errors)
{
    if (!isAreaSet()) {
        errors.append(QStringLiteral("Area is not set (main part OR two sectors)"));
        return QString();
    }
    if (!checkGeomParams(errors))
        return QString();
    if (!canMeasureText()) {
        // Font metrics need the GUI application that every panel process has.
        errors.append(QStringLiteral("Failed to build synoptic: text measurement needs a GUI application"));
        return QString();
    }
    if (!buildLines(errors))
        return QString();
    if (!layout(typeNames, allTypeNames, errors)) {
        // Lines that were not laid out, and the panel of lines that are gone.
        deleteLines();
        deletePanelFile();
        return QString();
    }
    if (totalWidth != 0 && totalHeight != 0 && writePanel(errors))
        return panelFileName;
    return QString();
}

bool Synoptic::checkGeomParams(QStringList &errors) const
{
    const std::pair<const char *, int> params[] = {{"marginLeft", marginLeft},
                                                   {"marginTop", marginTop},
                                                   {"marginLineText", marginLineText},
                                                   {"interLineSpace", interLineSpace},
                                                   {"pipeLineWidth", pipeLineWidth},
                                                   {"minPassiveWidth", minPassiveWidth},
                                                   {"passiveElementHeight", passiveElementHeight},
                                                   {"minSpacing", minSpacing},
                                                   {"commonActiveOffset", commonActiveOffset}};
    for (const auto &param : params) {
        if (param.second < -maxGeomValue || param.second > maxGeomValue) {
            errors.append(QString("Failed to build synoptic: %1 %2 is outside -%3 to %3")
                              .arg(QLatin1String(param.first), QString::number(param.second),
                                   QString::number(maxGeomValue)));
            return false;
        }
    }
    return true;
}

QRect Synoptic::viewRectangle(int x, int y, int width, int height)
{
    // Corners are held within 2^29 either way, so even the widest result, 2 * 2^29 + 1 pixels,
    // fits an int when QRect works out its width.
    static constexpr qint64 bound = qint64(1) << 29;
    const auto held = [](qint64 v) { return int(qBound(-bound, v, bound)); };
    QRect rect;
    // The far corner is the last pixel inside: x 10 with width 100 ends at 109, and width 0 gives
    // an empty rectangle. The sum is made in 64 bits because x + width can pass the int range
    // before it is held.
    rect.setCoords(held(x), held(y), held(qint64(x) + width - 1), held(qint64(y) + height - 1));
    return rect;
}

bool Synoptic::buildLines(QStringList &errors)
{
    const SynGeometry geom = geometry();
    QList<SynLine *> newLines;
    for (BeamLine *beamLine : DataPool::getInstance().getLines()) {
        BeamLineEqpIterator iter = mainPart ? BeamLineEqpIterator(beamLine, mainPart)
                                            : BeamLineEqpIterator(beamLine, firstSector, lastSector);
        if (!iter.first())
            continue;
        if (mainPart)
            newLines.append(new SynLine(geom, beamLine, mainPart));
        else
            newLines.append(new SynLine(geom, beamLine, firstSector, lastSector));
    }
    if (newLines.isEmpty()) {
        if (mainPart) {
            errors.append(QString("Failed to build synoptic for main part <%1>: no equipment?")
                              .arg(mainPart->getName()));
        } else {
            errors.append(QString("Failed to build synoptic for sector range <%1> - <%2>: no equipment?")
                              .arg(firstSector ? firstSector->getName() : QString(),
                                   lastSector ? lastSector->getName() : QString()));
        }
        return false;
    }
    deleteLines();
    lines = newLines;
    return true;
}

bool Synoptic::layout(const QSet<QString> &typeNames, QSet<QString> &allTypeNames, QStringList &errors)
{
    // Zeroed first, so a build that fails the length check does not keep the size of an earlier
    // one.
    totalWidth = totalHeight = 0;
    for (SynLine *line : qAsConst(lines))
        line->buildItems(typeNames, allTypeNames);
    // Needs the items of all lines, and comes before placing so that the int coordinates are
    // worked out only for lines of bounded length.
    if (!checkLineLengths(errors))
        return false;
    SynLayout arrangement(lines, geometry());
    arrangement.borrowPipeColor();
    arrangement.dropUnknownConnections();
    for (SynLine *line : qAsConst(lines)) {
        line->layoutLine();
        line->addInterlockItems();
        line->addLabelExtents();
    }
    dump(QStringLiteral("SynInit.txt"));
    const QSize size = arrangement.connectLines();
    totalWidth = size.width();
    totalHeight = size.height();
    dump(QStringLiteral("SynConnect.txt"));
    return true;
}

// Each line and the sum are held to the same limit: two lines of 0.6 times the limit pass singly
// but fail together. A line that is too long returns before it is added, so the 64-bit sum grows
// by at most maxLineLength a line.
bool Synoptic::checkLineLengths(QStringList &errors) const
{
    qint64 together = 0;
    for (const SynLine *line : lines) {
        const qint64 length = line->itemsLength();
        if (length > maxLineLength) {
            errors.append(QString("Failed to build synoptic: line %1 is %2 pixels long, beyond %3")
                              .arg(line->getName(), QString::number(length), QString::number(maxLineLength)));
            return false;
        }
        together += length;
    }
    if (together > maxLineLength) {
        errors.append(QString("Failed to build synoptic: the lines are %1 pixels long together, beyond %2")
                          .arg(QString::number(together), QString::number(maxLineLength)));
        return false;
    }
    return true;
}

// Only differences to the previous view are returned, so the caller leaves widgets not in the list
// as they are.
QList<SynViewChange> Synoptic::setViewArea(const QRect &viewRect)
{
    QList<SynViewChange> changed;
    for (SynLine *line : qAsConst(lines))
        line->updateVisibility(viewRect, changed);
    return changed;
}

QList<SynWidgetPlacement> Synoptic::widgetPlacements()
{
    QList<SynWidgetPlacement> placements;
    for (const SynLine *line : qAsConst(lines)) {
        for (SynEqpItem *item : line->getItems()) {
            // placementOf needs a widget, so items without one are skipped.
            if (item->getWidget())
                placements.append(line->placementOf(item));
        }
    }
    return placements;
}

// Reads the model directly, so it needs an area but no build. Equipment without interlocks gives
// the size of the set, while -1 means no area, with an error, or no equipment, without one. Names
// already in the set count too: 2 there and 3 new ones give 5.
int Synoptic::collectInterlockNames(QSet<QString> &names, QStringList &errors) const
{
    if (!isAreaSet()) {
        errors.append(QStringLiteral("Area is not set (main part OR two sectors)"));
        return -1;
    }
    bool anyEquipment = false;
    for (BeamLine *beamLine : DataPool::getInstance().getLines()) {
        BeamLineEqpIterator iter = mainPart ? BeamLineEqpIterator(beamLine, mainPart)
                                            : BeamLineEqpIterator(beamLine, firstSector, lastSector);
        for (const Eqp *eqp : iter.getEqpList()) {
            anyEquipment = true;
            for (const Eqp *itl : eqp->getItlList())
                names.insert(itl->getName());
        }
    }
    if (!anyEquipment)
        return -1;
    return names.size();
}

bool Synoptic::writePanel(QStringList &errors)
{
    // The old file goes before the name is replaced, since only panelFileName tells which file to
    // remove.
    deletePanelFile();
    if (!QDir(outPanelPath).exists() && !QDir().mkpath(outPanelPath)) {
        errors.append(QString("Failed to create directory %1").arg(outPanelPath));
        return false;
    }
    // Gives each attempt its own name: for panel number 2 and id 5, AutoSyn_2_5_1.xml is followed
    // by AutoSyn_2_5_2.xml.
    ++buildCounter;
    panelFileName =
        QString("AutoSyn_%1_%2_%3.xml")
            .arg(QString::number(panelUiNumber), QString::number(id), QString::number(buildCounter));
    // Both values go in with one arg call, so a %2 inside the directory name is not taken for a
    // placeholder.
    const QString path = QString("%1/%2").arg(outPanelPath, panelFileName);
    SynXmlPainter painter;
    if (!painter.open(path)) {
        errors.append(QString("Failed to open file %1").arg(path));
        panelFileName.clear();
        return false;
    }
    painter.writeHeader(totalWidth, totalHeight, SynXmlPainter::colorPanelBg);
    painter.beginShapes();
    for (SynLine *line : qAsConst(lines))
        line->paint(painter);
    painter.endShapes();
    if (!painter.finish()) {
        // A file that could not be completed is no panel: nothing is left behind.
        errors.append(QString("Failed to write file %1").arg(path));
        // finish has closed the file by now, which some platforms require before it can be
        // removed.
        QFile::remove(path);
        panelFileName.clear();
        return false;
    }
    return true;
}

void Synoptic::dump(const QString &fileName) const
{
    if (!DebugCtl::isSynoptic())
        return;
    QFile file;
    if (!DebugCtl::openForWriting(fileName, file))
        return;
    QTextStream out(&file);
    // In SynInit.txt both numbers are 0, as layout writes it before connectLines gives the size.
    out << QString("\n\ntotalWidth %1 totalHeight %2\n")
               .arg(QString::number(totalWidth), QString::number(totalHeight));
    out << QString("%1 lines:\n").arg(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        out << QString("============================== Line %1:\n").arg(i);
        lines.at(i)->dump(out);
    }
}
