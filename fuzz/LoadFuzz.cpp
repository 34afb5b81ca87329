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

namespace
{
// Configuration directories of the source tree that inputs are placed in.
const QStringList bases = {
    QStringLiteral("examples/ring"),
    QStringLiteral("examples/lines"),
    QStringLiteral("tests/fixtures/active-circle"),
    QStringLiteral("tests/fixtures/active-cycle"),
    QStringLiteral("tests/fixtures/active-straight"),
    QStringLiteral("tests/fixtures/passive-connected"),
    QStringLiteral("tests/fixtures/passive-kyr"),
    QStringLiteral("tests/fixtures/passive-straight"),
    QStringLiteral("tests/fixtures/passive-survey-only"),
};

const ZoltFuzz::ConfigChoices *choices = nullptr;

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
    choices = new ZoltFuzz::ConfigChoices(QStringLiteral("load"), bases);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool surveyOnly = data[0] & 0x80;
    const QString dir = choices->write(data[0] & 0x7f, ZoltFuzz::bytes(data + 1, size - 1));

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
