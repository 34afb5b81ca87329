#pragma once
// Helpers of the active-load tests: loading configuration directories into the
// data pool and finding model objects by name.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class BeamLine;
class Eqp;
class QTemporaryDir;

struct LoadResult {
    int passive = 0;
    int active = 0;
    QStringList passiveErrors;
    QStringList activeErrors;
};

// Tests that load the data pool: it is emptied after each test, also when an
// assertion has failed, so that nothing leaks into the next test of the binary.
class PoolTest : public ::testing::Test
{
protected:
    void TearDown() override;
};

// Resets the pool and runs the passive and the active load of the directory.
LoadResult loadConfig(const QString &dir);

// Copies the files of a fixture (or example) directory into the temporary
// directory; returns false when a file cannot be copied.
bool copyConfig(const QString &fromDir, const QTemporaryDir &toDir);
bool writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

QString fixtureDir(const char *name);
QString exampleDir(const char *name);

// The item of that data point name on any line (or among the controllers).
Eqp *eqpByName(const QString &name);
BeamLine *lineByName(const QString &name);

// Sector parts of a sector as "line part start - part end" texts, e.g.
// "L1 P1 0 - P1 5" with " CIRCLE CLOSE" / " ON ORPHAN LINE" appended.
QStringList sectorPartTexts(const QString &sectorName);
// Sector names of the ordered list with their order, e.g. "A=2".
QStringList sectorOrderTexts();
// Data point names (or enames for unnamed items) of a list of items.
QStringList itemNames(const QList<Eqp *> &items);

#include <ostream>

// Readable values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << "{";
    for (int idx = 0; idx < texts.count(); idx++) {
        *out << (idx ? ", \"" : "\"") << texts.at(idx).toStdString() << '"';
    }
    *out << "}";
}
