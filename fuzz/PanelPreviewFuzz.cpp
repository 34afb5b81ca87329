// The panel preview's reader on an in-memory panel file, and the painting of
// what it read, offscreen, with the built-in colour table.
#include "FuzzSupport.h"

#include <PanelColorTable.h>
#include <PanelDocument.h>
#include <PanelRenderer.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace
{
const PanelColorTable *colors = nullptr;
// Pictures are scaled down to this many pixels at most: a panel of any size
// still paints every shape, in a time that suits fuzzing.
constexpr double maxPixels = 512.0 * 512.0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZoltFuzz::startApplication(argc, argv); // fonts of the texts
    colors = new PanelColorTable(PanelColorTable::builtin());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(ZoltFuzz::bytes(data, size));
    buffer.open(QIODevice::ReadOnly);
    PanelDocument document;
    QString error;
    if (!document.read(buffer, error))
        return 0;
    PanelRenderer renderer(document, *colors);
    const QSize full = renderer.getPictureSize();
    const double pixels = double(full.width()) * double(full.height());
    if (pixels > maxPixels)
        renderer.setScale(std::sqrt(maxPixels / pixels));
    const QSize picture = renderer.getPictureSize();
    if (double(picture.width()) * double(picture.height()) > 4 * maxPixels)
        return 0;
    QImage image(picture, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return 0;
    QPainter painter(&image);
    renderer.paint(painter);
    return 0;
}
