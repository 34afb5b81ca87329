/*
 * Turns the loaded machine into linked pages: it lists the areas to draw, builds them one after
 * another on a single synoptic instance, and reads the resulting panel files back on worker
 * threads while the next builds run. Once the builds are done, the devices found on the pages
 * become the links between them, the output folder is checked, and the workers write the pages.
 * The index comes last, because it needs the page numbers, the device counts and the reasons for
 * areas that got no page. Building and collecting widgets stay on the calling thread, since both
 * depend on the synoptic's last build. A single page can also be written without the rest.
 */
#include "AtlasSite.h"

#include "AtlasHistory.h"
#include "AtlasWriter.h"
#include "PanelColorTable.h"
#include "PanelDocument.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "Eqp.h"
#include "MainPart.h"
#include "Sector.h"
#include "Synoptic.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <map>

namespace
{
// Every device of the machine once, by data point name: the devices on the
// lines, those without a place on a line and the sectors' own devices.
std::map<QString, const Eqp *> allDevices()
{
    // The map is sorted by name, which gives the index its device order. emplace keeps the first
    // entry for a name, so a device found on a line wins over a controller of the same name.
    std::map<QString, const Eqp *> devices;
    const DataPool &pool = DataPool::getInstance();
    for (const BeamLine *line : pool.getLines()) {
        for (const BeamLinePart *part : line->getParts()) {
            for (const Eqp *eqp : part->getEqpList()) {
                if (eqp->getType() == ZoltDef::EqpActive && !eqp->getName().isEmpty())
                    devices.emplace(eqp->getName(), eqp);
            }
        }
    }
    // Sector devices are accepted from this list only; the loop over the lines takes active
    // devices alone.
    for (const Eqp *eqp : pool.getControllers()) {
        if ((eqp->getType() == ZoltDef::EqpActive || eqp->getType() == ZoltDef::EqpSectorPco) &&
            !eqp->getName().isEmpty())
            devices.emplace(eqp->getName(), eqp);
    }
    return devices;
}

// Releases the synoptic instance of a run on every path.
class Instance
{
public:
    // The panel files of this instance's builds land in dir, so dir must outlive the builds and
    // the reading of their files.
    Instance(const QString &dir, const QString &family, int size, int weight)
        : id(Synoptic::create(dir, 1, family, size, weight))
    {
    }
    ~Instance() { Synoptic::release(id); }
    // A copy would release the same id a second time.
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;
    Synoptic &get() const { return *Synoptic::find(id); }

private:
    int id;
};
} // namespace

QList<AtlasSite::Area> AtlasSite::areas()
{
    QList<Area> list;
    for (MainPart *mp : MainPart::getOrderedList()) {
        Area area;
        area.title = QString("Main part %1").arg(mp->getName());
        area.name = mp->getName();
        area.mainPart = mp;
        list.append(area);
    }
    const DataPool &pool = DataPool::getInstance();
    // Without a circular line, or in the circular-machine format, the list ends with the main
    // parts.
    const BeamLine *circle = pool.isKyrFormat() ? nullptr : pool.getCircularLine();
    if (circle) {
        Area area;
        for (Sector *sector : Sector::getOrderedList()) {
            // Sectors come in order, so the first match fixes the start and each later match moves
            // the end. With sectors S1 to S5 of which S2 and S4 have a part on the line, the range
            // runs from S2 to S4.
            if (!sector->findPartOnBeamLine(circle))
                continue;
            if (!area.firstSector)
                area.firstSector = sector;
            area.lastSector = sector;
        }
        // An area without a main part therefore has both sectors set, which build() and the index
        // rely on when they use them unchecked.
        if (area.firstSector) {
            area.title = QString("Circular line %1 (sectors %2 to %3)")
                             .arg(circle->getName(), area.firstSector->getName(), area.lastSector->getName());
            area.name = QString("line-%1").arg(circle->getName());
            list.append(area);
        }
    }
    return list;
}

QString AtlasSite::build(Synoptic &synoptic, const Area &area, QStringList &errors)
{
    if (area.mainPart)
        synoptic.setAreaMainPart(area.mainPart);
    else
        synoptic.setAreaSectors(area.firstSector, area.lastSector);
    // The first build finds the natures the area holds, the second draws them all.
    QSet<QString> natures;
    // An empty name means the build failed or drew nothing; any messages are already in errors,
    // and the second build is skipped.
    if (synoptic.build(QSet<QString>(), natures, errors).isEmpty())
        return QString();
    QSet<QString> unused;
    // Callers get the file name of this second build, relative to the synoptic's folder. The
    // natures it reports back are not needed.
    return synoptic.build(natures, unused, errors);
}

AtlasStamp AtlasSite::stamp(const QString &configDir)
{
    const DataPool &pool = DataPool::getInstance();
    AtlasStamp s;
    s.machine = pool.getMachine();
    // Made absolute so that the path shown on a page does not depend on the directory the tool was
    // started in.
    s.configDir = QDir::cleanPath(QFileInfo(configDir).absoluteFilePath());
    s.configTimeStamp = pool.getTimeStamp();
    s.madeAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return s;
}

// Takes effect with the next write(), which creates its synoptic instance with these values.
void AtlasSite::setFont(const QString &family, int size, int weight)
{
    fontFamily = family;
    fontSize = size;
    fontWeight = weight;
}

bool AtlasSite::writePage(Synoptic &synoptic, const QString &panelFile, const QString &fileName,
                          const QString &title, const AtlasStamp &stamp, const PanelColorTable &colors,
                          QString &error, QStringList &unknownColors, const AtlasHistory *history)
{
    PanelDocument document;
    if (!document.load(panelFile, error))
        return false;
    AtlasPage page(title, QFileInfo(fileName).fileName());
    page.setPanel(document);
    // Reads the synoptic's last build, so the caller must not build another area between making
    // panelFile and this call.
    page.addWidgets(synoptic);
    AtlasLinks links;
    // Only this page is listed; with no index file and no device entries, the page links to
    // nothing else.
    links.pages.append(qMakePair(page.getFileName(), title));
    return AtlasWriter::write(fileName, AtlasWriter::PanelPage, title,
                              page.toJson(colors, links, stamp, unknownColors, history), error);
}

bool AtlasSite::isAtlasPage(const QString &fileName)
{
    // A file that cannot be opened counts as foreign, so checkOutDir() refuses to replace it.
    QFile file(fileName);
    // The mark stands in the head, well within the first kilobytes.
    return file.open(QIODevice::ReadOnly) && file.read(4096).contains(AtlasWriter::generatorMark());
}

bool AtlasSite::checkOutDir(const QDir &dir, const QStringList &files, QStringList &errors)
{
    for (const QString &file : files) {
        const QString path = dir.filePath(file);
        if (!QFileInfo::exists(path))
            continue;
        // A directory of that name is refused as well. The first conflict ends the check.
        if (!QFileInfo(path).isFile() || !isAtlasPage(path)) {
            errors.append(
                QString("cannot write %1: a file of that name is there and is not a page of an atlas; "
                        "the atlas replaces only its own pages")
                    .arg(path));
            return false;
        }
        replaced.append(file);
    }
    // The pages the earlier atlas listed that this one does not write again.
    QJsonObject earlier;
    // The old index has to be read now, because write() replaces it at the end. Only an index that
    // passed the mark test above is read.
    if (replaced.contains(QStringLiteral("index.html")) &&
        AtlasWriter::readData(dir.filePath(QStringLiteral("index.html")), earlier)) {
        for (const QJsonValue &page : earlier.value(QStringLiteral("pages")).toArray()) {
            const QString file = page.toArray().at(0).toString();
            // If the old index listed a.html and b.html and this run writes only a.html, then
            // b.html is left over, provided it still exists.
            if (!file.isEmpty() && !files.contains(file) && QFileInfo::exists(dir.filePath(file)))
                leftOver.append(file);
        }
    }
    return true;
}

bool AtlasSite::write(const QString &outDir, const PanelColorTable &colors, QStringList &errors,
                      QStringList &unknownColors)
{
    if (!QDir().mkpath(outDir)) {
        errors.append(QString("cannot create directory %1").arg(outDir));
        return false;
    }
    QTemporaryDir panels;
    if (!panels.isValid()) {
        errors.append(QString("no temporary directory for the panel files: %1").arg(panels.errorString()));
        return false;
    }
    const DataPool &pool = DataPool::getInstance();
    const std::map<QString, const Eqp *> devices = allDevices();

    struct Missing {
        Area area;
        QString reason;
    };
    // A panel file read back on a worker thread while the next areas build;
    // its page is written from it once every area is built.
    struct Reading {
        PanelDocument document;
        QString error;
    };
    // pages, pageAreas and readings run in parallel: one index means the same page in all three,
    // in the order of areas().
    QList<AtlasPage> pages;
    QList<const Area *> pageAreas;
    QList<QFuture<Reading>> readings;
    QList<Missing> missing;
    // pageAreas, order and the hashes below hold pointers to this list's elements, so it must stay
    // unchanged until the end.
    const QList<Area> all = areas();
    // The index's name counts as taken from the start, as the page names are chosen against this
    // set.
    QSet<QString> taken{QStringLiteral("index.html")};
    outcomes.clear();
    replaced.clear();
    leftOver.clear();
    // Destroyed before the panel folder: its destructor waits for every reading.
    // While this thread builds, the readings get the other cores: the builds
    // are the longest path, and a reader taking this thread's core would only
    // lengthen it. The writes, when every build is done, get them all.
    QThreadPool workers;
    const int cores = qMax(1, QThread::idealThreadCount());
    // With 4 cores, 3 threads read during the builds and 4 write afterwards; with a single core it
    // is 1 in both phases.
    workers.setMaxThreadCount(qMax(1, cores - 1));
    QVector<int> writeOrder; // the pages in the order they were built, and are read
    {
        // The circular line first: it is by far the longest to read, and
        // read first it is read while the main parts build.
        QList<const Area *> order;
        for (const Area &area : all) {
            if (area.mainPart)
                order.append(&area);
            else
                order.prepend(&area);
        }
        QHash<const Area *, int> pageOf;
        QHash<const Area *, QString> reasonOf;
        QList<AtlasPage> built;
        QList<QFuture<Reading>> started;
        // Lives only to the end of this block. The pages take their widgets and devices from it
        // before then.
        Instance instance(panels.path(), fontFamily, fontSize, fontWeight);
        const QDir panelDir(panels.path());
        for (const Area *area : qAsConst(order)) {
            // Failed areas count as finished too: after 3 built and 1 without a page, the callback
            // gets 4.
            if (progress)
                progress(int(built.size() + reasonOf.size()), all.size(), area->title);
            QStringList buildErrors;
            const QString panelFile = build(instance.get(), *area, buildErrors);
            if (panelFile.isEmpty()) {
                // A failed area does not fail the atlas. Its messages become the reason shown in
                // the index and are not added to errors.
                reasonOf.insert(area, buildErrors.isEmpty() ? QString("the synoptic is empty")
                                                            : buildErrors.join(QLatin1String("; ")));
                continue;
            }
            // The next build removes its panel file: this one moves out of its way.
            const QString kept = panelDir.filePath(QString("page-%1.xml").arg(built.size()));
            if (!QFile::rename(panelDir.filePath(panelFile), kept)) {
                errors.append(QString("cannot keep the panel file %1 as %2").arg(panelFile, kept));
                return false;
            }
            AtlasPage page(area->title, AtlasWriter::pageFileName(area->name, taken));
            // Must happen before the loop goes on, because the next build replaces the state this
            // reads.
            page.addWidgets(instance.get());
            pageOf.insert(area, built.size());
            built.append(page);
            // kept is captured by value, as the loop variable is gone when the reading runs. A
            // failed load shows through r.error, which the page's write tests later.
            started.append(QtConcurrent::run(&workers, [kept]() {
                Reading r;
                r.document.load(kept, r.error);
                return r;
            }));
        }
        // Maps build order to page order. With areas M1, M2 and the line, the builds run line, M1,
        // M2; if M1 fails, the line is build 0 and M2 build 1, but M2 is page 0 and the line page
        // 1, so writeOrder is {1, 0}.
        writeOrder.resize(built.size());
        for (const Area &area : all) {
            const auto p = pageOf.constFind(&area);
            if (p == pageOf.constEnd()) {
                missing.append(Missing{area, reasonOf.value(&area)});
                continue;
            }
            writeOrder[*p] = pages.size();
            pages.append(built.at(*p));
            readings.append(started.at(*p));
            pageAreas.append(&area);
        }
    }

    AtlasLinks links;
    links.indexFile = QStringLiteral("index.html");
    for (int p = 0; p < pages.size(); ++p) {
        links.pages.append(qMakePair(pages.at(p).getFileName(), pages.at(p).getTitle()));
        // p is the position in links.pages, and the index uses the same numbers for its pages.
        for (const AtlasDevice &d : pages.at(p).getDevices())
            links.devicePages[d.name].append(p);
    }
    const QDir dir(outDir);
    QStringList files{QStringLiteral("index.html")};
    for (const AtlasPage &page : qAsConst(pages))
        files.append(page.getFileName());
    // The page names are known only after the builds, so the check comes this late, but still
    // before the first file is written.
    if (!checkOutDir(dir, files, errors))
        return false;
    // The pages are written on the workers' threads, in the order they were
    // built: a page needs only its own reading and the links, and written one
    // by one here they left a core idle after the last build. Every reading
    // was queued before any write, so a write never waits for a reading that
    // no thread has taken.
    struct Written {
        // Each worker changes only its own entry and the page and reading it points to, so no lock
        // is needed. The three lists must not grow while the workers run, or these pointers and
        // references would dangle.
        AtlasPage *page = nullptr;
        QString path;
        QFuture<Reading> *reading = nullptr;
        QString error;
        QStringList unknownColors;
    };
    QVector<Written> written(pages.size());
    for (int p = 0; p < pages.size(); ++p) {
        written[p].page = &pages[p];
        written[p].path = dir.filePath(pages.at(p).getFileName());
        written[p].reading = &readings[p];
    }
    // Set by the first failure. Pages not yet begun are then skipped, while those under way
    // finish, so some new pages may already be in the folder when write() returns false.
    std::atomic<bool> failed{false};
    const auto writePage = [&](Written &w) {
        if (failed)
            return;
        // Blocks until this page's reading is done.
        const Reading reading = w.reading->result();
        // Its panel is not needed again: a whole machine's panels need not all be kept.
        *w.reading = QFuture<Reading>();
        if (!reading.error.isEmpty()) {
            w.error = reading.error;
            failed = true;
            return;
        }
        w.page->setPanel(reading.document);
        if (!AtlasWriter::write(w.path, AtlasWriter::PanelPage, w.page->getTitle(),
                                w.page->toJson(colors, links, madeFrom, w.unknownColors, history), w.error))
            failed = true;
        // Frees the panel but keeps the page's devices, which the index still counts.
        w.page->setPanel(PanelDocument());
    };
    workers.setMaxThreadCount(cores);
    // w binds to the element itself, not to the loop variable p, which changes before the task
    // runs.
    for (int p : qAsConst(writeOrder))
        workers.start([&writePage, &w = written[p]]() { writePage(w); });
    // The tasks hold references to locals of this function, and the results below are complete
    // only after this wait.
    workers.waitForDone();
    // Merged in build order, so the order of the colour names does not depend on which thread
    // finished first.
    for (int p : qAsConst(writeOrder)) {
        for (const QString &name : qAsConst(written.at(p).unknownColors)) {
            if (!unknownColors.contains(name))
                unknownColors.append(name);
        }
        if (!written.at(p).error.isEmpty()) {
            errors.append(written.at(p).error);
            return false;
        }
    }

    // The index: the machine, its main parts in order with their pages or
    // why they have none, the circular line, and every device.
    QJsonObject index;
    const QString title = QString("Atlas of %1").arg(pool.getMachine());
    index.insert(QStringLiteral("kind"), QStringLiteral("index"));
    index.insert(QStringLiteral("title"), title);
    index.insert(QStringLiteral("machine"), madeFrom.machine);
    index.insert(QStringLiteral("config"), madeFrom.configDir);
    index.insert(QStringLiteral("configTime"), madeFrom.configTimeStamp);
    index.insert(QStringLiteral("made"), madeFrom.madeAt);
    index.insert(QStringLiteral("format"),
                 pool.isKyrFormat() ? QStringLiteral("circular machine") : QStringLiteral("lines"));
    index.insert(QStringLiteral("counts"),
                 QJsonObject{{QStringLiteral("lines"), pool.getLines().size()},
                             {QStringLiteral("mainParts"), MainPart::getDict().size()},
                             {QStringLiteral("sectors"), Sector::getDict().size()},
                             {QStringLiteral("devices"), int(devices.size())}});
    QHash<const MainPart *, QStringList> devicesOfPart;
    for (const auto &entry : devices) {
        // Devices without a main part are left out here but still appear in the index's device
        // list. Names arrive sorted from the map.
        if (const MainPart *mp = entry.second->getMainPart())
            devicesOfPart[mp].append(entry.first);
    }
    QJsonArray parts;
    // Stays null in the index when there is no area for the circular line.
    QJsonValue line;
    // pages and missing were both filled in the order of areas(), so one cursor for each is
    // enough: every area matches either the next page or the next missing entry.
    int pageIdx = 0, missingIdx = 0;
    for (const Area &area : all) {
        QJsonObject o;
        o.insert(QStringLiteral("title"), area.title);
        QStringList sectors;
        if (area.mainPart) {
            o.insert(QStringLiteral("name"), area.mainPart->getName());
            Sector::findSectorsInMainPart(area.mainPart, sectors, false);
        } else {
            o.insert(QStringLiteral("first"), area.firstSector->getName());
            o.insert(QStringLiteral("last"), area.lastSector->getName());
        }
        o.insert(QStringLiteral("sectors"), QJsonArray::fromStringList(sectors));
        Outcome outcome;
        outcome.title = area.title;
        if (pageIdx < pageAreas.size() && pageAreas.at(pageIdx) == &area) {
            o.insert(QStringLiteral("page"), pageIdx);
            o.insert(QStringLiteral("devices"), pages.at(pageIdx).getDevices().size());
            outcome.file = pages.at(pageIdx).getFileName();
            outcome.devices = pages.at(pageIdx).getDevices().size();
            ++pageIdx;
        } else {
            const Missing &m = missing.at(missingIdx++);
            o.insert(QStringLiteral("reason"), m.reason);
            const QStringList names = area.mainPart ? devicesOfPart.value(area.mainPart) : QStringList();
            // Counts the devices the configuration assigns to the main part, whereas an area with
            // a page counts the devices on that page. The circular line has no such list and gives
            // 0.
            o.insert(QStringLiteral("devices"), names.size());
            o.insert(QStringLiteral("deviceNames"), QJsonArray::fromStringList(names));
            outcome.reason = m.reason;
            outcome.devices = names.size();
        }
        outcomes.append(outcome);
        if (area.mainPart)
            parts.append(o);
        else
            line = o;
    }
    index.insert(QStringLiteral("parts"), parts);
    index.insert(QStringLiteral("line"), line);
    QJsonArray pageList;
    // The order must be kept, since the page numbers in the parts and in the device list are
    // positions in this array.
    for (const auto &p : links.pages)
        pageList.append(QJsonArray{p.first, p.second});
    index.insert(QStringLiteral("pages"), pageList);
    QJsonArray deviceList;
    for (const auto &entry : devices) {
        // A device on pages 0 and 3 gets [0, 3]; one that no page shows keeps an empty list and
        // can still be found by name.
        QJsonArray seen;
        for (int p : links.devicePages.value(entry.first))
            seen.append(p);
        deviceList.append(QJsonArray{entry.first, entry.second->getEname(), seen});
    }
    index.insert(QStringLiteral("devices"), deviceList);
    if (history) {
        // Data points of the archive that are no device's are named, not an error.
        QStringList unmatched;
        for (const QString &dp : history->dataPointNames()) {
            if (devices.find(dp) == devices.end())
                unmatched.append(dp);
        }
        std::sort(unmatched.begin(), unmatched.end());
        index.insert(QStringLiteral("history"),
                     QJsonObject{{QStringLiteral("source"), history->getSource()},
                                 {QStringLiteral("times"), history->getTimes().size()},
                                 {QStringLiteral("dataPoints"), history->dataPointNames().size()},
                                 {QStringLiteral("unmatched"), QJsonArray::fromStringList(unmatched)}});
    }
    QString error;
    // Written after all pages succeeded, so a failed page leaves an index from an earlier run as
    // it was.
    if (!AtlasWriter::write(dir.filePath(QStringLiteral("index.html")), AtlasWriter::IndexPage, title, index,
                            error)) {
        errors.append(error);
        return false;
    }
    return true;
}
