/*
 * Carries one error as plain values that are set at construction and read through getters. The
 * notes are returned by reference, so such a reference lasts only as long as its record; copy the
 * record to keep it longer.
 */
#pragma once
// One error record of the platform's error handling: priority, type, code
// and three notes (where, which function, what).
#include "CharString.h"
#include "ZoltCtrlPlatformExport.h"

// A lower number is more serious.
enum ErrPrio { PRIO_FATAL = 0, PRIO_SEVERE = 1, PRIO_WARNING = 2, PRIO_INFO = 3 };
enum ErrType { ERR_IMPL = 0, ERR_PARAM = 1, ERR_SYSTEM = 2, ERR_CONTROL = 3 };

class ZOLTCTRLPLATFORM_EXPORT ErrClass
{
public:
    ErrClass(ErrPrio priority, ErrType type, int code, const CharString &note1 = CharString(),
             const CharString &note2 = CharString(), const CharString &note3 = CharString());

    ErrPrio getPriority() const { return priority; }
    ErrType getErrType() const { return type; }
    int getCode() const { return code; }
    const CharString &getNote1() const { return note1; }
    const CharString &getNote2() const { return note2; }
    const CharString &getNote3() const { return note3; }

private:
    ErrPrio priority;
    ErrType type;
    int code;
    CharString note1;
    CharString note2;
    CharString note3;
};
