#pragma once
// Inside compat/win32 only: the mapping between the Windows-form UTF-16 paths the engine uses and
// POSIX UTF-8 paths, and the UTF conversions behind it.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace compat_files {

// One code point (at most 0x10FFFF, not a surrogate) appended in UTF-8 or UTF-16; the callers
// decide what to do with text that is not valid.
void AppendUtf8(std::string& out, uint32_t c);
void AppendUtf16(std::u16string& out, uint32_t c);

// Strict conversions: a lone surrogate or a byte sequence that is not UTF-8 answers false.
bool Utf16ToUtf8(std::u16string_view in, std::string& out);
bool Utf8ToUtf16(std::string_view in, std::u16string& out);

// "Z:\a\b" -> "/a/b"; "a\b" -> "a/b"; "\a" -> "/a". False (and error set) for a null or empty
// path, another drive letter, or text that is not valid UTF-16.
bool ToPosixPath(const WCHAR* path, std::string& out);
// "/a/b" -> "Z:\a\b"; "a/b" -> "a\b". False for bytes that are not UTF-8 and for a "\", which
// the Windows form would read as a separator.
bool ToWindowsPath(std::string_view posix, std::u16string& out);

// mkdir -p of a POSIX path, new folders 0700; true when the folder exists afterwards (errno
// ENOTDIR when something else is in its place).
bool MakeFolders(const std::string& path);

// Why a POSIX folder cannot serve as a known folder (empty, relative, not UTF-8, holding a "\",
// or too long for MAX_PATH in Windows form), or null when it can.
const char* FolderUnusable(const std::string& posix);
// The per-user data folder by the XDG base-directory rules: $XDG_DATA_HOME when it is usable
// (otherwise it is ignored with a warning on stderr), else $HOME/.local/share, HOME from the
// password database when unset. False (with a warning) when neither is usable.
bool DataFolder(std::string& out);

// errno value -> Win32 error code.
DWORD Win32ErrorFromErrno(int error);

} // namespace compat_files
