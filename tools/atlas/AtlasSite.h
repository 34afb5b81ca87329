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

class AtlasHistory;
class MainPart;
class QDir;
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

    // One page for the last build of the synoptic, not part of an atlas:
    // panelFile is the panel file that build wrote (wherever it is now).
    // Colour names the table does not know go to unknownColors.
    static bool writePage(Synoptic &synoptic, const QString &panelFile, const QString &fileName,
                          const QString &title, const AtlasStamp &stamp, const PanelColorTable &colors,
                          QString &error, QStringList &unknownColors, const AtlasHistory *history = nullptr);

    explicit AtlasSite(const AtlasStamp &stamp) : madeFrom(stamp) {}

    // A history the pages replay (it must outlive write()); none by default.
    void setHistory(const AtlasHistory *replayed) { history = replayed; }

    // Font of the synoptics (as ZoltSynCreate takes it).
    void setFont(const QString &family, int size, int weight);
    // Called before each area is built: how many came before, of how many, and its title.
    void setProgress(std::function<void(int done, int total, const QString &title)> callback)
    {
        progress = std::move(callback);
    }

    // Writes the pages and the index into outDir (created if missing). False
    // with errors when a page cannot be made or written; colour names the
    // table does not know go to unknownColors. Other files in outDir stay: a
    // file the atlas would write that is not a page of an atlas is an error
    // before anything is written.
    bool write(const QString &outDir, const PanelColorTable &colors, QStringList &errors,
               QStringList &unknownColors);

    // What the last write made of each area, in the order of areas().
    struct Outcome {
        QString title;
        QString file;   // the page, empty when the area has none
        QString reason; // why it has none
        int devices = 0;
    };
    const QList<Outcome> &getOutcomes() const { return outcomes; }
    // Pages of an earlier atlas in outDir that the last write replaced
    // (index.html included), and those it did not write again, which stay.
    const QStringList &getReplaced() const { return replaced; }
    const QStringList &getLeftOver() const { return leftOver; }

    // Whether the file is a page some atlas wrote.
    static bool isAtlasPage(const QString &fileName);

private:
    // The files write() will write must be its own or new; fills replaced and leftOver.
    bool checkOutDir(const QDir &dir, const QStringList &files, QStringList &errors);

    AtlasStamp madeFrom;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    int fontSize = 8;
    int fontWeight = 50;
    std::function<void(int, int, const QString &)> progress;
    const AtlasHistory *history = nullptr;
    QList<Outcome> outcomes;
    QStringList replaced;
    QStringList leftOver;
};
