// Active side of the data pool: reading the active equipment file and the
// post-processing that connects devices, sectors and lines.
#include "DataPool.h"

#include "ActiveEqpParser_p.h"
#include "BeamLine.h"
#include "BeamLinePart.h"
#include "ConfigFile_p.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "MainPart.h"
#include "Sector.h"

#include <QTextStream>
#include <QTime>

namespace
{
QString timeOfDay()
{
    return QTime::currentTime().toString("hh:mm:ss.zzz");
}

// The machine name comes from the configuration file: keep it from naming a
// file outside the debug directory.
QString dumpFileName(const QString &machine)
{
    QString safe = machine;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QString("%1_parseActive.txt").arg(safe);
}

// Devices go into long line parts through blocks while the file is read;
// every way out of the read rebuilds the parts' lists.
class BulkInsert
{
public:
    explicit BulkInsert(const QList<BeamLine *> &lines) : lines(lines)
    {
        for (BeamLine *line : lines) {
            for (BeamLinePart *part : line->getParts())
                part->beginBulkInsert();
        }
    }
    ~BulkInsert()
    {
        for (BeamLine *line : lines) {
            for (BeamLinePart *part : line->getParts())
                part->endBulkInsert();
        }
    }
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

private:
    const QList<BeamLine *> &lines;
};
} // namespace

int DataPool::initActive(const QByteArray &path, QStringList &errors)
{
    DebugCtl::message(DebugCtl::isData(), QString("%1: initActive() start").arg(timeOfDay()));
    // Opened before the lock, as in the passive load.
    ConfigFile file(QString("%1/zoltGeoEqp.xml").arg(QString::fromUtf8(path)));
    int result;
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (canInitActive(result, errors)) {
            result = parseActive(file, errors);
            state = result < 0 ? ActiveFailed : ActiveReady;
        }
    }
    DebugCtl::message(DebugCtl::isData(), QString("%1: initActive() finish").arg(timeOfDay()));
    return result;
}

bool DataPool::canInitActive(int &result, QStringList &errors)
{
    return canInit(PassiveReady, result, errors);
}

int DataPool::parseActive(ConfigFile &file, QStringList &errors)
{
    DebugCtl::message(DebugCtl::isData(), QString("%1: parseActive(): start").arg(timeOfDay()));
    if (lines.isEmpty()) {
        errors.append("Beam lines data are not initialized");
        return -1;
    }
    const QString &fileName = file.getFileName();
    if (!file.exists()) {
        errors.append(QString("File not found: %1").arg(fileName));
        return 0;
    }
    int result = 0;
    {
        BulkInsert bulk(lines);
        ActiveEqpParser parser(machine, lines);
        const bool ok = parser.parseFile(file);
        for (std::unique_ptr<Eqp> &controller : parser.takeControllers())
            controllers.append(controller.release());
        if (!ok) {
            errors.append(QString("Error parsing file %1: %2").arg(fileName, parser.errorString()));
            return 0;
        }
        timeStamp = parser.getTimeStamp();
    }
    result = activePostParse(errors) ? 1 : 0;
    dump(dumpFileName(machine));
    DebugCtl::message(DebugCtl::isData(), QString("%1: parseActive(): finish").arg(timeOfDay()));
    return result;
}

bool DataPool::activePostParse(QStringList &errors)
{
    if (kyrFormat) {
        correctSectorBorders();
        DebugCtl::message(
            DebugCtl::isData(),
            QString("%1: DataPool::activePostParse(): correctSectorBorders done").arg(timeOfDay()));
        buildBeamSectorBorders();
        if (!orderKyrSectors(errors)) {
            return false;
        }
        buildSectorParts(errors);
    } else {
        if (!orderSurveySectors(errors)) {
            return false;
        }
        buildSectorParts(errors);
        MainPart::setMainBeamLines();
    }
    buildNameDictionary();
    // Every dictionary entry once, in line order then controllers, so that
    // messages and interlock lists come out the same in every run.
    auto postProcessEntry = [this, &errors](Eqp *item) {
        if (!item->getName().isEmpty() && nameDictionary.value(item->getName()) == item) {
            item->postProcess(errors);
        }
    };
    for (BeamLine *line : qAsConst(lines)) {
        for (BeamLinePart *part : line->getParts()) {
            for (Eqp *item : part->getEqpList()) {
                postProcessEntry(item);
            }
        }
    }
    for (Eqp *item : qAsConst(controllers)) {
        postProcessEntry(item);
    }
    return true;
}

void DataPool::buildNameDictionary()
{
    for (BeamLine *line : qAsConst(lines)) {
        line->addDpToDictionary(nameDictionary);
    }
    for (Eqp *item : qAsConst(controllers)) {
        nameDictionary.insert(item->getName(), item);
    }
}

void DataPool::dumpActiveRegistries(QTextStream &out)
{
    MainPart::dumpAll(out);
    Sector::dumpAll(out);
}
