// The atlas's state table reader on an in-memory table: a table it takes is
// complete (every block names its element and has states or a scale, scales
// ascend and stay above 0 when logarithmic), one it refuses names the line.
#include "FuzzSupport.h"

#include <AtlasStates.h>
#include <PanelColorTable.h>

#include <cstdlib>

namespace
{
const PanelColorTable *colors = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZoltFuzz::startApplication(argc, argv);
    colors = new PanelColorTable(PanelColorTable::builtin());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AtlasStates table;
    QString error;
    if (!table.parse(ZoltFuzz::bytes(data, size), QStringLiteral("t"), *colors, error)) {
        if (!error.startsWith(QLatin1String("t:")) || !table.getRules().isEmpty())
            std::abort();
        return 0;
    }
    for (const AtlasStates::Rule &rule : table.getRules()) {
        if (rule.element.isEmpty() || rule.natures.isEmpty() ||
            (!rule.scale && rule.states.isEmpty() && !rule.hasOtherwise) ||
            (rule.scale && rule.stops.size() < 2))
            std::abort();
        for (int i = 0; i < rule.stops.size(); ++i) {
            if ((i > 0 && rule.stops.at(i).value <= rule.stops.at(i - 1).value) ||
                (rule.logarithmic && rule.stops.at(i).value <= 0) || !rule.stops.at(i).color.isValid())
                std::abort();
        }
        for (const AtlasStates::State &s : rule.states) {
            if ((s.bits & ~s.mask) != 0 || !s.color.isValid())
                std::abort();
        }
        for (const QString &nature : rule.natures) {
            if (table.ruleOf(nature) != &rule)
                std::abort();
        }
    }
    return 0;
}
