#pragma once
// cPlayerBase: what the middle layer knows of a player profile. The game object decides the
// concrete class (cMiddle::CreatePlayer); the middle layer owns the objects in its list and
// calls only these operations. Main thread only.

#include "engine/base/String.h"

#include <cstdint>

class cFileReplacement;

class cPlayerBase {
public:
    // The longest display name: what the profile windows' edit boxes take. A longer one in a
    // file is damage, and is cut to this.
    static constexpr int32_t kMaxNameLength = 20;

    virtual ~cPlayerBase() = default;
    // Reads the profile file; false when it cannot be read (the profile keeps its defaults).
    virtual bool LoadProfile() = 0;
    // Writes the profile file; false when the write failed (the old file is then kept).
    virtual bool SaveProfile() = 0;
    // Fills the map and garden scenes from the profile's progress files.
    virtual bool LoadProgressFiles() = 0;
    // Writes both progress files; false when there was nothing to write.
    virtual bool SaveProgressFiles() = 0;
    // As SaveProfile and SaveProgressFiles, but into a set of files that the caller replaces in
    // one run (cFileReplacement::Commit), so a profile's files are renamed together; false when
    // there was nothing to stage or a file could not be staged (the caller then keeps the old
    // set). A profile that cannot stage writes its files at once.
    virtual bool StageProfile(cFileReplacement& /*set*/) { return SaveProfile(); }
    virtual bool StageProgressFiles(cFileReplacement& /*set*/) { return SaveProgressFiles(); }
    // Deletes the profile's folder with everything in it.
    virtual bool DeleteProfileFiles() = 0;
    virtual const cString& GetDisplayName() const = 0;
    virtual cString CopyDisplayName() const = 0;
    // The folder under "{AppPath}/profile/" ("plr000").
    virtual const cString& GetFolderName() const = 0;
};
