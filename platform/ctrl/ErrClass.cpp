/*
 * Stores the six values of an error record as given, without checking them.
 */
#include "ErrClass.h"

ErrClass::ErrClass(ErrPrio priority, ErrType type, int code, const CharString &note1, const CharString &note2,
                   const CharString &note3)
    : priority(priority), type(type), code(code), note1(note1), note2(note2), note3(note3)
{
}
