// Failures as values, and how they read.
#include "mesh/failure.h"

#include <cstdio>

Failure nomemory(const char* what) { return Failure{std::string(), what, 0, std::string(), std::string()}; }

Failure filefailure(const char* file, const char* why, const std::string& sys) {
    return Failure{file, why, 0, std::string(), sys};
}

Failure badline(const char* file, long long line, const char* why, const char* b, size_t n) {
    return Failure{file, why, line, shownline(b, n), std::string()};
}

// The bytes from b[i] that a terminal takes as one control: a control byte,
// DEL, ESC with the sequence it starts (a CSI's parameters and final byte,
// or the one byte after it that ends it), a C1 control in UTF-8; 0 for none.
static size_t control(const unsigned char* b, size_t i, size_t n) {
    unsigned char c = b[i];
    if (c == 27) {
        size_t k = i + 1;
        if (k < n && b[k] == '[') {
            for (k++; k < n && b[k] >= 0x20 && b[k] <= 0x3F; k++) {
            }
            return (k < n && b[k] >= 0x40 && b[k] <= 0x7E ? k + 1 : k) - i;
        }
        return k < n && b[k] >= 0x30 && b[k] <= 0x7E ? 2 : 1;
    }
    if (c < 32 || c == 127) return 1;
    if (c == 0xC2 && i + 1 < n && b[i + 1] >= 0x80 && b[i + 1] <= 0x9F) return 2;
    return 0;
}

std::string shownline(const char* text, size_t n) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    std::string s;
    s.reserve(n < SHOWNLINE ? n : SHOWNLINE);
    size_t i = 0;
    while (i < n && s.size() < SHOWNLINE) {
        size_t k = control(b, i, n);
        if (k == 0) s += char(b[i++]);
        else if (k == 2 && b[i] == 0xC2) s += ' ', i += 2;  // one character
        else s.append(k, ' '), i += k;
    }
    if (i >= n && s.size() <= SHOWNLINE) return s;
    // note: cut where no character of several bytes is split
    size_t cut = SHOWNLINE - 3;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) cut--;
    s.resize(cut);
    return s + "...";
}

std::string listnames(const std::vector<std::string>& names) {
    size_t n = names.size() > LISTEDNAMES ? LISTEDNAMES : names.size();
    std::string s;
    for (size_t i = 0; i < n; i++) s += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    if (n < names.size()) s += " and " + std::to_string(names.size() - n) + " more";
    return s;
}

std::string failuretext(const Failure& f) {
    if (f.line > 0) return f.text;
    return f.memory() ? std::string(NOMEMORY) : f.file;
}

std::string failurecaption(const Failure& f) {
    if (f.line > 0) {
        char caption[64];
        snprintf(caption, sizeof caption, "line %lld is bad: ", f.line);
        return caption + f.why;
    }
    return f.sys.empty() ? f.why : f.why + ": " + f.sys;
}

static thread_local Failures* sink = nullptr;

Shortfalls::Shortfalls(Failures& said) : was(sink) { sink = &said; }
Shortfalls::~Shortfalls() { sink = was; }

void shortfall(const char* what) {
    if (sink) sink->push_back(nomemory(what));
}
