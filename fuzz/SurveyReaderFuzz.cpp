// The survey reader on an in-memory document, against the lines a machine
// configuration gives, as the data pool reads it right after that file.
//
// Input: one byte choosing the configuration (low 7 bits, modulo the number of
// choices below; "none" reads without lines) and survey-only mode (top bit),
// then the survey document. The configuration reader also fills the
// functional-type wildcards the survey reader uses.
#include "ConfigParser_p.h"
#include "ReaderFuzz.h"
#include "SurveyParser_p.h"

#include <BeamLine.h>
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
    QList<BeamLine *> lines;
    if (configs[choice]) {
        ConfigParser parser;
        ZoltFuzz::readDocument(parser, bases[choice].document);
        lines = parser.getLineList();
        parser.parsingSuccessful();
    }
    {
        SurveyParser parser(surveyOnly, bases[choice].circular, lines);
        ZoltFuzz::readDocument(parser, ZoltFuzz::bytes(data + 1, size - 1));
        lines.append(parser.takeNewLines());
    }
    qDeleteAll(lines);
    FunctionalType::clear();
    return 0;
}
