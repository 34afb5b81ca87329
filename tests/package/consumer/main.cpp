// Loads a configuration directory through the installed ZoltData package and
// prints the lines it found. Exit status 0 only for a load without messages.
// The synoptic headers are included too: the installed ones must stand on
// their own, without the generator's private headers.
#include <BeamLine.h>
#include <DataPool.h>
#include <SynWidgetPlacement.h>
#include <Synoptic.h>

#include <QTextStream>

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: zoltdata-consumer CONFIG_DIR\n";
        return 2;
    }
    QStringList errors;
    DataPool &pool = DataPool::getInstance();
    const int result = pool.initPassive(false, argv[1], errors);
    // The Qt the program runs with: the one the package was built with.
    out << "qt: " << qVersion() << "\n";
    out << "lines: " << result << "\n";
    out << "synoptics: " << Synoptic::getIds().size() << "\n";
    for (const BeamLine *line : pool.getLines())
        out << "  " << line->getName() << "\n";
    for (const QString &error : errors)
        out << "message: " << error << "\n";
    pool.reset(true);
    return result > 0 && errors.isEmpty() ? 0 : 1;
}
