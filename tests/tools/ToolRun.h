#pragma once
// Runs the zolt tool as a user does and collects what it printed.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct ToolRun {
    int status = -1; // exit status, -1 when it crashed or hung
    QString out;
    QString err;
};

// env: the environment of the run (the test's own by default).
inline ToolRun runZolt(const QStringList &args,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                       const QString &workingDir = QString(ZOLT_SOURCE_DIR))
{
    QProcess process;
    // Under the leak sanitizer the tool would end its standard error with the
    // list of suppressions used, which the tests would read as its output.
    QProcessEnvironment runEnv = env;
    if (runEnv.contains("LSAN_OPTIONS"))
        runEnv.insert("LSAN_OPTIONS", runEnv.value("LSAN_OPTIONS") + ":print_suppressions=0");
    process.setProcessEnvironment(runEnv);
    process.setWorkingDirectory(workingDir);
    process.start(QString(ZOLT_BIN_DIR "/zolt"), args);
    ToolRun run;
    const bool finished = process.waitForFinished(300000);
    EXPECT_TRUE(finished) << args.join(' ').toStdString();
    if (finished && process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline std::string describe(const QStringList &args, const ToolRun &run)
{
    return QString("zolt %1\n--- out:\n%2--- err:\n%3").arg(args.join(' '), run.out, run.err).toStdString();
}
