#pragma once
// cFileSystem: folder operations on disk (archives are not searched). One object holds at most one
// open enumeration; create a temporary object for the single tests. Listings never yield "." or
// "..". Not for use from more than one thread.

#include "engine/core/Path.h"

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
    // About the entry the enumeration last answered.
    bool FoundIsFolder() const;

    // Whether a file or folder of that full path exists.
    bool Exists(const cPath& path);
    bool IsFolder(const cPath& path);
    // Gives the Everyone group full access through the platform's access lists; true on success.
    bool GrantEveryoneAccess(const cPath& path);
    // Creates the folder with its missing parents, splitting the expanded text at "\" only. True
    // only when the folder itself was newly created (it then gets the Everyone access).
    bool CreateFolder(const cString& path);
    // Deletes the folder and everything in it; a symbolic link inside is removed, never followed.
    // Stops and answers false at the first entry that cannot be removed. An empty path is refused.
    bool DeleteFolder(const cPath& path);

private:
    struct FindState;
    std::unique_ptr<FindState> m_state;
};
