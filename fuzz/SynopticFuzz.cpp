// The synoptic build over a fuzzed configuration, through the ZoltData
// functions as a panel script calls them: one file of a configuration
// directory replaced by the input, the passive and active load, then a panel
// for some main parts and for the whole sector range, each with its view
// area set. Every panel built must read back as a panel file.
//
// Input: one byte choosing the directory and file (modulo the number of
// choices below), then the file's content.
#include "CtrlCall.h"
#include "CtrlFuzzSupport.h"
#include "CtrlSession.h"
#include "FuzzSupport.h"

#include <DynVar.h>
#include <ErrHdl.h>
#include <PanelDocument.h>
#include <TextVar.h>

#include <QDir>

namespace
{
// Configuration directories with main parts and sectors.
const QStringList bases = {
    QStringLiteral("examples/ring"),
    QStringLiteral("examples/lines"),
    QStringLiteral("tests/fixtures/active-circle"),
    QStringLiteral("tests/fixtures/active-cycle"),
    QStringLiteral("tests/fixtures/active-straight"),
    QStringLiteral("tests/fixtures/ctrl-sectors"),
};
// Enough to meet every kind of main part of the examples, few enough to keep inputs fast.
constexpr unsigned int maxMainParts = 4;

CtrlSession *session = nullptr;

const ZoltFuzz::ConfigChoices *choices = nullptr;

// Builds one panel of the area the call sets, looks at all of it and reads it back.
void buildPanel(const char *setArea, const QStringList &areaNames)
{
    const QString outDir = QDir::current().filePath(QStringLiteral("panels"));
    const int id =
        session->callInt("ZoltSynCreate", CtrlCall().val(outDir).val(1).val("DejaVu Sans").val(8).val(50));
    if (id <= 0)
        ZoltFuzz::fail(QStringLiteral("ZoltSynCreate gave %1").arg(id));
    DynVar info(DYNTEXT_VAR);
    CtrlCall area;
    area.val(id);
    for (const QString &name : areaNames)
        area.val(name);
    if (session->callInt(setArea, area.ref(info)) != 0)
        return;
    DynVar allTypeNames(DYNTEXT_VAR);
    TextVar panelFileName;
    if (session->callInt("ZoltSynBuild", CtrlCall()
                                             .val(id)
                                             .val(QStringList())
                                             .val(false)
                                             .ref(allTypeNames)
                                             .ref(panelFileName)
                                             .ref(info)) != 0)
        return;
    const QString panel = QDir(outDir).filePath(CtrlCall::fromLatin1(panelFileName.getValue()));
    PanelDocument document;
    QString error;
    if (!document.load(panel, error))
        ZoltFuzz::fail(QStringLiteral("the panel built for %1 does not read back: %2")
                           .arg(areaNames.join(QLatin1Char(' ')), error));
    DynVar widgetList(DYNDYNANYTYPE_VAR);
    session->callInt("ZoltSynSetViewArea", CtrlCall()
                                               .val(id)
                                               .val(0)
                                               .val(0)
                                               .val(document.getSize().width())
                                               .val(document.getSize().height())
                                               .ref(widgetList)
                                               .ref(info));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZoltFuzz::startApplication(argc, argv); // fonts of the panel texts
    ZoltFuzz::enterScratchDir(argc, argv, {});
    ZoltFuzz::keepLibrariesLoaded();
    choices = new ZoltFuzz::ConfigChoices(QStringLiteral("synoptic"), bases);
    QDir().mkpath(QStringLiteral("panels"));
    session = new CtrlSession; // never deleted: the extension stays loaded
    QString error;
    if (!session->loadExtension(QStringLiteral("ZoltData"), error))
        ZoltFuzz::fail(error);
    ErrHdl::setListener(ErrHdl::Listener());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString dir = choices->write(data[0], ZoltFuzz::bytes(data + 1, size - 1));

    DynVar info(DYNTEXT_VAR);
    if (session->callInt("ZoltEqpInitPassive", CtrlCall().val(dir).ref(info)) > 0 &&
        session->callInt("ZoltEqpInitActive", CtrlCall().val(dir).ref(info)) == 1) {
        DynVar mainParts(DYNTEXT_VAR), sectors(DYNTEXT_VAR);
        session->callInt("ZoltGetAllMainParts", CtrlCall().ref(mainParts));
        const QStringList mainPartNames = CtrlCall::stringsOf(mainParts);
        for (int i = 0; i < mainPartNames.size() && i < int(maxMainParts); ++i)
            buildPanel("ZoltSynSetAreaMainPart", {mainPartNames[i]});
        session->callInt("ZoltGetSectorsOfMainParts", CtrlCall().val(mainPartNames).ref(sectors));
        const QStringList sectorNames = CtrlCall::stringsOf(sectors);
        if (!sectorNames.isEmpty())
            buildPanel("ZoltSynSetAreaSectors", {sectorNames.first(), sectorNames.last()});
    }
    ZoltFuzz::resetExtensions(*session);
    return 0;
}
