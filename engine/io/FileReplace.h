#pragma once
// Crash-safe replacement of disk files. Every file the program rewrites (the settings script,
// profiles, the profile counter, level files) goes through here: the new bytes are written to a
// temporary file beside the target ("<target>.tmp"), flushed to the disk, then renamed over the
// target in one step and the folder entry flushed too. A crash at any point leaves either the
// old file or the new one, never a mix; a temporary left by a crash is overwritten by the next
// save and never read.
//
// cFileReplacement stages several files first and replaces them only when every one was
// written, so a set of files (the levels, a profile's files) is never left half old and half new
// by a failed write; a crash can still split a set, but only during the renames of Commit, which
// follow each other with nothing else in between. Main thread only; nothing throws.

#include "engine/base/Path.h"

#include <cstddef>
#include <vector>

class cFileReplacement {
public:
    cFileReplacement() = default;
    // Removes every temporary that was staged and not committed.
    ~cFileReplacement();
    cFileReplacement(const cFileReplacement&) = delete;
    cFileReplacement& operator=(const cFileReplacement&) = delete;

    // Writes the bytes to the target's temporary and flushes them to the disk. 0 on success;
    // otherwise (a warning logged, the temporary removed, nothing staged) 2 when the target is
    // inside an archive or the temporary cannot be created, 4 when it cannot be written or
    // flushed.
    int Stage(const cPath& target, const void* data, size_t size);
    // What Commit does after a rename that fails: stop there (the temporaries not yet renamed
    // are removed), or go on with the others (files that do not depend on each other).
    enum class eAfterFailure { Stop, GoOn };
    // Renames every staged temporary over its target in staging order, each folder flushed to
    // the disk once, with the last rename into it. False when a rename failed (logged).
    bool Commit(eAfterFailure after = eAfterFailure::Stop);
    // Removes the staged temporaries; the targets stay as they were.
    void Abandon();

    // The temporary that Stage writes for a target.
    static cPath TemporaryOf(const cPath& target);

    // Tests only: called after all staged files are written and flushed, just before the first
    // rename (a test can end the process there, or remove a temporary to make the rename fail).
    using BeforeRenameHook = void (*)(const cPath& target);
    static void SetBeforeRenameHook(BeforeRenameHook hook);

private:
    std::vector<cPath> m_targets;
};

// One file: Stage, then Commit. 0 success, 2 the temporary could not be opened, 4 it could not
// be written or flushed, or the rename failed; the target keeps its old content on every failure.
int ReplaceFile(const cPath& target, const void* data, size_t size);

// A per-user file that was read and found damaged: logs it as a warning of the sender with its
// path and why, and moves it aside to "<file>.damaged" (an older one there is replaced), so that
// the next save does not overwrite what a player may still want back. True when it was moved.
bool SetAsideDamaged(const char16_t* sender, const cPath& file, const cString& reason);
// "<file>.damaged".
cPath DamagedOf(const cPath& file);
