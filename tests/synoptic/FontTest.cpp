// The synoptic font: the 0 to 99 weight argument gives the same font with Qt 5
// and Qt 6, and the panel file describes it in the one form both read.
#include "SynopticTestUtil.h"

#include <SynFont_p.h>
#include <Synoptic.h>

#include <QFont>

namespace
{

struct WeightCase {
    int argument;
    // The weight a Qt 6 QFont gets; Qt 5 keeps the argument up to 99.
    int qt6Weight;
};

const WeightCase weightCases[] = {
    {0, QFont::Thin},    {12, QFont::ExtraLight}, {25, QFont::Light},     {50, QFont::Normal},
    {57, QFont::Medium}, {63, QFont::DemiBold},   {75, QFont::Bold},      {81, QFont::ExtraBold},
    {87, QFont::Black},  {6, QFont::Thin},        {7, QFont::ExtraLight}, {44, QFont::Normal},
    {37, QFont::Light},  {38, QFont::Normal},     {69, QFont::DemiBold},  {99, QFont::Black},
    {150, QFont::Black},
};

TEST(SynFontTest, WeightsMapOntoTheQtScaleOfTheBuild)
{
    for (const WeightCase &c : weightCases) {
        SCOPED_TRACE(c.argument);
        const int expected = QT_VERSION >= QT_VERSION_CHECK(6, 0, 0) ? c.qt6Weight : qMin(c.argument, 99);
        EXPECT_EQ(SynFont::toQtWeight(c.argument), expected);
        EXPECT_EQ(SynFont::make("DejaVu Sans", 10, c.argument).weight(), expected);
    }
    // Negative: the default weight, unresolved, as QFont's own constructor has it.
    EXPECT_EQ(SynFont::make("DejaVu Sans", 10, -1).weight(), QFont().weight());
    // Back from the build's scale: the named weights come back unchanged.
    for (int named : {0, 12, 25, 50, 57, 63, 75, 81, 87})
        EXPECT_EQ(SynFont::fromQtWeight(SynFont::toQtWeight(named)), named) << named;
}

// The text is Qt 5's ten fields with the weight argument as given, in both
// builds; read back by this build's QFont it is the font measured with.
TEST(SynFontTest, PanelTextIsQt5FormAndReadsBackAsTheSameFont)
{
    const struct {
        const char *family;
        int size;
        int weight;
        const char *text;
    } cases[] = {
        {"DejaVu Sans", 10, 50, "DejaVu Sans,10,-1,5,50,0,0,0,0,0"},
        {"DejaVu Sans", 9, 75, "DejaVu Sans,9,-1,5,75,0,0,0,0,0"},
        {"DejaVu Sans", 12, 0, "DejaVu Sans,12,-1,5,0,0,0,0,0,0"},
        {"DejaVu Sans", 10, 6, "DejaVu Sans,10,-1,5,6,0,0,0,0,0"},
        {"DejaVu Sans", 10, 99, "DejaVu Sans,10,-1,5,99,0,0,0,0,0"},
        {"DejaVu Sans Mono", 8, 63, "DejaVu Sans Mono,8,-1,5,63,0,0,0,0,0"},
        {"DejaVu Sans", 10, -1, "DejaVu Sans,10,-1,5,50,0,0,0,0,0"},
        // Not the light 22 that Qt 5's QFont makes of 150 on its own.
        {"DejaVu Sans", 10, 150, "DejaVu Sans,10,-1,5,99,0,0,0,0,0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QFont font = SynFont::make(c.family, c.size, c.weight);
        EXPECT_EQ(SynFont::panelText(font, c.weight), QString(c.text));
        QFont back;
        ASSERT_TRUE(back.fromString(c.text));
        EXPECT_EQ(back.family(), font.family());
        EXPECT_EQ(back.pointSize(), font.pointSize());
        EXPECT_EQ(back.italic(), font.italic());
        if (c.weight >= 0) {
            EXPECT_EQ(back.weight(), font.weight());
        }
    }
}

// An instance measures with the mapped font and writes the Qt 5 form.
TEST(SynFontTest, InstanceKeepsTheMappedFont)
{
    const int id = Synoptic::create("/nonexistent", 1, "DejaVu Sans", 10, 75);
    Synoptic *syn = Synoptic::find(id);
    ASSERT_NE(syn, nullptr);
    EXPECT_EQ(syn->getFont().weight(), QFont::Bold);
    EXPECT_EQ(syn->getFont().family(), "DejaVu Sans");
    EXPECT_TRUE(Synoptic::release(id));
}

} // namespace
