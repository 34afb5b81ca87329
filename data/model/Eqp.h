#pragma once
// One equipment item of the model: surveyed passive element, controllable
// device, line connection marker or sector device.
#include "EqpWidget.h"
#include "FunctionalType.h"
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>

class BeamLinePart;
class MainPart;
class Sector;
class QTextStream;
class QXmlAttributes;

// One interlock source of an active device.
class ZOLTDATA_EXPORT EqpCrossReference
{
public:
    EqpCrossReference() = default;
    EqpCrossReference(const QString &name, int index) : name(name), index(index) {}
    virtual ~EqpCrossReference() = default;

    const QString &getName() const { return name; }
    int getIndex() const { return index; }
    bool isActive() const { return active; }
    void setActive(bool flag) { active = flag; }

private:
    QString name;   // data point name of the source device
    int index = -1; // -1 when the file gives none
    bool active = false;
};

class ZOLTDATA_EXPORT Eqp
{
public:
    // Survey item: type EqpPassive.
    Eqp(const QString &ename, float position, float length, float startX, float startY, float endX,
        float endY);
    // Line marker: ename is the other line's name or partition.
    Eqp(ZoltDef::EqpType type, const QString &ename, float position, ZoltDef::VacuumType vacType);
    // Sector device (EqpSectorPco): ename and vacuum type come from the sector.
    Eqp(ZoltDef::EqpType type, const QString &name, Sector *sector, const QString &widgetSetName);
    Eqp(const Eqp &other) = default;
    Eqp &operator=(const Eqp &other) = default;

    // Back to the default state (used to reuse one item while reading devices).
    void clear();

    ZoltDef::EqpType getType() const { return type; }
    FunctionalType::Type getFuncType() const { return funcType; }
    const QString &getName() const { return name; }
    const QString &getEname() const { return ename; }
    const QString &getEame() const { return ename; }
    const QString &getFunctionalName() const { return functionalName; }
    const QString &getNature() const { return nature; }
    const QString &getSurveyPartition() const { return surveyPartition; }
    const QString &getTopMostAncestor() const { return topMostAncestor; }
    const QString &getMasterName() const { return masterName; }
    const QString &getWidgetSetName() const { return widgetSetName; }
    const QString &getTarget() const { return target; }
    const QList<EqpCrossReference> &getSources() const { return sources; }
    const QList<Eqp *> &getItlList() const { return itlList; }
    float getSurveyPos() const { return surveyPos; }
    float getStart() const { return start; }
    float getLength() const { return length; }
    float getStartX() const { return startX; }
    float getStartY() const { return startY; }
    float getEndX() const { return endX; }
    float getEndY() const { return endY; }
    ZoltDef::VacuumType getVacType() const { return vacType; }
    Sector *getSectorBefore() const { return sectorBefore; }
    Sector *getSectorAfter() const { return sectorAfter; }
    MainPart *getMainPart() const { return mainPart; }
    BeamLinePart *getBeamLinePart() const { return beamLinePart; }
    int getIndex() const { return index; }
    bool isSkipOnSynoptic() const { return skipOnSynoptic; }

    void setName(const QString &value) { name = value; }
    void setStart(float value) { start = value; }
    void setLength(float value) { length = value; }
    void setStartX(float value) { startX = value; }
    void setStartY(float value) { startY = value; }
    void setEndX(float value) { endX = value; }
    void setEndY(float value) { endY = value; }
    void setVacType(ZoltDef::VacuumType value) { vacType = value; }
    void setBeamLinePart(BeamLinePart *part) { beamLinePart = part; }
    void setIndex(int value) { index = value; }
    // Also sets the functional type from the registered wildcards.
    void setFunctionalName(const QString &value);

    // Explicit label, else the name of the neighbouring sector, else empty.
    const QString &getLabelBefore() const;
    const QString &getLabelAfter() const;

    bool isEmpty() const { return type == ZoltDef::EqpNone || name.isEmpty(); }
    bool isSectorBorder() const { return sectorBefore && sectorAfter && sectorBefore != sectorAfter; }
    bool isBeamVacType() const;
    bool isIsolVacType() const;
    bool isInMainPart(const MainPart *part) const;

    // Best widget of the item's widget set; null when the set is unknown.
    EqpWidget *getWidget(EqpWidget::VerticalPosition position, bool alternative) const;
    EqpWidget *getWidget(bool reverse, bool alternative) const;

    // Straight distance between the two start points.
    float getDistance(const Eqp *other) const;
    // Squared distance to the nearer of the start and (for items with a length) end points.
    float getMinDistanceToPoint(float x, float y) const;

    // Line order: negative when this item comes before `other` on a part
    // running forward (reverse false) or backward (reverse true).
    int compare(const Eqp *other, bool reverse) const;

    // Geometry used by the line transforms.
    void move(float dx, float dy);
    void reverseCoord();
    void transformTurn(float cx, float cy, float angle);
    // Moves the point (x, y), not the item: its distance to the centre is multiplied by coef.
    void transformResize(float cx, float cy, float &coef, float &x, float &y) const;

    // Interlock sources of an active device.
    bool parseSource(const QXmlAttributes &attributes, QString &errorText);
    bool setActiveSource(const QString &sourceName, QString &errorText);
    bool setActiveSource(int sourceIndex, QString &errorText);
    bool isSourceActive(const QString &sourceName) const;

    // Active devices. partsByName: survey partition -> every line part of that
    // name that holds items.
    bool parseActive(const QXmlAttributes &attributes, const QMultiHash<QString, BeamLinePart *> &partsByName,
                     QString &errorText);
    bool placeInGeography(const QMultiHash<QString, BeamLinePart *> &partsByName, QString &errorText);
    // Resolves the sources after active loading; unknown ones only add a message.
    void postProcess(QStringList &errors);

    // Sector placement along the lines.
    bool checkForNewSector(bool circular, Sector *&current, bool sameMainPart);
    void countSectorConnections(const QList<Sector *> &sectors, QList<int> &connections) const;
    bool isInCorrectSector(const Sector *sector) const;

    void dump(QTextStream &out, int index) const;

    static const QString emptyString;

protected:
    Eqp() = default;
    bool checkActiveFilling(QString &errorText);
    int compareForward(const Eqp *other) const;
    int compareReverse(const Eqp *other) const;
    void dumpActive(QTextStream &out, const QString &indexText) const;

    // Reused by the active equipment reader for every device element.
    friend class ActiveEqpParser;

private:
    ZoltDef::EqpType type = ZoltDef::EqpNone;
    FunctionalType::Type funcType = FunctionalType::NoFuncType;
    QString name;
    QString ename;
    QString functionalName;
    QString nature;
    QString surveyPartition;
    QString topMostAncestor;
    QString masterName;
    QString widgetSetName;
    QString labelBefore;
    QString labelAfter;
    QString target;
    QList<EqpCrossReference> sources;
    QList<Eqp *> itlList; // not owned
    float surveyPos = 0;
    float start = 0;
    float length = 0;
    float startX = 0;
    float startY = 0;
    float endX = 0;
    float endY = 0;
    ZoltDef::VacuumType vacType = ZoltDef::VacNone;
    Sector *sectorBefore = nullptr;
    Sector *sectorAfter = nullptr;
    MainPart *mainPart = nullptr;
    BeamLinePart *beamLinePart = nullptr;
    int index = -1;
    bool skipOnSynoptic = false;
};
