// zolt-genconfig: writes the configuration files of a synthetic machine.
#include "GenConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);

    // Answered here when it is the sole argument; given with others, --version goes on to
    // parseArgs.
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        out << "zolt-genconfig " << ZOLT_VERSION << "\n";
        return 0;
    }
    GenConfigOptions options;
    bool help = false;
    QString error;
    // Wrong arguments end with status 2 and the usage text on stderr, while a failure of generate
    // further down ends with 1, so a calling script can tell them apart.
    if (!GenConfig::parseArgs(args, &options, &help, &error)) {
        err << "zolt-genconfig: " << error << "\n" << GenConfig::usage();
        return 2;
    }
    if (help) {
        out << GenConfig::usage();
        return 0;
    }
    GenConfigSummary summary;
    if (!GenConfig::generate(options, &summary, &error)) {
        err << "zolt-genconfig: " << error << "\n";
        return 1;
    }
    // The single arg call fills all eight markers in one pass, so a marker-like piece of the
    // machine name or directory, such as out%2, is printed as it stands.
    out << QStringLiteral(
               "%1: %2 lines, %3 surveyed elements, %4 devices, %5 sectors, %6 main parts, %7 bytes in %8\n")
               .arg(summary.machine, QString::number(summary.lines), QString::number(summary.surveyElements),
                    QString::number(summary.devices), QString::number(summary.sectors),
                    QString::number(summary.mainParts), QString::number(summary.bytes), options.outDir);
    if (summary.historyChanges > 0)
        out << QStringLiteral("history: %1 value changes in %2\n")
                   .arg(QString::number(summary.historyChanges),
                        QDir(options.outDir).filePath("history.csv"));
    return 0;
}
