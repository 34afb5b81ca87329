#pragma once
// The colour bar: the colours of a rule set along a value axis, horizontal or
// vertical, with optional labels and frame. Reports left and right mouse
// clicks with global screen coordinates.
#include "RuleSet.h"
#include "ValueAxis.h"
#include "zoltvaluecolorconverter_export.h"

#include <QColor>
#include <QWidget>

class ZOLTVALUECOLORCONVERTER_EXPORT ValueColorConverterWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(ControlOrientation orientation READ getOrientation WRITE setOrientation)
    Q_PROPERTY(bool logarithmic READ isLogarithmic WRITE setLogarithmic)
    Q_PROPERTY(bool axisShowLabels READ isAxisShowLabels WRITE setAxisShowLabels)
    Q_PROPERTY(int axisTickSize READ getAxisTickSize WRITE setAxisTickSize)
    Q_PROPERTY(QColor axisColor READ getAxisColor WRITE setAxisColor)
    Q_PROPERTY(QColor axisLabelColor READ getAxisLabelColor WRITE setAxisLabelColor)
    Q_PROPERTY(double absMinForLogScale READ getAbsMinForLogScale WRITE setAbsMinForLogScale)
    Q_PROPERTY(QColor imageBorderColor READ getImageBorderColor WRITE setImageBorderColor)
    Q_PROPERTY(bool imageBorder READ isImageBorder WRITE setImageBorder)

public:
    // A fixed underlying type: the property system may hand the setter any int.
    enum ControlOrientation : int { Horizontal = 0, Vertical = 1 };
    Q_ENUM(ControlOrientation)

    explicit ValueColorConverterWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ValueColorConverterWidget() override;

    ControlOrientation getOrientation() const { return axis.isVertical() ? Vertical : Horizontal; }
    // False, with a warning and nothing changed, for a value that is neither
    // Horizontal nor Vertical.
    bool setOrientation(ControlOrientation orientation);
    bool isLogarithmic() const { return rules.isLogarithmic(); }
    void setLogarithmic(bool on);
    bool isAxisShowLabels() const { return axis.isShowLabels(); }
    void setAxisShowLabels(bool on);
    int getAxisTickSize() const { return axis.getTickSize(); }
    // Negative sizes are stored as 0; the new size counts from the next preparation.
    void setAxisTickSize(int size);
    const QColor &getAxisColor() const { return axis.getAxisColor(); }
    void setAxisColor(const QColor &color);
    const QColor &getAxisLabelColor() const { return axis.getAxisLabelColor(); }
    void setAxisLabelColor(const QColor &color);
    double getAbsMinForLogScale() const { return axis.getAbsMinForLogScale(); }
    // Values that are not positive are stored as 1e-13; counts from the next
    // preparation.
    void setAbsMinForLogScale(double value);
    const QColor &getImageBorderColor() const { return imageBorderColor; }
    void setImageBorderColor(const QColor &color);
    bool isImageBorder() const { return imageBorder; }
    void setImageBorder(bool on);

    // Rule changes; a rule inserted or removed moves the axis limits to the rules.
    bool addRule(double value, const QColor &color);
    bool removeRule(double value);
    // Empties the rule set; the axis limits stay.
    void clearRules();
    void updateLimits();

    RuleSet &getRules() { return rules; }
    const RuleSet &getRules() const { return rules; }
    const ValueAxis &getAxis() const { return axis; }

    void drawHorizontal(QPainter &painter);
    void drawVertical(QPainter &painter);

signals:
    // button: 1 left, 2 right; x, y in global screen coordinates.
    void mouseDown(int button, int x, int y);
    void mouseDoubleClick(int button, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepareAxis();
    // 1 for the left button, 2 for the right one, 0 for any other.
    static int buttonNumber(Qt::MouseButton button);

    RuleSet rules;
    ValueAxis axis;
    QColor imageBorderColor;
    bool imageBorder = true;
};
