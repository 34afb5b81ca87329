#pragma once
// Decoding of vacuum types from configuration letters and from names.
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QString>

class ZOLTDATA_EXPORT VacType
{
public:
    // Accepts exactly "R", "B", "M", "D" and "Q"; anything else gives VacNone
    // and sets errorMessage.
    static ZoltDef::VacuumType decodeType(const QString &value, QString &errorMessage);

    // Type letter at the end of an equipment or sector name ("A.B", "A.B.12");
    // VacBeam when the name carries no known letter.
    static ZoltDef::VacuumType decodeFromName(const QString &name);

    // True when the mask is VacBeam alone.
    static bool isSingleBeam(unsigned mask);

    VacType() = delete;
};
