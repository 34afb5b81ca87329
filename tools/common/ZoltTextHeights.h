#pragma once
// Heights of a line of text in Qt 5's terms. Qt 5 rounds a font's ascent and
// its descent up each on its own and a line is as high as both; Qt 6 keeps
// them exact and rounds to the nearest pixel, often a pixel less. Pictures
// and pages use these so that they come out the same with both.
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QRect>
#include <QString>

#include <cmath>

struct ZoltTextHeights {
    int ascent;
    int descent;
    int height() const { return ascent + descent; }
};

// For a font on a paint device (null: the screen).
inline ZoltTextHeights zoltTextHeights(const QFont &font, QPaintDevice *device = nullptr)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const QFontMetrics m = device ? QFontMetrics(font, device) : QFontMetrics(font);
    return {m.ascent(), m.descent()};
#else
    const QFontMetricsF m = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    return {int(std::ceil(m.ascent())), int(std::ceil(m.descent()))};
#endif
}

// Boxes of single lines of text in Qt 5's terms: Qt's widths, the heights
// above (the box's top is the ascent above the baseline).
class ZoltTextMetrics
{
public:
    explicit ZoltTextMetrics(const QFont &font, QPaintDevice *device = nullptr)
        : metrics(device ? QFontMetrics(font, device) : QFontMetrics(font)),
          heights(zoltTextHeights(font, device))
    {
    }
    QRect boundingRect(const QString &text) const
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        return metrics.boundingRect(text);
#else
        const QRect box = metrics.boundingRect(text);
        return QRect(box.left(), -heights.ascent, box.width(), heights.height());
#endif
    }
    int descent() const
    {
        return heights.descent;
    }

private:
    QFontMetrics metrics;
    ZoltTextHeights heights;
};
