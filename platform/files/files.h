// Files by name, the same on every system: names are UTF-8 (on Linux, bytes
// as they are). On Windows each call is the wide-character one, so that any
// name Windows allows can be opened and written, whatever the code page.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace plat {

// fopen by name.
FILE* Fopen(const char* name, const char* mode);

// Makes the file name and opens it for binary writing; null when it cannot,
// with errno EEXIST when something of that name is there already.
FILE* FopenNew(const char* name);

// Nonzero when this user may write the existing file name (on Windows: it
// has no read-only attribute).
int MayWrite(const char* name);

// A name as a path of the standard library, and a path as a name.
std::filesystem::path PathOf(const char* name);
std::string NameOf(const std::filesystem::path& p);

// The program's arguments as names: argv itself, except on Windows, where
// they come again from the wide command line as UTF-8 (kept for the run).
char** Arguments(int argc, char** argv);

#ifdef _WIN32
// UTF-8 and the wide characters of the Windows calls; what does not convert
// gives an empty string.
std::wstring Wide(const char* s);
std::string Utf8(const wchar_t* w);
#endif

}  // namespace plat
