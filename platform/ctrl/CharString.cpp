/*
 * Builds text from C strings, byte ranges or std::string, with null pointers giving empty text.
 */
#include "CharString.h"

CharString::CharString(const char *text) : text(text ? text : "") {}

CharString::CharString(const char *data, std::size_t length)
    : text(data ? std::string(data, length) : std::string())
{
}

CharString::CharString(const std::string &text) : text(text) {}
