#include "PanelRenderer.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>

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
    if (!unknownColors.contains(name))
        unknownColors.append(name);
    return PanelColorTable::fallback();
}

void PanelRenderer::paint(QPainter &painter)
{
    drawnShapes = 0;
    painter.save();
    painter.scale(scale, scale);
    // Crisp pipes and boxes as on a panel; only texts are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRect(QPoint(0, 0), document.getSize()), color(document.getBackColor()));
    for (const PanelShape &shape : document.getShapes()) {
        paintShape(painter, shape);
        ++drawnShapes;
    }
    for (const PanelDeviceBox &box : qAsConst(devices))
        paintDevice(painter, box);
    painter.restore();
}

void PanelRenderer::paintShape(QPainter &painter, const PanelShape &shape)
{
    switch (shape.kind) {
    case PanelShape::Rectangle: {
        if (shape.rect.isEmpty())
            return;
        if (shape.filled)
            painter.fillRect(shape.rect, color(shape.backColor));
        QPen pen(color(shape.foreColor), 1);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The outline lies on the rectangle's outermost pixels.
        painter.drawRect(QRectF(shape.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    case PanelShape::Line: {
        QPen pen(color(shape.foreColor), qMax(1, shape.lineWidth));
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
        return;
    }
    case PanelShape::Text: {
        if (shape.text.isEmpty())
            return;
        QFont font;
        if (shape.font.isEmpty() || !font.fromString(shape.font))
            font = QFont();
        painter.setFont(font);
        painter.setPen(color(shape.foreColor));
        const QFontMetrics metrics = painter.fontMetrics();
        painter.drawText(QPoint(shape.rect.left(), shape.rect.top() + metrics.ascent()), shape.text);
        return;
    }
    }
}

void PanelRenderer::paintDevice(QPainter &painter, const PanelDeviceBox &box)
{
    if (box.rect.isEmpty())
        return;
    painter.fillRect(box.rect, deviceFill);
    painter.setPen(QPen(deviceLine, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(box.rect).adjusted(0.5, 0.5, -0.5, -0.5));
    if (box.name.isEmpty())
        return;
    // Names run upright beside their box, away from the pipe, so that the
    // names of neighbouring devices do not overlap.
    QFont font = painter.font();
    font.setPixelSize(8);
    painter.setFont(font);
    painter.setPen(deviceText);
    const QFontMetrics metrics = painter.fontMetrics();
    const int length = metrics.horizontalAdvance(box.name);
    const bool above = box.hasJoint && box.joint.y() > box.rect.bottom();
    const int centreX = box.rect.left() + box.rect.width() / 2;
    painter.save();
    if (above) {
        // Read from bottom to top, ending above the box.
        painter.translate(centreX + (metrics.ascent() - metrics.descent()) / 2, box.rect.top() - 2);
        painter.rotate(-90);
        painter.drawText(QPoint(0, 0), box.name);
    } else {
        painter.translate(centreX + (metrics.ascent() - metrics.descent()) / 2,
                          box.rect.bottom() + 3 + length);
        painter.rotate(-90);
        painter.drawText(QPoint(0, 0), box.name);
    }
    painter.restore();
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
