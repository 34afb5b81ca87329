#pragma once
// One page of the atlas: the panel file of one built synoptic as the
// generator wrote it (read back with the preview's reader), the device
// widgets the panel places, and the facts of their devices. Turned into the
// page's data by toJson; AtlasWriter makes the HTML of it.
#include "AtlasDevice.h"
#include "PanelDocument.h"

class AtlasHistory;

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class PanelColorTable;
class Synoptic;
struct SynWidgetPlacement;

// One device widget on the page, in panel pixels.
struct AtlasWidget {
    int device = -1; // index into AtlasPage::getDevices()
    QRect rect;      // the area the view rule tests
    // Where the widget is drawn: its own size at rect's top-left. Only a
    // sector's device has a taller rect, reaching down to its border.
    QRect box;
    QPoint joint;     // where it meets its pipe
    QString lineName; // the beam line that draws it
    QString pipeColor;
    bool stacked = false; // an interlock device stacked at its master
};

// Where else a page's devices can be seen, and what the page is part of.
struct AtlasLinks {
    // Every page of the atlas: file name and title.
    QList<QPair<QString, QString>> pages;
    // Device name -> indices into pages, for each device of the machine seen on a page.
    QHash<QString, QVector<int>> devicePages;
    QString indexFile; // empty for a page on its own
};

// Made from what: the configuration and the time.
struct AtlasStamp {
    QString machine;
    QString configDir;
    QString configTimeStamp;
    QString madeAt; // ISO 8601
};

class AtlasPage
{
public:
    AtlasPage(const QString &title, const QString &fileName);

    // The panel file as read back, and the widgets of the synoptic that wrote
    // it (its last build). Adds the widgets and the facts of their devices.
    void setPanel(const PanelDocument &document) { panel = document; }
    void addWidgets(Synoptic &synoptic);
    void addPlacements(const QList<SynWidgetPlacement> &placements);

    const QString &getTitle() const { return title; }
    const QString &getFileName() const { return fileName; }
    const PanelDocument &getPanel() const { return panel; }
    const QList<AtlasDevice> &getDevices() const { return devices; }
    const QList<AtlasWidget> &getWidgets() const { return widgets; }

    // The page's data (format in page.js). Colours resolve through the table;
    // names it does not know are drawn in its fallback colour and appended to
    // unknownColors once each.
    // With a history, the page replays it for its devices.
    QJsonObject toJson(const PanelColorTable &colors, const AtlasLinks &links, const AtlasStamp &stamp,
                       QStringList &unknownColors, const AtlasHistory *history = nullptr) const;

private:
    // The widget a link to the device opens: on the device's own line, not
    // one stacked at a master, else the first.
    int homeWidget(int device) const;

    QString title;
    QString fileName;
    PanelDocument panel;
    QList<AtlasDevice> devices;
    QHash<QString, int> deviceIndex;
    QList<AtlasWidget> widgets;
    QVector<QVector<int>> widgetsOfDevice;
};
