/*
 * Loads configuration directories into the shared DataPool and turns what it then holds into
 * strings that tests can compare. A test calls loadConfig first; the lookup and text helpers read
 * the pool as it stands, so they answer for the latest load. The file helpers prepare altered
 * copies of a configuration and read back written output.
 */
#include "ActiveTestUtil.h"

#include <BeamLine.h>
#include <BeamLinePart.h>
#include <DataPool.h>
#include <Eqp.h>
#include <Sector.h>
#include <SectorPart.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void PoolTest::TearDown()
{
    DataPool::getInstance().reset(true);
}

LoadResult loadConfig(const QString &dir)
{
    DataPool &pool = DataPool::getInstance();
    // The reset comes first so that an earlier load cannot mix with this one. Neither load result
    // is judged here: the test gets the counts and messages and decides.
    pool.reset(true);
    LoadResult result;
    result.passive = pool.initPassive(false, dir.toUtf8(), result.passiveErrors);
    result.active = pool.initActive(dir.toUtf8(), result.activeErrors);
    return result;
}

bool copyConfig(const QString &fromDir, const QTemporaryDir &toDir)
{
    const QDir from(fromDir);
    for (const QString &name : from.entryList({"*.xml"}, QDir::Files)) {
        const QString target = toDir.filePath(name);
        // QFile::copy does not overwrite, so an older target has to go first. The result is
        // ignored because a fresh directory has nothing to remove.
        QFile::remove(target);
        if (!QFile::copy(from.filePath(name), target)) {
            return false;
        }
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // A failed write returns -1 and a short one fewer bytes, so both compare unequal; empty
    // content gives 0 == 0 and succeeds.
    return file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file looks the same as an empty one, so callers that need the content must
        // check for emptiness.
        return QByteArray();
    }
    return file.readAll();
}

QString fixtureDir(const char *name)
{
    return QString(ZOLT_FIXTURES_DIR "/%1").arg(QLatin1String(name));
}

QString exampleDir(const char *name)
{
    return QString(ZOLT_EXAMPLES_DIR "/%1").arg(QLatin1String(name));
}

Eqp *eqpByName(const QString &name)
{
    return DataPool::getInstance().findEqpByName(name);
}

BeamLine *lineByName(const QString &name)
{
    return DataPool::getInstance().findLine(name);
}

QStringList sectorPartTexts(const QString &sectorName)
{
    QStringList texts;
    const Sector *sector = Sector::find(sectorName);
    if (!sector) {
        return texts;
    }
    for (const SectorPart *part : sector->getParts()) {
        // The multi-string arg() fills the placeholders in one pass, so a name containing %1 is
        // not substituted again. It takes strings, hence the converted indexes.
        QString text = QString("%1 %2 %3 - %4 %5")
                           .arg(part->getLine() ? part->getLine()->getName() : QString("null"),
                                part->getStartPart() ? part->getStartPart()->getName() : QString("null"),
                                QString::number(part->getStartEqpIdx()),
                                part->getEndPart() ? part->getEndPart()->getName() : QString("null"),
                                QString::number(part->getEndEqpIdx()));
        if (part->isCircleClose()) {
            text += " CIRCLE CLOSE";
        }
        if (part->isOnOrphanLine()) {
            text += " ON ORPHAN LINE";
        }
        texts.append(text);
    }
    return texts;
}

QStringList sectorOrderTexts()
{
    QStringList texts;
    for (const Sector *sector : Sector::getOrderedList()) {
        texts.append(QString("%1=%2").arg(sector->getName(), QString::number(sector->getOrder())));
    }
    return texts;
}

QStringList itemNames(const QList<Eqp *> &items)
{
    QStringList names;
    for (const Eqp *item : items) {
        names.append(item->getName().isEmpty() ? item->getEname() : item->getName());
    }
    return names;
}
