#pragma once
// Description of the widget (reference panel) that draws a device on a
// synoptic panel. A copyable value; sets own their widgets.
#include "ZoltDataExport.h"

#include <QString>

#include <memory>

class QXmlAttributes;

class ZOLTDATA_EXPORT EqpWidget
{
public:
    // Values are fixed: they are used by panels and by the synoptic layout.
    enum WidgetType {
        WidgetNone = 0,
        WidgetNormal = 1,
        WidgetNormalDefault = 2,
        WidgetNormalAlternative = 3,
        WidgetReverse = 4,
        WidgetReverseDefault = 5,
        WidgetReverseAlternative = 6,
        WidgetNextToSource = 7,
        WidgetSector = 8
    };
    // The sign gives the side of the pipe (screen y grows downwards).
    enum VerticalPosition { OnLine = 0, BelowLine = -1, AboveLine = 1 };

    EqpWidget(const EqpWidget &) = default;
    EqpWidget &operator=(const EqpWidget &) = default;
    virtual ~EqpWidget();

    const QString &getFileName() const { return fileName; }
    WidgetType getType() const { return type; }
    VerticalPosition getVerticalPos() const { return verticalPos; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getConnLineX() const { return connLineX; }
    int getConnLineY() const { return connLineY; }
    int getConnWidgetX() const { return connWidgetX; }
    int getConnWidgetY() const { return connWidgetY; }
    int getInWidgetOffsetX() const { return inWidgetOffsetX; }
    int getInWidgetOffsetY() const { return inWidgetOffsetY; }
    bool isNotConnectedToVacuum() const { return notConnectedToVac; }

    // How well the widget fits a vertical position or a drawing direction;
    // always at least 1, higher is better.
    int checkMatch(VerticalPosition position, bool alternative) const;
    int checkMatch(bool reverse, bool alternative) const;

    // A new widget from the attributes of a <widgetConfig> element, or null
    // with errorText set.
    static std::unique_ptr<EqpWidget> fromXml(const QXmlAttributes &attributes, QString &errorText);

protected:
    EqpWidget();
    bool decodeType(const QString &text, QString &errorText);
    bool decodeVerticalPosition(const QString &text, QString &errorText);
    static bool parseIntValue(const QString &name, const QString &value, int &result, QString &errorText);

private:
    QString fileName;
    WidgetType type;
    VerticalPosition verticalPos;
    int width;
    int height;
    int connLineX;
    int connLineY;
    int connWidgetX;
    int connWidgetY;
    int inWidgetOffsetX;
    int inWidgetOffsetY;
    bool notConnectedToVac;
};
