#include "SynFont_p.h"

#include <QtGlobal>

#include <cstdlib>
#include <iterator>

namespace
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// Qt 5's named weights and the Qt 6 weights of the same names, ascending.
struct Named {
    int legacy;
    int weight;
};
const Named named[] = {{0, QFont::Thin},    {12, QFont::ExtraLight}, {25, QFont::Light},
                       {50, QFont::Normal}, {57, QFont::Medium},     {63, QFont::DemiBold},
                       {75, QFont::Bold},   {81, QFont::ExtraBold},  {87, QFont::Black}};

// The named weight nearest to value on the scale that key reads; the first
// (lower) one on a tie.
template <typename Key> const Named &nearest(int value, Key key)
{
    const Named *best = std::begin(named);
    for (const Named &n : named) {
        if (std::abs(key(n) - value) < std::abs(key(*best) - value))
            best = &n;
    }
    return *best;
}
#endif
} // namespace

namespace SynFont
{
int toQtWeight(int weight)
{
    // Beyond 99 Qt 5 keeps only the low seven bits (150 would be a light 22).
    weight = qMin(weight, 99);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return weight;
#else
    if (weight < 0)
        return weight;
    return nearest(weight, [](const Named &n) { return n.legacy; }).weight;
#endif
}

int fromQtWeight(int weight)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return weight;
#else
    return nearest(weight, [](const Named &n) { return n.weight; }).legacy;
#endif
}

QFont make(const QString &family, int pointSize, int weight)
{
    return QFont(family, pointSize, toQtWeight(weight), false);
}

QString panelText(const QFont &font, int weight)
{
    weight = qMin(weight, 99);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    Q_UNUSED(weight)
    return font.toString();
#else
    // Qt 6 writes six more fields and its own weight scale, which Qt 5 cannot
    // read: write Qt 5's ten fields, with the weight as given (the default
    // weight for a negative one, as Qt 5 keeps it).
    const QChar comma(QLatin1Char(','));
    QString text = font.family() + comma + QString::number(font.pointSizeF()) + comma +
                   QString::number(font.pixelSize()) + comma + QString::number(int(font.styleHint())) +
                   comma + QString::number(weight < 0 ? 50 : weight) + comma +
                   QString::number(int(font.style())) + comma + QString::number(int(font.underline())) +
                   comma + QString::number(int(font.strikeOut())) + comma +
                   QString::number(int(font.fixedPitch())) + comma + QLatin1Char('0');
    if (!font.styleName().isEmpty())
        text += comma + font.styleName();
    return text;
#endif
}
} // namespace SynFont
