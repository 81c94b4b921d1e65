#pragma once
// cPath: a file name split once into its parts. The one path macro at its start is expanded,
// "/" becomes "\", and the text is split into drive, archive, folder, name and extension; the full
// path is rebuilt from those with "\" separators. A path reaches into a zip archive exactly when its
// folder part contains ".zip" (case-sensitive): everything up to and including the last such
// occurrence is the archive file, the rest the entry inside it. There is no search order and no
// fallback between archives and loose files.

#include "engine/base/String.h"

#include <vector>

class cPath {
public:
    cPath() = default;
    cPath(const cString& text) { Set(text.c_str()); }
    cPath(const char16_t* text) { Set(text); }
    cPath(const cPath& other) = default;
    cPath& operator=(const cPath& other) = default;

    // Splits and rebuilds from the text, replacing the content. A null text gives the empty path.
    void Set(const char16_t* text);

    // Expands the first macro named after the first "{" (one macro per path, expected at its start);
    // a text without "{" or without a known macro name comes back unchanged.
    static cString ResolveMacros(const cString& text);
    static void Split(const cString& text, cString& drive, cString& archive, cString& folder, cString& name,
                      cString& extension);
    static cString Make(const cString& drive, const cString& archive, const cString& folder,
                        const cString& name, const cString& extension);
    // The name inside the folder: full + name when the name starts with "." or the full path ends
    // with "\", else full + "\" + name.
    static cPath Join(const cPath& folder, const cString& name);
    static cPath Join(const cPath& folder, const char16_t* name) { return Join(folder, cString(name)); }

    const cString& GetFull() const { return m_full; }
    const cString& GetDrive() const { return m_drive; }     // letter without ":"
    const cString& GetArchive() const { return m_archive; } // without drive, up to "zip"
    const cString& GetFolder() const { return m_folder; }   // no leading or trailing "\"
    const cString& GetName() const { return m_name; }       // without extension
    const cString& GetExtension() const { return m_extension; }
    bool IsInArchive() const { return !m_archive.IsEmpty(); }

private:
    cString m_full;
    cString m_drive;
    cString m_archive;
    cString m_folder;
    cString m_name;
    cString m_extension;
};

cString AppendBackslash(const cString& text);
cString MakeBackslashString();

// The four path macros. Their values are process-wide and set once at start by InitSystemPaths
// (the shell calls it before cGame exists); tests may set them directly.
enum class ePathMacro { Exe, Static, App, User };
// "{ExePath}": the program's folder; "{StaticPath}": "data"; "{AppPath}": the all-users
// application-data folder (created if missing) + "\tarvendel\Quillmarsh"; "{UserPath}": the user's
// profile folder (empty when unknown). False when the application-data folder cannot be had:
// "{AppPath}" is then empty, never a relative folder, and nothing may be written through it.
bool InitSystemPaths();
const cString& GetPathMacro(ePathMacro macro);
void SetPathMacro(ePathMacro macro, const cString& value);
// The folders the program makes for itself in the application-data folder, outermost first: the
// vendor folder "...\tarvendel" and "{AppPath}" itself when "{AppPath}" has the form
// InitSystemPaths gives it; only "{AppPath}" otherwise (a test's folder, whose parent is not
// ours). Empty while "{AppPath}" is empty. What lies above them belongs to the user or the system.
std::vector<cString> GetOwnFolders();
