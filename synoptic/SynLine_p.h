#pragma once
// One line of a synoptic: a beam line that has equipment in the area, drawn as
// a horizontal pipe with its items. Owned by its Synoptic;
// points into the model (line, area, equipment), so it must not outlive the
// data pool's content: the synoptic registry resets every instance before the
// pool is reset.
#include "SynGeometry_p.h"
#include "SynWidgetPlacement.h"
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class BeamLine;
class BeamLinePart;
class Eqp;
class MainPart;
class Sector;
class SynEqpItem;
class SynXmlPainter;
class QTextStream;

// A line connected to items that were moved: the connected line's name and
// whether the marker was an EqpOtherLineStart one.
struct SynChildLine {
    QString lineName;
    bool isStart;
};
using SynChildLineList = QList<SynChildLine>;

class ZOLTDATA_EXPORT SynLine
{
public:
    // The geometry is the instance's at the time of the build.
    SynLine(const SynGeometry &geometry, BeamLine *beamLine, MainPart *mainPart);
    SynLine(const SynGeometry &geometry, BeamLine *beamLine, Sector *firstSector, Sector *lastSector);
    virtual ~SynLine();
    SynLine(const SynLine &) = delete;
    SynLine &operator=(const SynLine &) = delete;

    // Items. buildItems returns the number of items, -1 when none was created.
    int buildItems(const QSet<QString> &typeNames, QSet<QString> &allTypeNames);
    void layoutLine();
    void addInterlockItems();
    void addLabelExtents();
    // The widths of the items as they were made and the minimum spacing
    // after each, added up in 64 bits: what the line needs at least before
    // texts and junctions, and what a build bounds before placing anything.
    qint64 itemsLength() const;

    // Moves. The child lists receive the lines connected to moved markers.
    void moveHorizontally(int dx, bool moveConnPoints, SynChildLineList &children);
    void moveVertically(int dy, bool moveConnPoints);
    int shiftItemsFrom(int index, int dx, SynChildLineList &children);
    // Index of the last marker of that type for that line name, or -1.
    int findChildMarker(const QString &lineName, ZoltDef::EqpType markerType);
    // Left edge of the item at index, -1 for an index out of range.
    int markerX(int index) const;
    bool overlaps(const SynLine *other) const;
    void updateBounds();

    // Items with a widget whose visibility changed for the view rectangle, appended in item order.
    void updateVisibility(const QRect &viewRect, QList<SynViewChange> &changed);
    // Where the item's widget goes on the panel; names the widget if it has no
    // name yet. The item must have a widget.
    SynWidgetPlacement placementOf(SynEqpItem *item) const;

    void paint(SynXmlPainter &painter);
    void dump(QTextStream &out) const;
    void dumpToFile(const QString &suffix) const;

    // Room around the texts of a sector border: horizontally between the
    // border line (or the middle of the border's name) and its label texts,
    // vertically between the line's items and the label rows above and below.
    static constexpr int labelPaddingX = 3;
    static constexpr int labelPaddingY = 2;

    // The pipe colour name of a vacuum type.
    static const QString &colorOfVacType(int vacType);
    // The marker type a parent line holds for this connection marker.
    static ZoltDef::EqpType markerTypeOf(const Eqp *connEqp);
    // Tests only: place items with the plain backward scans
    // instead of the indexed ones (same result, quadratic on long lines).
    static void setReferenceScan(bool flag);

    const SynGeometry &getGeometry() const { return geometry; }
    const QList<SynEqpItem *> &getItems() const { return items; }
    const QRect &getBounds() const { return bounds; }
    const QString &getPipeColor() const { return pipeColor; }
    void setPipeColor(const QString &color) { pipeColor = color; }
    BeamLine *getBeamLine() const { return beamLine; }
    // The beam line's name.
    const QString &getName() const;
    MainPart *getMainPart() const { return mainPart; }
    Sector *getFirstSector() const { return firstSector; }
    Sector *getLastSector() const { return lastSector; }
    Eqp *getStartConnEqp() const { return startConnEqp; }
    void setStartConnEqp(Eqp *eqp) { startConnEqp = eqp; }
    Eqp *getEndConnEqp() const { return endConnEqp; }
    void setEndConnEqp(Eqp *eqp) { endConnEqp = eqp; }
    int getStartConnX() const { return startConnX; }
    int getStartConnY() const { return startConnY; }
    void setStartConn(int x, int y)
    {
        startConnX = x;
        startConnY = y;
    }
    int getEndConnX() const { return endConnX; }
    int getEndConnY() const { return endConnY; }
    void setEndConn(int x, int y)
    {
        endConnX = x;
        endConnY = y;
    }
    const QString &getStartTag() const { return startTag; }
    QSize getStartTagSize() const { return startTagSize; }
    const QString &getEndTag() const { return endTag; }
    QSize getEndTagSize() const { return endTagSize; }
    int getStartX() const { return startX; }
    int getStartXBeamLine() const { return startXBeamLine; }
    int getEndX() const { return endX; }
    int getEndXBeamLine() const { return endXBeamLine; }
    // Stretches the line to the right (a line fixed at both ends).
    void stretchEndTo(int newEndX);
    int getY() const { return y; }
    int getAscent() const { return ascent; }
    int getDescent() const { return descent; }
    bool isReverse() const { return reverse; }
    bool isHorReady() const { return horReady; }
    void setHorReady(bool flag) { horReady = flag; }
    bool isVertReady() const { return vertReady; }
    void setVertReady(bool flag) { vertReady = flag; }

private:
    struct PlaceState;
    struct MinX {
        int x; // with the label room of a border
        int m; // without
    };

    void clearItems();
    SynEqpItem *createItem(Eqp *eqp, ZoltDef::EqpType type);
    SynEqpItem *createSectorPcoItem(Sector *sector, bool before);
    void removeOrphanSectorItems();
    void checkReverse();
    void buildTags();
    void numberGroups();
    void placeItems();
    MinX findMinX(int index, PlaceState &state);
    MinX findMinXScan(int index);
    void applyBorderLabels(int index, MinX &result, int previousBorder);
    void placeActive(int index, PlaceState &state);
    bool furtherAlong(const SynEqpItem *item, float prevPos) const;
    void extendPassives();
    void addItemExtent(const SynEqpItem *item);
    void choosePipeColor();
    void moveItem(SynEqpItem *item, int dx, SynChildLineList &children, QSet<QString> &childNames);
    void paintPassives(SynXmlPainter &painter);
    void paintPipe(SynXmlPainter &painter);
    void paintItems(SynXmlPainter &painter);
    void paintBorder(SynXmlPainter &painter, const SynEqpItem *item, const QSet<const Sector *> &pcoSectors);
    void paintGroup(SynXmlPainter &painter, int index);
    void paintConnection(SynXmlPainter &painter, const SynEqpItem *item);
    void itemsChanged() { markersDirty = true; }

    const SynGeometry geometry;
    QList<SynEqpItem *> items; // owned
    QRect bounds;
    QString pipeColor;
    BeamLine *beamLine;
    MainPart *mainPart = nullptr;
    Sector *firstSector = nullptr;
    Sector *lastSector = nullptr;
    Eqp *startConnEqp = nullptr;
    int startConnX = 0;
    int startConnY = 0;
    Eqp *endConnEqp = nullptr;
    int endConnX = 0;
    int endConnY = 0;
    QString startTag;
    QSize startTagSize{0, 0};
    int startX = 0;
    int startXBeamLine = 0;
    QString endTag;
    QSize endTagSize{0, 0};
    int endX = 0;
    int endXBeamLine = 0;
    int y = 0;
    int ascent = 0;
    int descent = 0;
    bool reverse = false;
    bool horReady = false;
    bool vertReady = false;

    // Sectors that have a sector device item (their device's sectorBefore).
    QSet<const Sector *> pcoSectors;
    // Last index of each (line name, marker type), rebuilt after the list changed.
    QHash<QPair<QString, int>, int> markerIndex;
    bool markersDirty = true;
};
