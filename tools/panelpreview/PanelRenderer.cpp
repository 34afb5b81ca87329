#include "PanelRenderer.h"

#include <ZoltTextHeights.h>

#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <QVector>

#include <cmath>

namespace
{
// Device widgets are drawn as plain boxes: light inside, dark outline, so they
// stand out from the pipes whatever the colour table.
const QColor deviceFill(255, 255, 255);
const QColor deviceLine(30, 30, 30);
const QColor deviceText(30, 30, 30);
} // namespace

PanelRenderer::PanelRenderer(const PanelDocument &document, const PanelColorTable &colors)
    : document(document), colors(colors)
{
}

QSize PanelRenderer::getPictureSize() const
{
    const QSize size = document.getSize();
    return QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
}

QColor PanelRenderer::color(const QString &name)
{
    QColor c;
    if (colors.resolve(name, c))
        return c;
    if (!unknownSeen.contains(name)) {
        unknownSeen.insert(name);
        unknownColors.append(name);
    }
    return PanelColorTable::fallback();
}

namespace
{
// Areas already drawn on, found by a grid of cells so that placing the
// names of thousands of devices stays linear. Only the panel's own area
// counts (a name is never placed outside it), and the cells the drawn areas
// fill are bounded: a file whose shapes would fill more (huge rectangles, a
// huge panel) gets no names instead of exhausting time and memory.
class Obstacles
{
public:
    explicit Obstacles(const QRect &area) : area(area) {}

    void add(const QRect &drawn)
    {
        const QRect r = drawn & area;
        if (overflow || r.isEmpty())
            return;
        const qint64 count = qint64(cellOf(r.bottom()) - cellOf(r.top()) + 1) *
                             qint64(cellOf(r.right()) - cellOf(r.left()) + 1);
        if (count > PanelRenderer::maxNameCells - filled) {
            overflow = true;
            cells.clear();
            return;
        }
        filled += count;
        forCells(r, [&](quint64 key) {
            cells[key].append(r);
            return true;
        });
    }
    bool isFree(const QRect &r) const
    {
        if (overflow)
            return false;
        return forCells(r, [&](quint64 key) {
            const auto it = cells.constFind(key);
            if (it == cells.constEnd())
                return true;
            for (const QRect &other : *it) {
                if (other.intersects(r))
                    return false;
            }
            return true;
        });
    }
    bool overflowed() const { return overflow; }

private:
    static constexpr int cellSize = PanelRenderer::nameCellSize;
    static int cellOf(int v) { return v >= 0 ? v / cellSize : -((-v - 1) / cellSize) - 1; }
    // Calls f for each cell the rectangle touches while f returns true.
    template <typename F> static bool forCells(const QRect &r, F f)
    {
        for (int cy = cellOf(r.top()); cy <= cellOf(r.bottom()); ++cy) {
            for (int cx = cellOf(r.left()); cx <= cellOf(r.right()); ++cx) {
                if (!f((quint64(quint32(cx)) << 32) | quint32(cy)))
                    return false;
            }
        }
        return true;
    }
    const QRect area;
    QHash<quint64, QVector<QRect>> cells;
    qint64 filled = 0;
    bool overflow = false;
};
} // namespace

void PanelRenderer::paint(QPainter &painter)
{
    drawnShapes = 0;
    namesLeftOut = false;
    painter.save();
    painter.scale(scale, scale);
    // Crisp pipes and boxes as on a panel; only texts are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRect panel(QPoint(0, 0), document.getSize());
    painter.fillRect(panel, color(document.getBackColor()));
    Obstacles drawn(panel);
    for (const PanelShape &shape : document.getShapes()) {
        drawn.add(paintShape(painter, shape));
        ++drawnShapes;
    }
    for (const PanelDeviceBox &box : qAsConst(devices)) {
        if (box.rect.isEmpty())
            continue;
        painter.fillRect(box.rect, deviceFill);
        painter.setPen(QPen(deviceLine, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(box.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        drawn.add(box.rect);
    }
    // Names where they fit: beside their box, first on the side away from
    // the pipe, never over another text, box, pipe or name. A name with no
    // room is left out; the box still shows the device.
    QFont font = painter.font();
    font.setPixelSize(7);
    painter.setFont(font);
    painter.setPen(deviceText);
    const QFontMetrics metrics = painter.fontMetrics();
    const int nameHeight = zoltTextHeights(font, painter.device()).height();
    for (const PanelDeviceBox &box : qAsConst(devices)) {
        if (box.rect.isEmpty() || box.name.isEmpty())
            continue;
        const QSize size(metrics.horizontalAdvance(box.name), nameHeight);
        const int left = box.rect.center().x() - size.width() / 2;
        const QRect below(QPoint(left, box.rect.bottom() + 2), size);
        const QRect above(QPoint(left, box.rect.top() - 1 - size.height()), size);
        const QRect right(QPoint(box.rect.right() + 3, box.rect.center().y() - size.height() / 2), size);
        const QRect leftSide(QPoint(box.rect.left() - 2 - size.width(), right.top()), size);
        const bool pipeBelow = box.hasJoint && box.joint.y() > box.rect.bottom();
        for (const QRect &place : {pipeBelow ? above : below, pipeBelow ? below : above, right, leftSide}) {
            if (panel.contains(place) && drawn.isFree(place)) {
                painter.drawText(QPoint(place.left(), place.top() + metrics.ascent()), box.name);
                drawn.add(place);
                break;
            }
        }
    }
    namesLeftOut = drawn.overflowed();
    painter.restore();
}

QRect PanelRenderer::paintShape(QPainter &painter, const PanelShape &shape)
{
    switch (shape.kind) {
    case PanelShape::Rectangle: {
        if (shape.rect.isEmpty())
            return QRect();
        if (shape.filled)
            painter.fillRect(shape.rect, color(shape.backColor));
        QPen pen(color(shape.foreColor), 1);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The outline lies on the rectangle's outermost pixels.
        painter.drawRect(QRectF(shape.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        return shape.rect;
    }
    case PanelShape::Line: {
        const int width = qMax(1, shape.lineWidth);
        QPen pen(color(shape.foreColor), width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        painter.setPen(pen);
        // The file's end of a horizontal or vertical line is one past its last
        // pixel; pixel centres make the line cover exactly start to end - 1.
        const QPointF offset(0.5, 0.5);
        QPointF start = QPointF(shape.start) + offset;
        QPointF end = QPointF(shape.end) + offset;
        if (shape.start.y() == shape.end.y() && shape.start.x() != shape.end.x()) {
            start.rx() -= 0.5;
            end.rx() -= 0.5;
        } else if (shape.start.x() == shape.end.x()) {
            start.ry() -= 0.5;
            end.ry() -= 0.5;
        }
        painter.drawLine(start, end);
        return QRect(shape.start, shape.end)
            .normalized()
            .adjusted(-width / 2, -width / 2, width / 2, width / 2);
    }
    case PanelShape::Text: {
        if (shape.text.isEmpty())
            return QRect();
        QFont font;
        if (shape.font.isEmpty() || !font.fromString(shape.font))
            font = QFont();
        painter.setFont(font);
        painter.setPen(color(shape.foreColor));
        const QFontMetrics metrics = painter.fontMetrics();
        const ZoltTextHeights heights = zoltTextHeights(font, painter.device());
        painter.drawText(QPoint(shape.rect.left(), shape.rect.top() + heights.ascent), shape.text);
        return QRect(shape.rect.topLeft(), QSize(metrics.horizontalAdvance(shape.text), heights.height()));
    }
    }
    return QRect();
}

bool PanelRenderer::writePng(const QString &fileName, QString &error)
{
    const QSize size = getPictureSize();
    if (qint64(size.width()) * size.height() > maxPngPixels) {
        error = QString("a picture of %1 x %2 pixels is too large for a PNG preview (at most %3 million "
                        "pixels); give a smaller --scale or write SVG")
                    .arg(QString::number(size.width()), QString::number(size.height()),
                         QString::number(maxPngPixels / 1000000));
        return false;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        error = QString("cannot make a picture of %1 x %2 pixels")
                    .arg(QString::number(size.width()), QString::number(size.height()));
        return false;
    }
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paint(painter);
    }
    QImageWriter writer(fileName, "png");
    if (!writer.write(image)) {
        error = QString("cannot write %1: %2").arg(fileName, writer.errorString());
        return false;
    }
    return true;
}

bool PanelRenderer::writeSvg(const QString &fileName, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QString("cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QSize size = getPictureSize();
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    // Texts in points come out at the size they have in a PNG preview.
    generator.setResolution(QImage(1, 1, QImage::Format_RGB32).logicalDpiX());
    generator.setTitle("Panel preview");
    {
        QPainter painter(&generator);
        paint(painter);
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        error = QString("cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
