#pragma once
// cFileSystem: folder operations on disk (archives are not searched). One object holds at most one
// open enumeration; create a temporary object for the single tests. Listings never yield "." or
// "..". Not for use from more than one thread.

#include "engine/base/Path.h"

#include <cstdint>
#include <memory>

class cFileSystem {
public:
    cFileSystem();
    ~cFileSystem();
    cFileSystem(const cFileSystem&) = delete;
    cFileSystem& operator=(const cFileSystem&) = delete;

    // The first entry of the folder as a path inside it, or an empty path when it has none (or is
    // no folder). Starts a new enumeration, closing an open one.
    cPath FindFirst(const cPath& folder);
    // The next entry, or an empty path at the end. Callers loop until GetFull() is empty.
    cPath FindNext();
    // About the entry the enumeration last answered (a symbolic link counts as what it leads to,
    // and is a link too).
    bool FoundIsFolder() const;
    bool FoundIsLink() const;

    // Whether a file or folder of that full path exists.
    bool Exists(const cPath& path);
    bool IsFolder(const cPath& path);
    // Gives the Everyone group full access through the platform's access lists; true on success.
    bool GrantEveryoneAccess(const cPath& path);
    // Creates the folder with its missing parents, splitting the expanded text at "\" only. True
    // only when the folder itself was newly created (it then gets the Everyone access).
    bool CreateFolder(const cString& path);
    // The per-user folders stay the user's alone, so that no other local user can plant a script
    // the program runs. A folder of ours that group or others may write is closed to them (0700
    // under the stand-in); true when it is private now or does not exist. False, with the reason
    // in problem, when it is not a folder, belongs to another user or cannot be changed.
    bool MakeFolderPrivate(const cPath& folder, cString& problem);
    // Whether a file may be run as the user's own: a regular file of the user's that nobody else
    // may write. False, with the reason in problem, otherwise (also when it does not exist).
    bool IsPrivateFile(const cPath& file, cString& problem);

    // Deletes the folder and everything in it; a symbolic link inside is removed, never followed.
    // Stops and answers false at the first entry that cannot be removed. An empty path is refused.
    bool DeleteFolder(const cPath& path);

private:
    struct FindState;
    std::unique_ptr<FindState> m_state;
};

// The platform's text for an error code from GetLastError, without its line end; "error N" when
// the platform has none.
cString SystemErrorText(uint32_t code);
