/*
 * Gives the load tests disposable configuration directories and a short way to load them into the
 * one shared DataPool. A test builds a TempConfig, replaces or removes files in it, passes its
 * path to loadPassive() and then looks at the result, the messages or the loaded lines. The pool
 * and the debug switches outlive a single test, so resetPool() has to run between loads that must
 * not affect each other.
 */
#include "PassiveTestUtil.h"

#include "BeamLine.h"
#include "BeamLinePart.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "Eqp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

// The directory is held by a shared pointer, so copies of a TempConfig work on the same folder,
// which is deleted with the last copy.
TempConfig::TempConfig(const QString &fixture) : dir(std::make_shared<QTemporaryDir>())
{
    EXPECT_TRUE(dir->isValid());
    if (!fixture.isEmpty())
        copyFrom(fixturePath(fixture));
}

TempConfig TempConfig::fromExample(const QString &name)
{
    TempConfig config;
    config.copyFrom(QString(ZOLT_EXAMPLES_DIR "/%1").arg(name));
    return config;
}

void TempConfig::copyFrom(const QString &sourceDir) const
{
    const QDir source(sourceDir);
    EXPECT_TRUE(source.exists()) << sourceDir.toStdString();
    for (const QString &name : source.entryList(QDir::Files)) {
        // Only the configuration files: a debug_info folder left by a run is not copied.
        EXPECT_TRUE(QFile::copy(source.filePath(name), dir->filePath(name))) << name.toStdString();
    }
}

// A failed ASSERT leaves this method but not the calling test, which goes on with the old file.
void TempConfig::write(const QString &fileName, const QByteArray &content) const
{
    QFile file(dir->filePath(fileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void TempConfig::remove(const QString &fileName) const
{
    QFile::remove(dir->filePath(fileName));
}

QString TempConfig::readFile(const QString &relativePath) const
{
    return readTextFile(dir->filePath(relativePath));
}

QString fixturePath(const QString &fixture)
{
    return QString(ZOLT_FIXTURES_DIR "/%1").arg(fixture);
}

QString readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void resetPool()
{
    DataPool::getInstance().reset(true);
    DataPool::getInstance().setDataPart(QByteArray());
    DebugCtl::setData(false);
    DebugCtl::setDataPath(QString());
}

LoadResult loadPassive(const QString &path, bool surveyOnly)
{
    LoadResult r;
    r.result = DataPool::getInstance().initPassive(surveyOnly, path.toUtf8(), r.errors);
    return r;
}

BeamLine *line(const QString &name)
{
    return DataPool::getInstance().findLine(name);
}

// Positions carry six significant digits, so 1234.5678 appears as 1234.57. A null line gives an
// empty list, so a failed lookup shows up as a plain mismatch.
QStringList itemList(const BeamLine *line)
{
    QStringList result;
    if (!line)
        return result;
    for (const BeamLinePart *part : line->getParts()) {
        for (const Eqp *eqp : part->getEqpList())
            result << QString("%1@%2").arg(eqp->getEname(), QString::number(eqp->getStart(), 'g', 6));
    }
    return result;
}
