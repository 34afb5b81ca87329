#pragma once
// The value scale along a colour bar: maps values to pixel positions and back,
// chooses linear tick steps or decades, decides how many labels fit, reserves
// room across the bar for ticks and labels and paints them.
//
// The rectangle is the axis area in widget coordinates: its extent along the
// bar (width when horizontal, height when vertical) is the axis length, its
// extent across the room that prepare() computed for ticks and labels.
// Preparation, which measures label texts, runs only when the scale is dirty;
// drawing uses the prepared fields.
#include "zoltvaluecolorconverter_export.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QTextStream>

class ZoltTextMetrics;
class QPainter;

class ZOLTVALUECOLORCONVERTER_EXPORT ValueAxis : public QRect
{
public:
    ValueAxis();
    ~ValueAxis();
    ValueAxis(const ValueAxis &) = delete;
    ValueAxis &operator=(const ValueAxis &) = delete;

    // Replace the rectangle's setters: a new length makes the scale dirty.
    virtual void setWidth(int w);
    virtual void setHeight(int h);

    void setLimits(double min, double max);
    // The limits in ascending order, widened when they are equal, so lo < hi for
    // finite limits.
    void getLimits(double &lo, double &hi) const;

    // Prepares the scale when it is dirty; true when a preparation ran.
    bool prepare(const ZoltTextMetrics &fontMetrics);

    // Pixel position along the axis (0 at the left or top) to value.
    double screenToValue(int pos) const;
    // Value to pixel position; false when the value lies outside the scale (pos
    // is then the nearer end). pos is set in every case.
    bool valueToScreen(double value, int &pos) const;
    bool valueToScreenLin(double value, int &pos) const;
    bool valueToScreenLog(double value, int &pos) const;
    bool logValueToScreenHorizontal(double logValue, int &pos) const;
    bool logValueToScreenVertical(double logValue, int &pos) const;

    // One tick of the prepared scale.
    struct Tick {
        double value; // plain value, not divided by the scale factor
        int position; // pixel along the axis, from the left or from the top
        bool major;
        QString label; // empty when the tick carries no label
    };
    // The ticks in drawing order: each major tick followed by its minor ticks.
    // Major ticks carry labels only when labels is true, labels are wanted and
    // prepare() found room for them.
    QList<Tick> ticks(bool labels) const;

    // Ticks centred on the bar edge (a row for a horizontal axis, a column for a
    // vertical one) with their labels beyond it; labels as for ticks(). Both names
    // draw along the axis's own direction.
    void drawScale(QPainter &painter, int edge, bool labels) const;
    void drawScaleHorizontal(QPainter &painter, int y, bool labels) const { drawScale(painter, y, labels); }
    void drawScaleVertical(QPainter &painter, int x, bool labels) const { drawScale(painter, x, labels); }

    QString makeLinLabel(double value) const;
    static QString makeLogLabel(int power);

    const QColor &getAxisColor() const { return axisColor; }
    void setAxisColor(const QColor &color) { axisColor = color; }
    const QColor &getAxisLabelColor() const { return axisLabelColor; }
    void setAxisLabelColor(const QColor &color) { axisLabelColor = color; }
    int getTickSize() const { return tickSize; }
    void setTickSize(int size) { tickSize = size; }
    bool isLogarithmic() const { return logarithmic; }
    void setLogarithmic(bool on) { logarithmic = on; }
    bool isShowLabels() const { return showLabels; }
    void setShowLabels(bool on) { showLabels = on; }
    bool isVertical() const { return vertical; }
    void setVertical(bool on) { vertical = on; }
    double getAbsMinForLogScale() const { return absMinForLogScale; }
    void setAbsMinForLogScale(double value) { absMinForLogScale = value; }
    bool isDirty() const { return dirty; }
    void setDirty(bool on) { dirty = on; }

    const QString &getExponentText() const { return exponentText; }
    double getMinLimit() const { return minLimit; }
    double getMaxLimit() const { return maxLimit; }
    double getScaleFactor() const { return scaleFactor; }
    double getScalePower() const { return scalePower; }
    int getLabelInterval() const { return labelInterval; }
    double getLinMin() const { return linMin; }
    double getLinMax() const { return linMax; }
    double getLabelStart() const { return labelStart; }
    double getLabelStep() const { return labelStep; }
    double getLogMin() const { return logMin; }
    double getLogMax() const { return logMax; }
    // Major ticks of the prepared linear scale, in scaled units.
    QList<double> getMajorTicks() const;
    // How many preparations have run since construction.
    int getPrepareCount() const { return prepareCount; }

    // Axis length: width when horizontal, height when vertical.
    int length() const { return vertical ? height() : width(); }

    // Steps of the preparation, public for tests of the scale maths.
    void prepareLinScale(const ZoltTextMetrics &fontMetrics);
    void prepareLinScaleCommon(double lo, double hi);
    int calculateLinLabelStep(double lo, double hi);
    void prepareLogScale(const ZoltTextMetrics &fontMetrics);

private:
    void calculateLinLabelsHorizontal(const ZoltTextMetrics &fontMetrics);
    void calculateLinLabelsVertical(const ZoltTextMetrics &fontMetrics);
    int largestLinLabel(const ZoltTextMetrics &fontMetrics, bool widths) const;
    void calculateMinWidth(int w, const ZoltTextMetrics &fontMetrics);
    void calculateMinHeight(int h, const ZoltTextMetrics &fontMetrics);
    void makeExponentText();
    void prepareLogScaleWithoutLabels(double lo, double hi);
    bool prepareLogScaleHorizontalWithLabels(double lo, double hi, const ZoltTextMetrics &fontMetrics);
    bool prepareLogScaleVerticalWithLabels(double lo, double hi, const ZoltTextMetrics &fontMetrics);
    // Widens labelInterval until the labels along the axis (widths when horizontal,
    // heights when vertical) add up to less than available; largestAcross is the
    // largest extent across. False when fewer than two decades get a label.
    bool measureLogLabels(int pFirst, int pLast, int available, bool horizontal,
                          const ZoltTextMetrics &fontMetrics, int &largestAcross);
    void setLogEnds(double lo, double hi);
    // Major tick k of a linear scale, in scaled units.
    double linTick(int k) const;
    int linTickCount() const;

    // The decade mapping of the axis's direction.
    bool logValueToScreen(double logValue, int &pos) const;
    bool takeLabel(int &counter) const;
    // Label of the tick at position: below a horizontal axis, beside a vertical one.
    void drawLabel(QPainter &painter, int position, int edge, const QString &text) const;
    void decadeRange(int &first, int &last) const;

    QColor axisColor;
    QColor axisLabelColor;
    int tickSize = 5;
    bool logarithmic = false;
    bool showLabels = false;
    bool vertical = false;
    QString exponentText;
    double minLimit = 0.0;
    double maxLimit = 0.0;
    double scaleFactor = 1.0;
    double scalePower = 0.0;
    int labelInterval = 1;
    double absMinForLogScale = 1e-10;
    // Until the first preparation: an empty linear scale 0..1.
    double linMin = 0.0;
    double linMax = 1.0;
    double labelStart = 0.0;
    double labelStep = 1.0;
    double logMin = 0.0;
    double logMax = 1.0;
    // Formatting a label does not change the axis.
    mutable QString labelText;
    mutable QTextStream labelStream;
    bool dirty = true;
    int prepareCount = 0;
};
