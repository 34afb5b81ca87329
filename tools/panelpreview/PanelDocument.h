#pragma once
// A panel file read back for previewing: its size, background and the
// rectangles, lines and texts it draws. Reads any panel file of that subset,
// not only generated ones; knows nothing of the generator.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QIODevice;

// One drawn shape, in panel pixels. Colours are the names the file gives.
struct PanelShape {
    enum Kind { Rectangle, Line, Text };
    Kind kind = Rectangle;
    QString name;       // the shape's Name attribute
    int lineNumber = 0; // where the shape starts in the file, for messages
    QString foreColor;  // outline, line or text colour
    QString backColor;  // fill colour of a rectangle
    bool filled = false;
    int lineWidth = 1;
    QRect rect;        // rectangle: Location and Size; text: Location (top left), no size
    QPoint start, end; // line: Start and End as written
    QString font;      // text: the font description of the file
    QString text;      // text: the text; rectangle: its tool tip
};

class PanelDocument
{
public:
    // False with error set when the content is not a panel file (not XML,
    // another root element, a panel or shape without its geometry).
    bool read(QIODevice &device, QString &error);
    bool load(const QString &fileName, QString &error);

    // Panel size in pixels (the panel's Size property).
    QSize getSize() const { return size; }
    const QString &getBackColor() const { return backColor; }
    const QList<PanelShape> &getShapes() const { return shapes; }
    // Shape types this reader does not draw, each once, in file order.
    const QStringList &getSkippedTypes() const { return skippedTypes; }

private:
    QSize size;
    QString backColor;
    QList<PanelShape> shapes;
    QStringList skippedTypes;
};
