// Names compared as Windows and Poser compare them: ASCII letters in any
// case. Other bytes (a UTF-8 name's among them) are compared as they are.
#pragma once

#include <string>
#include <string_view>

inline char lowerchar(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// s with its ASCII capitals made small.
inline std::string lowercase(std::string s) {
    for (char& c : s) c = lowerchar(c);
    return s;
}

// Whether name ends in end (given in small letters: ".obz"), in any case.
inline bool endsnocase(std::string_view name, std::string_view end) {
    if (name.size() < end.size()) return false;
    name.remove_prefix(name.size() - end.size());
    for (size_t i = 0; i < end.size(); i++)
        if (lowerchar(name[i]) != end[i]) return false;
    return true;
}
