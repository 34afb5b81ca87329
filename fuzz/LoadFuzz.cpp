// The whole passive and active load through the data pool, with one file of
// a configuration directory replaced by the input, then a reset and the same
// load again, which must give the same results and messages: a reset leaves
// nothing of the first load behind.
//
// Input: one byte choosing the directory and file (low 7 bits, modulo the
// number of choices below) and whether the passive load is survey-only (top
// bit), then the file's content.
#include "FuzzSupport.h"

#include <DataPool.h>

#include <QDir>
#include <QFile>

namespace
{
// Configuration directories of the source tree that inputs are placed in.
const char *const bases[] = {
    "examples/ring",
    "examples/lines",
    "tests/fixtures/active-circle",
    "tests/fixtures/active-cycle",
    "tests/fixtures/active-straight",
    "tests/fixtures/passive-connected",
    "tests/fixtures/passive-kyr",
    "tests/fixtures/passive-straight",
    "tests/fixtures/passive-survey-only",
};
const char *const files[] = {"zoltGeoConfig.xml", "zoltGeoSurvey.xml", "zoltGeoCSurveyExtra.xml",
                             "zoltGeoVacConfig.xml", "zoltGeoEqp.xml"};
constexpr int baseCount = sizeof(bases) / sizeof(bases[0]);
constexpr int fileCount = sizeof(files) / sizeof(files[0]);
constexpr int choiceCount = baseCount * fileCount;

// Each choice has its own copy of its base, so the other files stay as shipped.
QString choiceDir(int choice)
{
    return QDir::current().filePath(QStringLiteral("load/%1").arg(choice));
}

struct Load {
    int passive = 0;
    int active = 0;
    QStringList messages;
};

Load load(bool surveyOnly, const QByteArray &dir)
{
    DataPool &pool = DataPool::getInstance();
    Load r;
    r.passive = pool.initPassive(surveyOnly, dir, r.messages);
    r.active = pool.initActive(dir, r.messages);
    return r;
}

QString describe(const Load &r)
{
    return QStringLiteral("passive %1, active %2, messages:\n  %3")
        .arg(QString::number(r.passive), QString::number(r.active), r.messages.join(QStringLiteral("\n  ")));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZoltFuzz::startApplication(argc, argv);
    ZoltFuzz::enterScratchDir(argc, argv, {});
    const QDir source(ZoltFuzz::sourceDir());
    for (int choice = 0; choice < choiceCount; ++choice) {
        const QDir base(source.filePath(QString::fromLatin1(bases[choice / fileCount])));
        const QString dir = choiceDir(choice);
        QDir().mkpath(dir);
        for (const QString &name : base.entryList(QDir::Files))
            QFile::copy(base.filePath(name), QDir(dir).filePath(name));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int choice = (data[0] & 0x7f) % choiceCount;
    const bool surveyOnly = data[0] & 0x80;
    const QString dir = choiceDir(choice);
    QFile file(QDir(dir).filePath(QString::fromLatin1(files[choice % fileCount])));
    const QByteArray content = ZoltFuzz::bytes(data + 1, size - 1);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        ZoltFuzz::fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    file.close();

    DataPool &pool = DataPool::getInstance();
    const QByteArray path = dir.toUtf8();
    const Load first = load(surveyOnly, path);
    pool.reset(true);
    const Load second = load(surveyOnly, path);
    pool.reset(true);
    if (first.passive != second.passive || first.active != second.active || first.messages != second.messages)
        ZoltFuzz::fail(
            QStringLiteral("a second load after a reset differs from the first:\nfirst: %1\nsecond: %2")
                .arg(describe(first), describe(second)));
    return 0;
}
