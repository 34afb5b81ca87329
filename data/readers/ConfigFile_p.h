#pragma once
// One configuration file, opened as soon as it is named: the loads open their
// files before they take the data pool's lock, so that nothing the pool waits
// for under its lock depends on the outside world.
#include <QFile>
#include <QString>

class ConfigFile
{
public:
    // Opens the file when it exists and is a regular file.
    explicit ConfigFile(const QString &fileName);
    ConfigFile(const ConfigFile &) = delete;
    ConfigFile &operator=(const ConfigFile &) = delete;

    const QString &getFileName() const { return fileName; }
    bool exists() const { return found; }
    // The open file, or null when it could not be opened (see getError).
    QIODevice *getDevice() { return file.isOpen() ? &file : nullptr; }
    // "Cannot open file: %1" with the reason, when the file could not be opened.
    const QString &getError() const { return error; }

private:
    QString fileName;
    QFile file;
    QString error;
    bool found = false;
};

// The files of a passive load in the configuration directory `path`.
struct PassiveFiles {
    explicit PassiveFiles(const QString &path);

    ConfigFile config;
    ConfigFile survey;
    ConfigFile surveyExtra;
    ConfigFile vacConfig;
};
