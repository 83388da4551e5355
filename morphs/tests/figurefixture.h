// Characters that name their geometry, as Poser writes them: the version,
// "figureResFile PATH", the actors declared, then "figureResFile PATH" again
// and the actors with their channels. Made from a Poser file's text from its
// first actor on (the samples', or the hand-made one), so that the head
// morphs are those of a file the tests know.
#pragma once

#include <string>

namespace figurefix {

// The character whose geometry is ref (as the text gives it: quoted or
// not), with the actors of poser, every line ended by eol.
inline std::string character(const std::string& ref, const std::string& poser, const std::string& eol = "\n") {
    std::string body = poser.substr(poser.find("actor "));
    std::string s = "{\n\nversion\n\t{\n\tnumber 4.01\n\t}\nfigureResFile " + ref +
                    "\nactor BODY:1\n\t{\n\tstorageOffset 0 0 0\n\tgeomHandlerGeom 13 BODY\n\t}\n"
                    "actor head:1\n\t{\n\tstorageOffset 0 0.3487 0\n\tgeomHandlerGeom 13 head\n\t}\n"
                    "figureResFile " + ref + "\n" + body;
    std::string out;
    for (char c : s) c == '\n' ? out += eol : out += c;
    return out;
}

// text with its figureResFile lines taken out: a character that names no
// geometry.
inline std::string unnamed(const std::string& text) {
    std::string out;
    for (size_t b = 0; b < text.size();) {
        size_t e = text.find('\n', b);
        e = e == std::string::npos ? text.size() : e + 1;
        if (text.compare(b, 13, "figureResFile") != 0) out.append(text, b, e - b);
        b = e;
    }
    return out;
}

}  // namespace figurefix
