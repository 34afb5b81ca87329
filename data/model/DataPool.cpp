/*
 * Owns the equipment model of the process and loads its passive part from files. A load reads the
 * line configuration, the survey, an optional extra survey and, in the circular format, the vacuum
 * configuration, then connects, turns and resizes the lines. The state field decides whether a
 * load may run, and after a failed one a reset is needed before the next. Loads and locked resets
 * take the mutex, while the lookups do not, so they must not overlap with either.
 */
#include "DataPool.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "ConfigFile_p.h"
#include "ConfigParser_p.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "EqpWidgetSet.h"
#include "FunctionalType.h"
#include "KyrRegion.h"
#include "LineIndex_p.h"
#include "MainPart.h"
#include "Sector.h"
#include "SurveyParser_p.h"
#include "VacConfigParser_p.h"

#include <QFile>
#include <QTextStream>
#include <QTime>

DataPool DataPool::pool;

DataPool &DataPool::getInstance()
{
    return pool;
}

DataPool::DataPool()
{
    // Gives the fields the same starting values as a later reset, so the defaults live in
    // clearModel alone.
    reset(true);
}

DataPool::~DataPool()
{
    // Listeners still registered at this time are called once more, so an object that goes away
    // earlier has to remove its own.
    reset(true);
}

int DataPool::addResetListener(ResetListener listener)
{
    // The handle is incremented first and never handed out again, so an old handle cannot remove
    // someone else's listener.
    resetListeners.emplace(++lastListenerHandle, std::move(listener));
    return lastListenerHandle;
}

void DataPool::removeResetListener(int handle)
{
    // An unknown handle, or one already removed, has no effect.
    resetListeners.erase(handle);
}

void DataPool::clearModel()
{
    // Listeners run first, while the objects they may point to still exist. On the locked path the
    // mutex is already held, so a listener must not call reset(true) or initPassive, which would
    // lock it a second time. It must not remove itself either, since that would break this loop.
    for (const auto &entry : resetListeners)
        entry.second();
    machine.clear();
    timeStamp.clear();
    kyrFormat = false;
    minVisibleWidth = 0;
    minPcoDistance = 20;
    // Both dictionaries and the line index hold plain pointers into the lines, so they are emptied
    // before the lines are deleted.
    nameDictionary.clear();
    masterDictionary.clear();
    lineIndex.reset();
    qDeleteAll(lines);
    lines.clear();
    qDeleteAll(controllers);
    controllers.clear();
    ringLength = 0;
    qDeleteAll(ipRegions);
    ipRegions.clear();
    qDeleteAll(arcRegions);
    arcRegions.clear();
    qDeleteAll(beamRegions);
    beamRegions.clear();
    // Sectors refer to main parts, so they go first.
    Sector::reset();
    MainPart::reset();
    EqpWidgetSet::clear();
    FunctionalType::clear();
    // Set last; this is also what allows a new load after a failed one.
    state = Initial;
}

void DataPool::reset(bool lock)
{
    // The mutex is not recursive. Callers that already hold it, such as parsePassive inside
    // initPassive, pass false, and everyone else passes true.
    if (lock) {
        std::lock_guard<std::mutex> locker(mutex);
        clearModel();
    } else {
        clearModel();
    }
}

void DataPool::setDataPart(const QByteArray &name)
{
    // Takes effect at the next parseConfig, which hands it to the parser. A reset leaves it alone,
    // so it can be set before loading.
    dataPart = QString::fromLatin1(name);
}

int DataPool::initPassive(bool surveyOnly, const QByteArray &path, QStringList &errors)
{
    DebugCtl::message(DebugCtl::isData(), "DataPool::initPassive() start");
    const QString pathText = QString::fromUtf8(path);
    // Opened before the lock, so that a file that makes the open wait cannot
    // hold up a reset from another thread.
    PassiveFiles files(pathText);
    // Has no value yet: either canInitPassive fills it when it refuses the call, or parsePassive
    // does.
    int result;
    {
        std::lock_guard<std::mutex> locker(mutex);
        // Stored under the lock: two threads starting a load at once must not
        // write the shared path at the same time. Done before the admission
        // check, so a refused call still points the debug files here.
        DebugCtl::setDataPath(pathText);
        if (canInitPassive(result, errors)) {
            result = parsePassive(surveyOnly, files, errors);
            // A load that succeeds but yields no lines returns 0 and therefore counts as failed
            // too.
            state = result > 0 ? PassiveReady : PassiveFailed;
        }
    }
    DebugCtl::message(DebugCtl::isData(), QString("DataPool::initPassive() finish, coco %1").arg(result));
    return result;
}

bool DataPool::canInitPassive(int &result, QStringList &errors)
{
    // Passing Initial means that only an untouched pool is loaded; a pool that is ready reports
    // its line count instead.
    return canInit(Initial, result, errors);
}

bool DataPool::canInit(State lastLoadingState, int &result, QStringList &errors)
{
    // On true the result is left untouched and the caller has to load. On false it holds the
    // answer to return: the number of lines if the data is already there, or -1 with a message if
    // an earlier load failed.
    switch (state) {
    case Initial:
        return true;
    case PassiveReady:
        // A loading step that builds on the passive data passes PassiveReady and is let through
        // here.
        if (lastLoadingState == PassiveReady)
            return true;
        result = lines.count();
        return false;
    case ActiveReady:
        result = lines.count();
        return false;
    case PassiveFailed:
        errors.append("DataPool::initPassive() failed before this call()");
        break;
    case ActiveFailed:
    default:
        errors.append("DataPool::initActive() failed before this call()");
        break;
    }
    result = -1;
    return false;
}

int DataPool::parsePassive(bool surveyOnly, PassiveFiles &files, QStringList &errors)
{
    DebugCtl::message(DebugCtl::isData(), "DataPool::parsePassive() start\n");
    // The caller holds the mutex, hence false. The model is emptied first so that nothing from
    // before mixes with the new data.
    reset(false);
    // The configuration has to come first: it sets kyrFormat, which the survey parser is given and
    // which decides whether the vacuum file is read. After the first failure the remaining steps
    // are skipped.
    bool ok = parseConfig(surveyOnly, files.config, errors);
    if (ok)
        ok = parseSurveyData(surveyOnly, files.survey, false, errors);
    if (ok)
        ok = parseSurveyData(surveyOnly, files.surveyExtra, true, errors);
    if (ok && kyrFormat)
        ok = parseVacConfig(files.vacConfig, errors);
    if (ok)
        ok = passivePostParse(errors);
    DebugCtl::message(DebugCtl::isData(), "DataPool::parsePassive() finish\n");
    if (!ok)
        return -1;
    state = PassiveReady;
    dump("parsePassive.txt");
    return lines.count();
}

bool DataPool::parseConfig(bool surveyOnly, ConfigFile &file, QStringList &errors)
{
    DebugCtl::message(DebugCtl::isData(), "DataPool::parseConfig() start\n");
    const QString &fileName = file.getFileName();
    bool ok = true;
    // With surveyOnly a missing file is no error: the lines stay empty, the defaults of clearModel
    // remain, and the survey then supplies the lines. A file that exists but does not parse fails
    // in both modes.
    if (file.exists()) {
        ConfigParser parser(dataPart);
        if (parser.parseFile(file)) {
            lines.append(parser.getLineList());
            parser.parsingSuccessful();
            machine = parser.getMachineName();
            minVisibleWidth = parser.getMinVisibleWidth();
            minPcoDistance = parser.getMinDistanceBetweenSectorPCOs();
            kyrFormat = parser.isKyrFormat();
        } else {
            errors.append(QString("Error parsing file %1: %2").arg(fileName, parser.errorString()));
            ok = false;
        }
    } else if (!surveyOnly) {
        errors.append(QString("File not found: %1").arg(fileName));
        ok = false;
    }
    DebugCtl::message(DebugCtl::isData(), QString("DataPool::parseConfig() finish, coco %1").arg(ok ? 1 : 0));
    return ok;
}

bool DataPool::parseSurveyData(bool surveyOnly, ConfigFile &file, bool optional, QStringList &errors)
{
    const QString &fileName = file.getFileName();
    if (!file.exists()) {
        // Only a missing file is excused; an optional file that is present but broken still fails
        // the load.
        if (optional)
            return true;
        errors.append(QString("File not found: %1").arg(fileName));
        return false;
    }
    SurveyParser parser(surveyOnly, kyrFormat, lines);
    const bool ok = parser.parseFile(file);
    // Taken over before the result is checked, so that lines created ahead of an error belong to
    // the pool and are deleted by the next reset.
    lines.append(parser.takeNewLines());
    if (!ok) {
        errors.append(QString("Error parsing file %1: %2").arg(fileName, parser.errorString()));
        return false;
    }
    return true;
}

bool DataPool::parseVacConfig(ConfigFile &file, QStringList &errors)
{
    const QString &fileName = file.getFileName();
    if (!file.exists()) {
        errors.append(QString("File not found: %1").arg(fileName));
        return false;
    }
    VacConfigParser parser;
    const bool ok = parser.parseFile(file);
    // Handed over even on failure, for the same reason as the lines in parseSurveyData. The ring
    // length is stored only on success.
    parser.takeRegions(ipRegions, arcRegions, beamRegions);
    if (!ok) {
        errors.append(QString("Error parsing file %1: %2").arg(fileName, parser.errorString()));
        return false;
    }
    ringLength = parser.getKyrRingLength();
    return true;
}

bool DataPool::passivePostParse(QStringList &errors)
{
    DebugCtl::message(DebugCtl::isData(), "DataPool::passivePostParse() start");
    // Connections and transforms look lines up by name and partition at every marker.
    const LineIndex &index = indexOfLines();
    for (BeamLine *line : qAsConst(lines)) {
        // One line that cannot be finished stops the load and leaves the others half processed;
        // the failed state then keeps further loads out until a reset.
        if (!line->finish(index, kyrFormat, errors))
            return false;
        line->postPassiveParse(kyrFormat);
    }
    DebugCtl::message(DebugCtl::isData(), "DataPool::passivePostParse() lines finish");
    // The passes are separate loops because a transform also moves connected lines: every line
    // must be finished before the first one turns, and all must have turned before any is resized.
    for (BeamLine *line : qAsConst(lines)) {
        line->findGeoLimits(false);
        line->turn();
    }
    DebugCtl::message(DebugCtl::isData(), "DataPool::passivePostParse() turn");
    for (BeamLine *line : qAsConst(lines))
        line->resize();
    DebugCtl::message(DebugCtl::isData(), "DataPool::passivePostParse() resize");
    // Turning and resizing move the items, so the limits found earlier are out of date and true
    // asks for them again.
    for (BeamLine *line : qAsConst(lines))
        line->findGeoLimits(true);
    DebugCtl::message(DebugCtl::isData(), "DataPool::passivePostParse() finish");
    return true;
}

const LineIndex &DataPool::indexOfLines()
{
    // Built at the first call and kept until clearModel drops it, so it should not be asked for
    // while lines are still being added.
    if (!lineIndex)
        lineIndex = std::make_unique<LineIndex>(lines);
    return *lineIndex;
}

BeamLine *DataPool::findLine(const QString &name) const
{
    // Before the index exists, during parsing for example, the lines are searched one by one and
    // the first match is returned.
    if (lineIndex)
        return lineIndex->findLine(name);
    for (BeamLine *line : lines) {
        if (line->getName() == name)
            return line;
    }
    return nullptr;
}

BeamLine *DataPool::getCircularLine() const
{
    // If several lines are circular, the first in loading order is returned.
    for (BeamLine *line : lines) {
        if (line->isCircle())
            return line;
    }
    return nullptr;
}

Eqp *DataPool::findEqpByName(const QString &name) const
{
    // An unknown name gives null, and the lookup does not add an entry.
    return nameDictionary.value(name, nullptr);
}

QList<Eqp *> DataPool::findByMasterName(const QString &name) const
{
    // QMultiHash::values() lists the most recently inserted value first.
    return masterDictionary.values(name);
}

const KyrRegion *DataPool::regionAtLocation(float coord) const
{
    // Where regions overlap or share a border, the one that comes first in the list is returned.
    for (const KyrRegion *region : beamRegions) {
        if (region->isCoordInside(coord))
            return region;
    }
    return nullptr;
}

bool DataPool::findGeoLimits(float &minX, float &minY, float &maxX, float &maxY) const
{
    bool found = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const BeamLine *line : lines) {
        if (line->isHidden() || line->isVirtualLine() || line->isHideOnMainView() || line->isNotUsed())
            continue;
        // The first line that counts supplies the starting limits. Starting from the zeros above
        // would pull the origin in: a line from 100 to 200 would give 0 to 200.
        if (!found) {
            x0 = line->getMinX();
            y0 = line->getMinY();
            x1 = line->getMaxX();
            y1 = line->getMaxY();
            found = true;
        } else {
            x0 = qMin(x0, line->getMinX());
            y0 = qMin(y0, line->getMinY());
            x1 = qMax(x1, line->getMaxX());
            y1 = qMax(y1, line->getMaxY());
        }
    }
    if (!found)
        return false;
    // A flat extent is widened so that a caller can divide by the width or height: 5 to 5 becomes
    // 4 to 6.
    if (x0 == x1) {
        x0 -= 1;
        x1 += 1;
    }
    if (y0 == y1) {
        y0 -= 1;
        y1 += 1;
    }
    // Written only on success, so the caller's values survive when no line counts.
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
    return true;
}

void DataPool::addController(const Eqp &eqp)
{
    // Stores a copy, so the caller keeps its object, whereas addPcoDevice stores the pointer it is
    // given.
    controllers.append(new Eqp(eqp));
}

void DataPool::addPcoDevice(Eqp *eqp)
{
    // The pool deletes this object in clearModel, so it must come from new and must not be owned
    // elsewhere.
    controllers.append(eqp);
}

void DataPool::addMasterRef(const QString &masterName, Eqp *eqp)
{
    // Several devices may share a master name. The dictionary does not own them, and the entries
    // stay until the next reset.
    masterDictionary.insert(masterName, eqp);
}

void DataPool::dump(const QString &fileName)
{
    // Without data debugging no file is opened, and a file that cannot be opened is skipped
    // silently, so a dump never makes a load fail.
    if (!DebugCtl::isData())
        return;
    QFile file;
    if (!DebugCtl::openForWriting(fileName, file))
        return;
    QTextStream out(&file);
    // The region lists and the ring length are filled only from the vacuum file, which is read in
    // this format alone.
    if (kyrFormat) {
        out << QString("KYR ring length = %1\n\n").arg(QString::number(ringLength, 'g', 6));
        out << QString("%1 KYR IPs:\n").arg(ipRegions.count());
        for (int i = 0; i < ipRegions.count(); i++)
            ipRegions.at(i)->dump(out, i);
        out << QString("\n%1 KYR ARCs:\n").arg(arcRegions.count());
        for (int i = 0; i < arcRegions.count(); i++)
            arcRegions.at(i)->dump(out, i);
        out << QString("\n%1 KYR beam locations:\n").arg(beamRegions.count());
        for (int i = 0; i < beamRegions.count(); i++)
            beamRegions.at(i)->dump(out, i);
    }
    dumpActiveRegistries(out);
    out << QString("\n#################### %1 BEAM LINES ######################\n").arg(lines.count());
    for (int i = 0; i < lines.count(); i++)
        lines.at(i)->dump(out, i);
    out << QString("\n#################### %1 CONTROLLERS ######################\n").arg(controllers.count());
    for (int i = 0; i < controllers.count(); i++)
        controllers.at(i)->dump(out, i);
}
