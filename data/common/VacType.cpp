/*
 * Maps configuration letters and equipment names to ZoltDef::VacuumType bits, and tests a mask for
 * the plain beam. The functions keep no state; decodeFromName also knows C and X, which decodeType
 * refuses, and falls back to VacBeam instead of reporting an error.
 */
#include "VacType.h"

ZoltDef::VacuumType VacType::decodeType(const QString &value, QString &errorMessage)
{
    if (value == QLatin1String("R"))
        return ZoltDef::VacRedBeam;
    if (value == QLatin1String("B"))
        return ZoltDef::VacBlueBeam;
    if (value == QLatin1String("M"))
        return ZoltDef::VacCryo;
    if (value == QLatin1String("D"))
        return ZoltDef::VacTypeD;
    if (value == QLatin1String("Q"))
        return ZoltDef::VacWev;
    errorMessage = QString("Unknown vacType <%1>").arg(value);
    return ZoltDef::VacNone;
}

ZoltDef::VacuumType VacType::decodeFromName(const QString &name)
{
    const int n = name.length() - 1;
    if (n < 1)
        return ZoltDef::VacBeam;
    QChar letter;
    // "A.B" gives B here; "A.B.1" has a digit after its last dot, so the walk below skips the 1
    // and takes the letter before that dot.
    if (name.at(n - 1) == QLatin1Char('.') && !name.at(n).isDigit()) {
        letter = name.at(n);
    } else {
        int k = n;
        while (k > 0 && name.at(k).isDigit())
            k--;
        // k == 0 means the walk reached the front without a dot.
        if (k >= 1 && name.at(k) == QLatin1Char('.'))
            letter = name.at(k - 1);
    }
    // The letter is compared on its low 8 bits.
    switch (char(letter.unicode() & 0xff)) {
    case 'B':
        return ZoltDef::VacBlueBeam;
    case 'C':
        return ZoltDef::VacBeamC;
    case 'D':
        return ZoltDef::VacTypeD;
    case 'M':
        return ZoltDef::VacCryo;
    case 'Q':
        return ZoltDef::VacWev;
    case 'R':
        return ZoltDef::VacRedBeam;
    case 'X':
        return ZoltDef::VacCrossBeam;
    default:
        return ZoltDef::VacBeam;
    }
}

bool VacType::isSingleBeam(unsigned mask)
{
    // Equality, not a bit test: VacBeam with VacBlueBeam is 3 and gives false.
    return mask == ZoltDef::VacBeam;
}
