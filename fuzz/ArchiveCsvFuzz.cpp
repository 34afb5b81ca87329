// The archive CSV import of `zolt archive`: the input is the CSV file, read,
// fed to a state archive through the ZoltHistoryData extension and queried
// as the command does. A first line "#at TIME DP" (a comment to the command)
// asks for the state of DP at TIME instead of the list of time stamps, so a
// reproducer is also a file the command itself takes.
#include "CtrlFuzzSupport.h"
#include "CtrlSession.h"
#include "FuzzSupport.h"
#include "ZoltCommand.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <ctime>

namespace
{
const ZoltCommand *archive = nullptr;
CtrlSession *session = nullptr; // deletes the archives a run leaves behind
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // A zone with summer time, whatever the machine's, so that skipped and
    // repeated hours are reachable and a reproducer behaves alike everywhere.
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "Europe/Zurich");
        tzset();
    }
    ZoltFuzz::startApplication(argc, argv);
    ZoltFuzz::enterScratchDir(argc, argv, {});
    ZoltFuzz::keepLibrariesLoaded();
    // The command prints its results; only what it does matters here.
    if (!std::freopen("/dev/null", "w", stdout))
        ZoltFuzz::fail(QStringLiteral("cannot discard standard output"));
    archive = ZoltCommand::find(QStringLiteral("archive"));
    if (!archive)
        ZoltFuzz::fail(QStringLiteral("the zolt tool has no archive command"));
    session = new CtrlSession;
    QString error;
    if (!session->loadExtension(QStringLiteral("ZoltHistoryData"), error))
        ZoltFuzz::fail(error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = ZoltFuzz::bytes(data, size);
    QFile file(QStringLiteral("input.csv"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
        ZoltFuzz::fail(QStringLiteral("cannot write input.csv: %1").arg(file.errorString()));
    file.close();

    QStringList args{file.fileName()};
    static const QRegularExpression query(QStringLiteral("^#at (\\S+) ([^\\r\\n]+)"));
    const QRegularExpressionMatch m = query.match(QString::fromUtf8(input.left(input.indexOf('\n'))));
    if (m.hasMatch())
        args << QStringLiteral("--at") << m.captured(1) << QStringLiteral("--dp") << m.captured(2);
    archive->handler(args);
    ZoltFuzz::resetExtensions(*session);
    return 0;
}
