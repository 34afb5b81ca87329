#pragma once
// 8-bit text of the CTRL world. No encoding is implied: the extensions decide
// how to read the bytes (Latin-1 in this system).
#include "ZoltCtrlPlatformExport.h"

#include <cstddef>
#include <string>

class ZOLTCTRLPLATFORM_EXPORT CharString
{
public:
    CharString() = default;
    CharString(const char *text); // null gives the empty text
    CharString(const char *data, std::size_t length);
    CharString(const std::string &text);

    const char *c_str() const { return text.c_str(); }
    std::size_t len() const { return text.size(); }
    bool isEmpty() const { return text.empty(); }
    const std::string &toStdString() const { return text; }

    bool operator==(const CharString &other) const { return text == other.text; }
    bool operator!=(const CharString &other) const { return text != other.text; }
    bool operator<(const CharString &other) const { return text < other.text; }
    CharString &operator+=(const CharString &other)
    {
        text += other.text;
        return *this;
    }

private:
    std::string text;
};
