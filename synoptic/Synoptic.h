#pragma once
// A synoptic instance: the area to draw (one main part or a sector
// range), geometry parameters and a font; a build lays out the lines of the
// area and writes a panel file. Instances live in a
// process-wide registry by id. Every reset of the data pool first resets every
// instance (its panel file deleted, its lines and area cleared), because the
// lines point into the model.
#include "SynWidgetPlacement.h"
#include "ZoltDataExport.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class MainPart;
class Sector;
class SynLine;
struct SynGeometry;
class QFontMetrics;

class ZOLTDATA_EXPORT Synoptic
{
public:
    virtual ~Synoptic();
    Synoptic(const Synoptic &) = delete;
    Synoptic &operator=(const Synoptic &) = delete;

    // Registry. Ids are 1, 2, 3 ... in creation order and never reused.
    // fontWeight is on Qt 5's 0 to 99 scale, whatever Qt this is built with
    // (SynFont_p.h). Nothing is checked here.
    static int create(const QString &outPanelPath, int panelUiNumber, const QString &fontFamilyName,
                      int fontSize, int fontWeight);
    static Synoptic *find(int id);
    // Destroys the instance (deleting its panel file); false for an unknown id.
    static bool release(int id);
    // Ids of the instances, ascending.
    static QList<int> getIds();
    // "Non-existent Synoptic instance with ID %1"
    static QString nonExistentMessage(int id);

    // Area. Both reset the instance first.
    void setAreaMainPart(MainPart *mainPart);
    void setAreaSectors(Sector *firstSector, Sector *lastSector);
    bool isAreaSet() const;
    // Deletes the panel file, the lines and the area; keeps the rest.
    void reset();
    // Lets go of the panel file without deleting it (the registry does this
    // at process exit, so that the last panels outlive the run).
    void forgetPanelFile() { panelFileName.clear(); }

    // Stored as given; a build refuses values beyond maxGeomValue in size.
    void setCommonGeomParams(int marginLeft, int marginTop, int marginLineText, int interLineSpace,
                             int pipeLineWidth);
    void setElementGeomParams(int minPassiveWidth, int passiveElementHeight, int minSpacing,
                              int commonActiveOffset);

    // The build from the area check on: the panel file name, or an
    // empty text on failure (messages appended to errors; a zero panel size
    // fails without a message). allTypeNames receives the natures of the
    // devices met. A build refused for the length of its lines leaves the
    // instance without lines and without panel file.
    QString build(const QSet<QString> &typeNames, QSet<QString> &allTypeNames, QStringList &errors);
    // Interlock names of the area's equipment; -1 without area or equipment,
    // else the number of distinct names.
    int collectInterlockNames(QSet<QString> &names, QStringList &errors) const;
    // Applies the view rectangle: the device widgets whose visibility changed,
    // line by line and in item order within a line.
    QList<SynViewChange> setViewArea(const QRect &viewRect);
    // Every device widget of the last build, line by line and in item order
    // (the order of the view rows for the whole panel). Widgets not yet named are
    // named now, in that order, as a view over the whole panel would name them.
    QList<SynWidgetPlacement> widgetPlacements();
    // The rectangle of left x, top y and the given size as a script gives it:
    // its edges are held within +-2^29 pixels, so any int arguments make a
    // rectangle without overflow and meet the same items (they lie far inside).
    static QRect viewRectangle(int x, int y, int width, int height);

    // Largest size of a geometry parameter a build accepts: hundreds of times
    // the defaults, and small enough that positions summed over the items of
    // a whole machine stay far inside int.
    static constexpr int maxGeomValue = 1000;
    // Longest a line may be before it is placed, in pixels: the widths of its
    // items and the minimum spacing after each, added up (each passive
    // element is held within 1 000 000 pixels, their sum is not); the lines of
    // a build may not be longer together either. The whole circular line of a
    // generated machine comes to about 208 000 at scale 1 and 1 530 000 at
    // scale 20: the bound is some 65 times that, and leaves positions and the
    // moves of the arrangement 20 times room below the int limit.
    static constexpr qint64 maxLineLength = 100000000;

    // Steps of the build, public for tests.
    bool buildLines(QStringList &errors);
    // False with a message, before anything is placed, when the lines are too long.
    bool layout(const QSet<QString> &typeNames, QSet<QString> &allTypeNames, QStringList &errors);
    bool writePanel(QStringList &errors);
    void dump(const QString &fileName) const;

    // Single-line size of a text in the instance's font. Needs a QGuiApplication.
    QSize textSize(const QString &text) const;
    bool canMeasureText() const;

    int getId() const { return id; }
    const QString &getOutPanelPath() const { return outPanelPath; }
    const QFont &getFont() const { return font; }
    int getPanelUiNumber() const { return panelUiNumber; }
    int getBuildCounter() const { return buildCounter; }
    const QString &getPanelFileName() const { return panelFileName; }
    MainPart *getMainPart() const { return mainPart; }
    Sector *getFirstSector() const { return firstSector; }
    Sector *getLastSector() const { return lastSector; }
    int getMarginLeft() const { return marginLeft; }
    int getMarginTop() const { return marginTop; }
    int getMarginLineText() const { return marginLineText; }
    int getInterLineSpace() const { return interLineSpace; }
    int getPipeLineWidth() const { return pipeLineWidth; }
    int getMinPassiveWidth() const { return minPassiveWidth; }
    int getPassiveElementHeight() const { return passiveElementHeight; }
    int getMinSpacing() const { return minSpacing; }
    int getCommonActiveOffset() const { return commonActiveOffset; }
    bool isAlternativeWidget() const { return alternativeWidget; }
    void setAlternativeWidget(bool flag) { alternativeWidget = flag; }
    int getTotalWidth() const { return totalWidth; }
    int getTotalHeight() const { return totalHeight; }
    // The lines of the last build (their class is internal to the library).
    const QList<SynLine *> &getLines() const { return lines; }

private:
    // False with a message when a geometry parameter is beyond maxGeomValue.
    bool checkGeomParams(QStringList &errors) const;
    // False with a message when a line, or all lines together, are longer
    // than maxLineLength.
    bool checkLineLengths(QStringList &errors) const;

    Synoptic(int id, const QString &outPanelPath, int panelUiNumber, const QFont &font,
             const QString &panelFont);

    void deletePanelFile();
    void deleteLines();
    // The metrics of the font, made on first need; null without a GUI application.
    std::shared_ptr<const QFontMetrics> metrics() const;
    // The parameters, font and widget choice as the lines of a build take them.
    SynGeometry geometry() const;

    QString outPanelPath;
    QFont font;
    // The font as the panel file describes it.
    QString panelFont;
    mutable std::shared_ptr<const QFontMetrics> fontMetrics;
    int panelUiNumber;
    int id;
    int buildCounter = 0;
    QString panelFileName;
    MainPart *mainPart = nullptr;
    Sector *firstSector = nullptr;
    Sector *lastSector = nullptr;
    int marginLeft = 5;
    int marginTop = 5;
    int marginLineText = 5;
    int interLineSpace = 10;
    int pipeLineWidth = 3;
    int minPassiveWidth = 5;
    int passiveElementHeight = 9;
    int minSpacing = 3;
    int commonActiveOffset = 9;
    bool alternativeWidget = false;
    int totalWidth = 0;
    int totalHeight = 0;
    QList<SynLine *> lines; // owned
};
