// Replacing a file whole: what is written goes to a scratch file beside the
// real target and takes its place only when complete, so that a failure
// leaves an existing file untouched.
#pragma once

#include <filesystem>

// Where writing to name really goes: the file that a symbolic link names, so
// that the link stays. direct is set when that is no plain file (a device, a
// pipe): it cannot be replaced and is written by the name given. Empty when
// a link cannot be followed.
std::filesystem::path replacetarget(const char* name, bool& direct);

// Puts the finished file tmp in target's place, keeping the permissions of
// the file it replaces. On failure tmp is removed and 0 returned.
int replacefile(const std::filesystem::path& tmp, const std::filesystem::path& target);
