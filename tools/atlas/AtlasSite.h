#pragma once
// The atlas of a loaded machine: one page for each main part that has a
// synoptic, and for a machine of lines one of the whole circular line, with
// an index page that lists them and finds any device. Works on the model the
// data pool holds; builds the synoptics through the generator's C++ API.
#include "AtlasPage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MainPart;
class PanelColorTable;
class Sector;

class AtlasSite
{
public:
    // One area the atlas draws: a main part, or the sector range of the
    // circular line (mainPart null).
    struct Area {
        QString title;
        QString name; // what its page file is named after
        MainPart *mainPart = nullptr;
        Sector *firstSector = nullptr;
        Sector *lastSector = nullptr;
    };

    // The main parts in order, then, outside the circular-machine format, the
    // circular line from its first to its last sector (in sector order).
    static QList<Area> areas();

    // Sets the area and builds it with every device nature the area holds, as
    // a panel shows them. The panel file name, empty with errors on failure.
    static QString build(Synoptic &synoptic, const Area &area, QStringList &errors);

    // The configuration of the loaded model, and now.
    static AtlasStamp stamp(const QString &configDir);

    // One page for the last build of the synoptic, not part of an atlas.
    static bool writePage(Synoptic &synoptic, const QString &fileName, const QString &title,
                          const AtlasStamp &stamp, const PanelColorTable &colors, QString &error);

    explicit AtlasSite(const AtlasStamp &stamp) : madeFrom(stamp) {}

    // Font of the synoptics (as ZoltSynCreate takes it).
    void setFont(const QString &family, int size, int weight);
    // Called with a line of text before each area is built.
    void setProgress(std::function<void(const QString &)> callback) { progress = std::move(callback); }

    // Writes the pages and the index into outDir (created if missing). False
    // with errors when a page cannot be made or written; colour names the
    // table does not know go to unknownColors.
    bool write(const QString &outDir, const PanelColorTable &colors, QStringList &errors,
               QStringList &unknownColors);

private:
    AtlasStamp madeFrom;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    int fontSize = 8;
    int fontWeight = 50;
    std::function<void(const QString &)> progress;
};
