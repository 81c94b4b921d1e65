#pragma once
// Shared by the benchmarks that run the game's code over the built data folder: the Windows form
// of a path as the engine takes it, and the path macros set for a run.

#include "engine/base/Path.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// "/a/b" -> "Z:\a\b", the drive the compatibility layer maps to the root.
inline cString WinForm(const std::string& posix) {
    std::string s = "Z:" + posix;
    std::replace(s.begin(), s.end(), '/', '\\');
    return cString(std::u16string(s.begin(), s.end()).c_str());
}

// A temporary folder /tmp/<prefix>XXXXXX for the per-user files, and the data folder as the
// static path; answers the temporary folder (the caller removes it), empty when none was made.
inline std::string UseDataFolder(const char* prefix, const std::string& data) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    SetPathMacro(ePathMacro::App, WinForm(pattern + "/app"));
    SetPathMacro(ePathMacro::Static, WinForm(data));
    return pattern;
}
