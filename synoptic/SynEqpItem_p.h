#pragma once
// One equipment item of a synoptic line: a passive element, a marker where
// another line joins, a device widget, the widget of a sector device next to a
// border, or an interlock device stacked at its master. Owned by its SynLine.
// Coordinates are pixels (x right, y down); the rectangle follows QRect
// (right = left + width - 1, bottom = top + height - 1).
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QRect>
#include <QString>

class Eqp;
class EqpWidget;
class QTextStream;

class ZOLTDATA_EXPORT SynEqpItem
{
public:
    // Where an interlock widget points, seen from its master. The numbers are
    // those of the panels' scripts; an item that is not an interlock widget has none.
    enum Direction {
        DirectionNone = 0,
        DirectionUp = 1,
        DirectionDown = 2,
        DirectionLeft = 3,
        DirectionRight = 4
    };
    // "up", "down", "left" or "right" as the view rows name a direction; none is "left".
    static const char *directionName(Direction direction);

    // pipeColor points to the colour of the owning line (it outlives the item).
    SynEqpItem(ZoltDef::EqpType type, const QString *pipeColor, int x, int y, int width, int height);
    virtual ~SynEqpItem();
    SynEqpItem(const SynEqpItem &) = delete;
    SynEqpItem &operator=(const SynEqpItem &) = delete;

    // The equipment's ename, empty without equipment.
    const QString &displayName() const;
    // "EqpWidget_%1", numbered process-wide on first request and then kept.
    const QString &getWidgetName();
    // Labels of the equipment, swapped for a reversed line.
    const QString &labelBefore(bool reverse) const;
    const QString &labelAfter(bool reverse) const;
    // The x where the item touches the pipe: left edge plus the widget's connLineX.
    int anchor() const;
    // One dump line.
    void dump(QTextStream &out, int index) const;

    const QRect &getRect() const { return rect; }
    QRect &getRect() { return rect; }
    const QString &getPipeColor() const { return *pipeColor; }
    Eqp *getEqp() const { return eqp; }
    EqpWidget *getWidget() const { return widget; }
    SynEqpItem *getPcoBefore() const { return pcoBefore; }
    SynEqpItem *getPcoAfter() const { return pcoAfter; }
    ZoltDef::EqpType getType() const { return type; }
    int getGroup() const { return group; }
    int getLabelLeft() const { return labelLeft; }
    int getLabelRight() const { return labelRight; }
    int getLabelHeight() const { return labelHeight; }
    Direction getDirection() const { return direction; }
    bool isBorder() const { return border; }
    bool isLinkedToActive() const { return linkedToActive; }
    bool isGroupDrawn() const { return groupDrawn; }
    bool isShown() const { return shown; }

    void setEqp(Eqp *value) { eqp = value; }
    void setWidget(EqpWidget *value) { widget = value; }
    void setPcoBefore(SynEqpItem *item) { pcoBefore = item; }
    void setPcoAfter(SynEqpItem *item) { pcoAfter = item; }
    void setGroup(int value) { group = value; }
    void setLabelLeft(int value) { labelLeft = value; }
    void setLabelRight(int value) { labelRight = value; }
    void setLabelHeight(int value) { labelHeight = value; }
    void setDirection(Direction value) { direction = value; }
    void setBorder(bool flag) { border = flag; }
    void setLinkedToActive(bool flag) { linkedToActive = flag; }
    void setGroupDrawn(bool flag) { groupDrawn = flag; }
    void setShown(bool flag) { shown = flag; }

private:
    QRect rect;
    QString widgetName;
    const QString *pipeColor;
    Eqp *eqp = nullptr;
    EqpWidget *widget = nullptr;
    SynEqpItem *pcoBefore = nullptr; // items of the same line, for a sector border
    SynEqpItem *pcoAfter = nullptr;
    ZoltDef::EqpType type;
    int group = 0;
    int labelLeft = 0;
    int labelRight = 0;
    int labelHeight = 0;
    Direction direction = DirectionNone;
    bool border = false;
    bool linkedToActive = false;
    bool groupDrawn = false;
    bool shown = false;
};
