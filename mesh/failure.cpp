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

std::string shownline(const char* b, size_t n) {
    std::string s(b, n < SHOWNLINE ? n : SHOWNLINE);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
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
