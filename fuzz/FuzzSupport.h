#pragma once
// What the fuzz targets share: the Qt application, the source tree for seed
// data, a private working directory, and libraries that stay loaded.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace ZoltFuzz
{
// Silences Qt's message output (debug output of the library included), which
// would otherwise dominate the run time; ZOLT_FUZZ_VERBOSE=1 keeps it for a
// look at one input.
void silenceMessages();

// Creates the Qt application once (widgets on the offscreen platform), with
// the messages silenced.
void startApplication(int *argc, char ***argv);

// The project's source tree (examples, test fixtures).
QString sourceDir();

// Makes libFuzzer's path arguments absolute, copies the given trees of the
// source directory into a private temporary directory and enters it, so
// that relative paths an input names, and every file written below them,
// stay there. The directory is removed at exit.
void enterScratchDir(int *argc, char ***argv, const QStringList &trees);

// Opens every library beside the targets (../lib) for the life of the process:
// code that loads and unloads them per input must not take their coverage
// counters away from libFuzzer.
void keepLibrariesLoaded();

// The input as bytes, without copying.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
}

// Configuration directories of the source tree of which an input replaces
// one file (the five a configuration may have): each choice of a directory
// and a file has its own copy of the directory, made below the current
// directory, so that the other files stay as shipped.
class ConfigChoices
{
public:
    // Copies each base (a path in the source tree) into folder/CHOICE for
    // every file; choice = base index * 5 + file index.
    ConfigChoices(const QString &folder, const QStringList &bases);
    int count() const { return baseCount * fileCount; }
    // Writes content over the file of the choice (taken modulo count()) and
    // returns its directory.
    QString write(int choice, const QByteArray &content) const;

private:
    static const int fileCount = 5;
    QString folder;
    int baseCount;
};

// Stops the run with a message: a property the target checks does not hold.
[[noreturn]] void fail(const QString &message);
} // namespace ZoltFuzz
