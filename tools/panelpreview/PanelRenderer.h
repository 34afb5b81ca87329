#pragma once
// Paints a panel file read back by PanelDocument, offscreen, to a PNG or SVG
// picture: the panel background, its shapes in file order, then the boxes of
// the device widgets that the panel places at run time (given as plain data,
// since the panel file does not hold them).
#include "PanelColorTable.h"
#include "PanelDocument.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

class QPainter;

// A device widget: its area in panel pixels and the device name.
struct PanelDeviceBox {
    QRect rect;
    QString name;
    // Where the widget meets its pipe; the name goes on the far side of the
    // box where there is room. Without a joint it goes below first.
    QPoint joint;
    bool hasJoint = false;
};

class PanelRenderer
{
public:
    // Both must outlive the renderer.
    PanelRenderer(const PanelDocument &document, const PanelColorTable &colors);

    void setDevices(const QList<PanelDeviceBox> &boxes) { devices = boxes; }
    // Picture pixels per panel pixel; 1 by default.
    void setScale(double factor) { scale = factor; }
    // The panel size times the scale, rounded up.
    QSize getPictureSize() const;

    // Paints onto a device of getPictureSize().
    void paint(QPainter &painter);
    // False with error when the picture cannot be made or written.
    bool writePng(const QString &fileName, QString &error);
    bool writeSvg(const QString &fileName, QString &error);

    // Colour names neither in the table nor {r,g,b} values, each once, in the
    // order met; they were drawn in PanelColorTable::fallback().
    const QStringList &getUnknownColors() const { return unknownColors; }
    // Shapes painted by the last paint (every shape of the document).
    int getDrawnShapes() const { return drawnShapes; }

    // True when the last paint left device names out because the drawn
    // areas would fill more than maxNameCells cells of nameCellSize pixels
    // (from then on no name is placed).
    bool getNamesLeftOut() const { return namesLeftOut; }

    // Bounds the work of placing names to some 100 MB: 16 times the 64 000
    // cells that the 31 000 shapes of the whole circular line of a large
    // generated machine (182 546 x 445 pixels) fill.
    static constexpr int nameCellSize = 64;
    static constexpr qint64 maxNameCells = 1 << 20;

    // Largest picture a PNG is made of, in pixels, so a huge panel fails
    // with a message instead of exhausting memory.
    static constexpr qint64 maxPngPixels = 200 * 1000 * 1000;

private:
    QColor color(const QString &name);
    // Paints one shape; returns the area it covers.
    QRect paintShape(QPainter &painter, const PanelShape &shape);

    const PanelDocument &document;
    const PanelColorTable &colors;
    QList<PanelDeviceBox> devices;
    double scale = 1.0;
    QStringList unknownColors;
    QSet<QString> unknownSeen;
    int drawnShapes = 0;
    bool namesLeftOut = false;
};
