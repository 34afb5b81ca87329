#pragma once
// The synoptic font. Its weight argument is on Qt 5's 0 to 99 scale whatever
// Qt the library is built with, and the panel file describes the font in the
// form Qt 5's QFont::toString writes, which every Qt reads back.
#include "ZoltDataExport.h"

#include <QFont>
#include <QString>

namespace SynFont
{
// A weight of the 0 to 99 scale as the QFont of this build takes it, beyond 99
// taken as 99 in both: unchanged in Qt 5; in Qt 6 the named weight nearest to
// it (the lower one on a tie), as Qt 6 reads the weight of a Qt 5 font text,
// so that the text measured here is drawn in the same font. Negative stays
// negative: the default weight.
ZOLTDATA_EXPORT int toQtWeight(int weight);

// A weight of this build's QFont (QFontInfo::weight) back on the 0 to 99
// scale: unchanged in Qt 5; in Qt 6 the 0 to 99 value of the named weight
// nearest to it (the lower one on a tie).
ZOLTDATA_EXPORT int fromQtWeight(int weight);

// The font of family, point size and weight (0 to 99 scale), not italic.
ZOLTDATA_EXPORT QFont make(const QString &family, int pointSize, int weight);

// The panel file's text of a font made by make() from the same weight.
ZOLTDATA_EXPORT QString panelText(const QFont &font, int weight);
} // namespace SynFont
