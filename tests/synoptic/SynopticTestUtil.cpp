/*
 * Loads configurations into the shared equipment pool, looks up lines and items in a built
 * synoptic, and reads, copies, edits and compares files. Each load starts from an emptied pool, so
 * one configuration is present at a time and eqpByName() answers for the latest load. Lookups
 * report a miss by null or -1, and file helpers by false or an empty result, so the calling test
 * decides whether that is a failure.
 */
#include <gtest/gtest.h>

#include "SynopticTestUtil.h"

#include <BeamLine.h>
#include <DataPool.h>
#include <Eqp.h>
#include <SynEqpItem_p.h>
#include <SynLine_p.h>
#include <Synoptic.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString synFixture(const char *name)
{
    return QString(ZOLT_SYNOPTIC_DIR "/fixtures/%1").arg(QLatin1String(name));
}

QString exampleDir(const char *name)
{
    return QString(ZOLT_EXAMPLES_DIR "/%1").arg(QLatin1String(name));
}

QStringList loadConfig(const QString &dir, int *passive, int *active)
{
    DataPool &pool = DataPool::getInstance();
    pool.reset(true);
    QStringList messages;
    // The passive load runs first, and both loads append to the same list, so an empty list means
    // that neither reported anything.
    const int p = pool.initPassive(false, dir.toUtf8(), messages);
    const int a = pool.initActive(dir.toUtf8(), messages);
    if (passive)
        *passive = p;
    if (active)
        *active = a;
    return messages;
}

bool copyDir(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &info : source.entryInfoList(QDir::Files)) {
        // QFile::copy() does not overwrite, so a file of the same name in the target makes the
        // copy fail; files copied before that stay there.
        if (!QFile::copy(info.filePath(), to + "/" + info.fileName()))
            return false;
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives the same empty result as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QString ringWithoutLines(const QString &dir)
{
    if (!copyDir(exampleDir("ring"), dir))
        return QString();
    // Lets ".*?" run across line ends, as the elements span several lines; being lazy, it stops at
    // the first closing tag and spares the elements that follow.
    const QRegularExpression::PatternOption dotAll = QRegularExpression::DotMatchesEverythingOption;
    struct Edit {
        const char *file;
        const char *pattern;
    } edits[] = {
        {"zoltGeoConfig.xml", "<beamLine name=\"T[LX]\\d\".*?</beamLine>"},
        {"zoltGeoSurvey.xml", "<surveyPart name=\"T[LX]\\d\">.*?</surveyPart>"},
        {"zoltGeoEqp.xml", "<mainPart name=\"T[LX]\\d\"[^>]*/>"},
        {"zoltGeoEqp.xml", "<sector name=\"S\\.T[LX]\\d[AB]\"[^>]*/>"},
        {"zoltGeoEqp.xml", "<eqp [^>]*partition=\"T[LX]\\d\"[^>]*/>"},
        {"zoltGeoEqp.xml", "<eqp [^>]*partition=\"T[LX]\\d\"[^>]*[^/]>.*?</eqp>"},
    };
    // Each edit reads the file again and writes it back, so the four edits of zoltGeoEqp.xml add
    // up. The eqp element needs two patterns, one for the self-closing form and one for the form
    // with a body.
    for (const Edit &e : edits) {
        const QString path = dir + "/" + e.file;
        QString text = QString::fromUtf8(readFile(path));
        text.remove(QRegularExpression(e.pattern, dotAll));
        if (!writeFile(path, text.toUtf8()))
            return QString();
    }
    return dir;
}

Eqp *eqpByName(const QString &name)
{
    return DataPool::getInstance().findEqpByName(name);
}

SynLine *synLine(const Synoptic *syn, const QString &lineName)
{
    for (SynLine *line : syn->getLines()) {
        if (line->getName() == lineName)
            return line;
    }
    return nullptr;
}

int synItemIndex(const SynLine *line, const QString &ename)
{
    // The first match wins when several items share a name.
    for (int i = 0; i < line->getItems().size(); ++i) {
        if (line->getItems().at(i)->displayName() == ename)
            return i;
    }
    return -1;
}

SynEqpItem *synItem(const SynLine *line, const QString &ename)
{
    const int index = synItemIndex(line, ename);
    return index >= 0 ? line->getItems().at(index) : nullptr;
}

::testing::AssertionResult matchesGolden(const QByteArray &actual, const QString &goldenPath)
{
    QFile file(goldenPath);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "missing expected file " << goldenPath.toStdString();
    const QByteArray golden = file.readAll();
    const QList<QByteArray> expected = golden.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    // The common lines are compared before the counts, so an inserted line is reported where it
    // appears and not just as a different total.
    for (int i = 0; i < qMin(expected.size(), got.size()); ++i) {
        if (expected.at(i) != got.at(i))
            return ::testing::AssertionFailure()
                   << QFileInfo(goldenPath).fileName().toStdString() << " line " << i + 1 << ": expected\n  "
                   << expected.at(i).toStdString() << "\ngot\n  " << got.at(i).toStdString();
    }
    // A missing final line feed is found here too: "a\n" splits into two pieces, "a" into one.
    if (expected.size() != got.size())
        return ::testing::AssertionFailure() << QFileInfo(goldenPath).fileName().toStdString() << ": "
                                             << got.size() << " lines instead of " << expected.size();
    return ::testing::AssertionSuccess();
}
