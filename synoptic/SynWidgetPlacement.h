#pragma once
// Where a built synoptic puts a device widget: what a panel needs to add the
// widget's reference panel, and the box the view rule tests. Panel pixels
// (x right, y down); the pointers point into the model and into the widget
// sets, valid until the next build, area change or pool reset.
#include <QPoint>
#include <QRect>
#include <QString>

class Eqp;
class EqpWidget;

// One device widget of a built synoptic as the generator chose and placed it:
// the row ZoltSynSetViewArea gives for it, plus the widget's box on the panel.
struct SynWidgetPlacement {
    QString widgetName; // as the view rows name it ("EqpWidget_%1")
    QString eqpName;    // the device's data point name (empty without device)
    const Eqp *eqp = nullptr;
    const EqpWidget *widget = nullptr;
    QString lineName; // the beam line of the synoptic line that draws it
    QString panel;    // the widget's reference panel file
    QPoint position;  // x, y of the view row: where the panel places the reference panel
    // The widget's box on the panel; the view rule shows the widget when the
    // view rectangle intersects it. The widget is drawn at its top-left with
    // its own size; only a sector device's box is taller: it reaches from the
    // widget, at the top of its line, down to where it stands by its border.
    QRect rect;
    QPoint joint;      // where the widget meets its pipe: rect's top-left + (connLineX, connLineY)
    QString direction; // as in the view rows: "up", "down", "left" or "right"
    QString pipeColor;
};

// A widget whose visibility a view rectangle changed: shown true when it
// entered the rectangle, false when it left.
struct SynViewChange {
    SynWidgetPlacement placement;
    bool shown = false;
};
