// The boxes of what went wrong in the core.
#include "app/showfailures.h"

#include <string>

#include "platform/platform.h"

void ShowFailures(const Failures& said, const char* named) {
    for (const Failure& f : said) {
        std::string text = failuretext(f);
        if (named && f.line > 0) text = std::string(named) + " can't be read:\n" + text;
        plat::Warn(nullptr, text.c_str(), failurecaption(f).c_str());
    }
}
