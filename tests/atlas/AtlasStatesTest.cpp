// The state table of the atlas's history: the shipped one, what a table
// means, and one message naming the line for each kind of bad table.
#include "AtlasStates.h"
#include "PanelColorTable.h"

#include <gtest/gtest.h>

// Parses state tables with AtlasStates and checks the rules that come out, first for the built-in
// table, then for small tables written in the tests. A rule is looked up by nature and holds
// either a list of states or a colour scale. Colour names are resolved through the PanelColorTable
// handed to parse, and the source name handed to it begins each error message.
TEST(AtlasStatesTest, TheShippedTableCoversBothExamples)
{
    AtlasStates table;
    QString error;
    ASSERT_TRUE(table.parse(AtlasStates::builtinText(), "builtin", PanelColorTable::builtin(), error))
        << error.toStdString();
    for (const char *nature : {"VVS", "VGP", "VGR"})
        EXPECT_NE(table.ruleOf(nature), nullptr) << nature;
    const AtlasStates::Rule *valve = table.ruleOf("VVS");
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(valve->element, ".RR1");
    QStringList texts;
    for (const AtlasStates::State &s : valve->states)
        texts.append(s.text);
    // The order is checked as well as the texts.
    EXPECT_EQ(texts, QStringList({"closed", "open", "moving"}));
    EXPECT_EQ(valve->otherwise.text, "unknown");
    const AtlasStates::Rule *gauge = table.ruleOf("VGP");
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->scale && gauge->logarithmic);
    // The same pointer, not just an equal rule: natures named in one block share one Rule.
    EXPECT_EQ(table.ruleOf("VGR"), gauge);
}

TEST(AtlasStatesTest, ValuesMasksColoursAndQuotedTexts)
{
    AtlasStates table;
    QString error;
    ASSERT_TRUE(
        table.parse("# a comment\n\nnature A B\nelement .S\nstate 0x10/0x30 \"half open\" vacSynPanelBg\n"
                    "state true on #00ff00\nstate 7 seven #0000ff\n",
                    "t", PanelColorTable::builtin(), error))
        << error.toStdString();
    // Looked up by the second name of the nature line, which must lead to the block just as the
    // first does.
    const AtlasStates::Rule *r = table.ruleOf("B");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->states.size(), 3);
    // The value before the slash is compared under the mask after it: 0x1f would match, as 0x1f &
    // 0x30 is 0x10, while 0x30 would not.
    EXPECT_EQ(r->states[0].bits, 0x10u);
    EXPECT_EQ(r->states[0].mask, 0x30u);
    EXPECT_EQ(r->states[0].text, "half open");
    QColor panelBg;
    ASSERT_TRUE(PanelColorTable::builtin().resolve("vacSynPanelBg", panelBg));
    EXPECT_EQ(r->states[0].color, panelBg);
    // The word true is stored as the number 1.
    EXPECT_EQ(r->states[1].bits, 1u);
    // Without a mask the whole 32-bit value has to be equal.
    EXPECT_EQ(r->states[2].mask, 0xffffffffu);
    EXPECT_FALSE(r->hasOtherwise);
}

TEST(AtlasStatesTest, ABadTableIsOneMessageNamingItsLine)
{
    const struct {
        const char *table;
        const char *error;
    } cases[] = {
        {"element .S\n", "t:1: 'element' before the first nature line"},
        {"nature A\nelement .S\nstate 1 on nocolour\n",
         "t:3: unknown colour 'nocolour' (a name of the panel colour table or #rrggbb)"},
        {"nature A\nelement .S\nstate 0x1ffffffff on #000000\n",
         "t:3: invalid value '0x1ffffffff' (a number from 0 to 0xffffffff, true or false, and an optional "
         "/MASK)"},
        {"nature A\nelement .S\nstate 0x30/0x10 on #000000\n",
         "t:3: the value 0x30/0x10 has bits outside its mask: no value matches"},
        {"nature A\nelement .S\nscale log 1=#000000 1=#ffffff\n",
         "t:3: the rule 1=#ffffff does not follow a lower value"},
        {"nature A\nelement .S\nscale log 1=#000000\n",
         "t:3: expected: scale log|linear VALUE=COLOUR VALUE=COLOUR..."},
        {"nature A\nelement .S\nstate 1 on #000000\nscale linear 0=#000000 1=#ffffff\n",
         "t:4: a block has states or a scale, not both"},
        {"nature A\nelement .S\nnature B\nelement .T\nstate 1 on #000000\n",
         "t:1: the block of A has neither states nor a scale"},
        {"nature A A\nelement .S\nstate 1 on #000000\n", "t:1: nature A is named twice"},
        {"nature A\nelement .S\nstate 1 on #000000\nnature B A\n",
         "t:4: nature A is already in the block of line 1"},
        {"nature A\nelement .S\nstate 1 \"on #000000\n", "t:3: a quote is not closed"},
        {"nature A\nelement .S\nstates 1 on #000000\n",
         "t:3: unknown line 'states' (nature, element, state, otherwise or scale)"},
    };
    for (const auto &c : cases) {
        AtlasStates table;
        QString error;
        EXPECT_FALSE(table.parse(c.table, "t", PanelColorTable::builtin(), error)) << c.table;
        EXPECT_EQ(error.toStdString(), c.error) << c.table;
        EXPECT_TRUE(table.getRules().isEmpty()) << c.table;
    }
}
