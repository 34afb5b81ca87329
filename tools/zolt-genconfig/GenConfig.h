#pragma once
// Synthetic machine configurations of a chosen size, for scale tests and the
// load benchmark. The same arguments always give byte-identical files.
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct GenConfigOptions {
    enum Format { Ring, Lines };
    Format format = Ring;
    // 1 is a real large machine: about 40 000 surveyed elements, 6 000
    // devices, 400 sectors, 30 main parts and 35 lines; counts scale linearly
    // (small scales keep a minimum so that every feature is present).
    double scale = 1.0;
    quint64 seed = 1;
    QString outDir;
    // Value changes of the history written beside the files (history.csv),
    // 0 for none.
    qint64 history = 0;
};

// What was written, for the tool's report and for tests.
struct GenConfigSummary {
    QString machine;
    int lines = 0;
    int surveyElements = 0;
    int devices = 0; // devices on lines and controllers, sector devices not counted
    int sectors = 0;
    int mainParts = 0;
    qint64 historyChanges = 0;
    QStringList files; // full paths of the files written
    qint64 bytes = 0;  // total size of the files written
};

class GenConfig
{
public:
    // Parses the tool's arguments (without the program name). --help sets
    // *help and succeeds.
    static bool parseArgs(const QStringList &args, GenConfigOptions *options, bool *help, QString *error);
    static QString usage();

    // Writes the files into options.outDir, creating it when missing: the
    // machine configuration, survey, extra survey and active equipment files,
    // and for the ring format the vacuum common configuration file.
    static bool generate(const GenConfigOptions &options, GenConfigSummary *summary, QString *error);

    // Largest scale accepted: beyond it the files would not fit in memory.
    static constexpr double maxScale = 50.0;
    // Most value changes of a history: beyond it the file would not fit in memory.
    static constexpr qint64 maxHistory = 50000000;
};
