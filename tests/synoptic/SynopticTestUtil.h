#pragma once
// Helpers of the synoptic tests: loading configurations, finding lines and
// items of a built synoptic, reading files and comparing golden files.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

class Eqp;
class QTemporaryDir;
class SynEqpItem;
class SynLine;
class Synoptic;

// Directory of a fixture of tests/synoptic/fixtures, of an example.
QString synFixture(const char *name);
QString exampleDir(const char *name);

// Resets the pool, loads the directory (passive and active); the messages of
// both loads, empty when all went well. The load results go to the out values.
QStringList loadConfig(const QString &dir, int *passive = nullptr, int *active = nullptr);
// Copies the regular files of a directory into another (created).
bool copyDir(const QString &from, const QString &to);
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &content);

// A copy of the ring example in dir without its transfer lines: no main part
// and no sector range has anything to draw (the ring has no sector parts).
QString ringWithoutLines(const QString &dir);

Eqp *eqpByName(const QString &name);
// The synoptic line drawing that beam line, or null.
SynLine *synLine(const Synoptic *syn, const QString &lineName);
// The first item of the line whose equipment has that ename, or null.
SynEqpItem *synItem(const SynLine *line, const QString &ename);
int synItemIndex(const SynLine *line, const QString &ename);

// Compares a produced text with a committed golden file line by line; a
// missing golden file is a failure (never written by the tests).
::testing::AssertionResult matchesGolden(const QByteArray &actual, const QString &goldenPath);

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << "{";
    for (int idx = 0; idx < texts.count(); idx++)
        *out << (idx ? ", \"" : "\"") << texts.at(idx).toStdString() << '"';
    *out << "}";
}
