// The CTRL-subset runner of the zolt tool on arbitrary scripts: parse, load
// the #uses libraries, resolve and run, as `zolt run` does, in a scratch
// directory holding copies of the examples and the test fixtures.
#include "CtrlFuzzSupport.h"
#include "CtrlScript.h"
#include "CtrlSession.h"
#include "FuzzSupport.h"

#include <ErrHdl.h>

#include <QTextStream>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZoltFuzz::startApplication(argc, argv);
    ZoltFuzz::enterScratchDir(argc, argv, {QStringLiteral("examples"), QStringLiteral("tests/fixtures")});
    ZoltFuzz::keepLibrariesLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CtrlSession session;
    // The session prints every error record; thousands a second would cost more than the run.
    ErrHdl::setListener(ErrHdl::Listener());
    {
        CtrlScript script(session, QStringLiteral("fuzz.ctl"));
        if (script.parse(ZoltFuzz::bytes(data, size)) && script.loadLibraries() && script.resolve()) {
            QString output;
            QTextStream out(&output);
            script.run(out);
        }
    }
    ZoltFuzz::resetExtensions(session);
    return 0;
}
