#pragma once
// Helpers of the passive-load tests: configuration directories in temporary
// folders, built from a fixture and single files written by the test.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class BeamLine;
class BeamLinePart;

// A configuration directory the test can change.
class TempConfig
{
public:
    // Starts from a copy of tests/fixtures/<fixture>, or empty when fixture is empty.
    explicit TempConfig(const QString &fixture = QString());
    // Copy of examples/<name>.
    static TempConfig fromExample(const QString &name);

    // Writes (or replaces) one file of the directory.
    void write(const QString &fileName, const QByteArray &content) const;
    void remove(const QString &fileName) const;
    QString path() const { return dir->path(); }
    QString filePath(const QString &fileName) const { return dir->filePath(fileName); }
    QString readFile(const QString &relativePath) const;

private:
    void copyFrom(const QString &sourceDir) const;
    std::shared_ptr<QTemporaryDir> dir;
};

// Passive load of a directory with a fresh pool.
struct LoadResult {
    int result = 0;
    QStringList errors;
};
LoadResult loadPassive(const QString &path, bool surveyOnly = false);

// Back to a fresh pool with all switches off and no data part.
void resetPool();

QString fixturePath(const QString &fixture);
QString readTextFile(const QString &path);

// Lookup helpers over the loaded pool.
BeamLine *line(const QString &name);
// "ename@position" of every item of the line, in line order.
QStringList itemList(const BeamLine *line);
