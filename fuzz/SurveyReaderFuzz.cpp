// The survey reader on an in-memory document, against the lines a machine
// configuration gives, as the data pool reads it right after that file.
//
// Input: one byte choosing the configuration (low 7 bits, modulo the number of
// choices below; "none" reads without lines) and survey-only mode (top bit),
// then the survey document.
//
// Besides the lines, the reader consults two things of the pool's load: the
// functional-type wildcards (a registry the configuration reader fills here
// too) and whether the machine is circular, which only a loaded pool says: for
// a circular configuration the pool holds a small circular machine meanwhile.
#include "ConfigParser_p.h"
#include "ReaderFuzz.h"
#include "SurveyParser_p.h"

#include <BeamLine.h>
#include <DataPool.h>
#include <FunctionalType.h>

namespace
{
const char *const configs[] = {
    nullptr,
    "examples/ring/zoltGeoConfig.xml",
    "examples/lines/zoltGeoConfig.xml",
    "tests/fixtures/active-circle/zoltGeoConfig.xml",
    "tests/fixtures/active-straight/zoltGeoConfig.xml",
    "tests/fixtures/passive-connected/zoltGeoConfig.xml",
    "tests/fixtures/passive-kyr/zoltGeoConfig.xml",
};
constexpr int configCount = sizeof(configs) / sizeof(configs[0]);
struct Base {
    QByteArray document;
    bool circular = false;
};
QList<Base> bases;
bool poolCircular = false;

// The smallest circular machine of the fixtures.
const char *const circularMachine = "tests/fixtures/passive-kyr";

void setPoolCircular(bool circular)
{
    if (circular == poolCircular)
        return;
    DataPool &pool = DataPool::getInstance();
    pool.reset(true);
    if (circular) {
        QStringList errors;
        const QByteArray dir = (ZoltFuzz::sourceDir() + QLatin1Char('/') + circularMachine).toUtf8();
        if (pool.initPassive(false, dir, errors) <= 0 || !pool.isKyrFormat())
            ZoltFuzz::fail(QStringLiteral("%1 does not load: %2").arg(circularMachine, errors.join("; ")));
    }
    // Only the wildcards of the configuration read below count.
    FunctionalType::clear();
    poolCircular = circular;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ZoltFuzz::silenceMessages();
    for (const char *config : configs) {
        Base base;
        if (config) {
            base.document = ZoltFuzz::sourceFile(QString::fromLatin1(config));
            ConfigParser parser;
            if (!ZoltFuzz::readDocument(parser, base.document))
                ZoltFuzz::fail(QStringLiteral("%1: %2").arg(config, parser.errorString()));
            base.circular = parser.isKyrFormat();
        }
        bases.append(base);
    }
    FunctionalType::clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int choice = (data[0] & 0x7f) % configCount;
    const bool surveyOnly = data[0] & 0x80;
    setPoolCircular(bases[choice].circular);
    QList<BeamLine *> lines;
    if (configs[choice]) {
        ConfigParser parser;
        ZoltFuzz::readDocument(parser, bases[choice].document);
        lines = parser.getLineList();
        parser.parsingSuccessful();
    }
    {
        SurveyParser parser(surveyOnly, lines);
        ZoltFuzz::readDocument(parser, ZoltFuzz::bytes(data + 1, size - 1));
    }
    qDeleteAll(lines);
    FunctionalType::clear();
    return 0;
}
