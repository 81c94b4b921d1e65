/*
 * Each target's new bytes go to a temporary first, and the targets change only in a later pass of
 * renames. m_targets ties the steps together: Stage appends a target once its temporary is
 * complete, Commit takes entries off as their renames are dealt with, and Abandon deletes the
 * temporaries of whatever is left. The destructor ends in Abandon, so a set dropped half way
 * cleans up after itself. ReplaceFile runs the same path for one file, while SetAsideDamaged is a
 * plain rename that stages nothing.
 */
#include "engine/io/FileReplace.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/io/File.h"
#include "engine/io/FileSystem.h"
#include "engine/io/LoadResult.h"

#include <windows.h>

#include <string>

namespace {

cFileReplacement::BeforeRenameHook g_beforeRename = nullptr;

void Warn(const char16_t* format, const cString& path) {
    Log(eLogColor::Warning, u"cFileReplacement", format, path);
}

// The folder part of a target's full path.
std::u16string FolderOf(const cPath& target) {
    const std::u16string& full = target.GetFull().Text();
    const size_t slash = full.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : full.substr(0, slash);
}

// Why a rename onto the target failed, in words.
cString RenameProblem(const cPath& target) {
    // Read before IsFolder runs, because its file search can overwrite the thread's last error.
    const DWORD error = GetLastError();
    return cFileSystem().IsFolder(target) ? cString(u"a folder is in its place") : SystemErrorText(error);
}

// 0, or the result codes of ReplaceFile.
int WriteTemporary(const cPath& temporary, const void* data, size_t size) {
    cFile* file = nullptr;
    cFileGuard guard(file);
    cFile::Open(file, temporary, u"wb");
    if (file == nullptr || file->GetKind() != cFile::KIND_DISK) {
        return LOAD_NOT_OPENED;
    }
    // Zero bytes is valid input: Write is skipped and the temporary stays an empty file.
    if (size > 0 && cFile::Write(file, size, data, 1) != size) {
        Warn(u"%s not fully written", temporary.GetFull());
        return LOAD_FAILED;
    }
    // The flush has to come before the rename; otherwise the new name could reach the disk ahead
    // of the bytes, and a crash would leave a broken target.
    if (!cFile::Commit(file)) {
        Warn(u"%s not flushed to disk", temporary.GetFull());
        return LOAD_FAILED;
    }
    // Closed before success is reported, since an open handle can make the later rename fail.
    cFile::Close(file);
    return 0;
}

int StageOne(const cPath& target, const void* data, size_t size) {
    if (target.GetFull().IsEmpty() || target.IsInArchive()) {
        Warn(u"Cannot replace %s", target.GetFull());
        return LOAD_NOT_OPENED;
    }
    const cPath temporary = cFileReplacement::TemporaryOf(target);
    const int result = WriteTemporary(temporary, data, size);
    if (result != 0) {
        DeleteFileW(temporary.GetFull().c_str());
    }
    return result;
}

} // namespace

cFileReplacement::~cFileReplacement() {
    Abandon();
}

cPath cFileReplacement::TemporaryOf(const cPath& target) {
    return cPath(target.GetFull() + u".tmp");
}

void cFileReplacement::SetBeforeRenameHook(BeforeRenameHook hook) {
    g_beforeRename = hook;
}

int cFileReplacement::Stage(const cPath& target, const void* data, size_t size) {
    const int result = StageOne(target, data, size);
    // A failed Stage adds nothing, so files staged earlier stay ready for Commit. Stage a target
    // once per set, because two entries would share one temporary.
    if (result == 0) {
        m_targets.push_back(target);
    }
    return result;
}

bool cFileReplacement::Commit(eAfterFailure after) {
    if (g_beforeRename != nullptr && !m_targets.empty()) {
        g_beforeRename(m_targets.front());
    }
    size_t done = 0;
    bool ok = true;
    for (; done < m_targets.size(); ++done) {
        const cPath& target = m_targets[done];
        const cPath temporary = TemporaryOf(target);
        // A folder is flushed once, with the last rename into it: the renames of a set follow
        // each other with as little as possible in between, which is where a kill splits a set.
        bool lastInFolder = true;
        // With targets a\1, a\2 and b\3, the first finds a\2 later in the list and is renamed
        // without write-through; the other two get it. Folders are compared as text, so two
        // spellings of one folder cost only an extra flush.
        for (size_t later = done + 1; later < m_targets.size() && lastInFolder; ++later) {
            lastInFolder = FolderOf(m_targets[later]) != FolderOf(target);
        }
        const DWORD flags = MOVEFILE_REPLACE_EXISTING | (lastInFolder ? MOVEFILE_WRITE_THROUGH : 0);
        if (!MoveFileExW(temporary.GetFull().c_str(), target.GetFull().c_str(), flags)) {
            Log(eLogColor::Warning, u"cFileReplacement", u"Cannot replace %s: %s", target.GetFull(),
                RenameProblem(target));
            ok = false;
            // Breaking leaves done at the failed entry. If the second of three fails, done is 1
            // and Abandon below removes temporaries two and three; the first target keeps its new
            // content.
            if (after == eAfterFailure::Stop) {
                break;
            }
            DeleteFileW(temporary.GetFull().c_str());
        }
    }
    // Entries before done were renamed or had their temporary deleted, so they leave the list
    // before Abandon walks it. In both modes the object ends empty and can stage a new set.
    m_targets.erase(m_targets.begin(), m_targets.begin() + static_cast<std::ptrdiff_t>(done));
    Abandon();
    return ok;
}

void cFileReplacement::Abandon() {
    for (const cPath& target : m_targets) {
        DeleteFileW(TemporaryOf(target).GetFull().c_str());
    }
    m_targets.clear();
}

int ReplaceFile(const cPath& target, const void* data, size_t size) {
    cFileReplacement replacement;
    const int staged = replacement.Stage(target, data, size);
    if (staged != 0) {
        return staged;
    }
    // A failed rename shares code 4 with a failed write; by then Commit has removed the temporary.
    return replacement.Commit() ? 0 : 4;
}

cPath DamagedOf(const cPath& file) {
    return cPath(file.GetFull() + u".damaged");
}

bool SetAsideDamaged(const char16_t* sender, const cPath& file, const cString& reason) {
    const cPath aside = DamagedOf(file);
    if (MoveFileExW(file.GetFull().c_str(), aside.GetFull().c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Log(eLogColor::Warning, sender, u"%s",
            FormatString(u"%s is damaged (%s); moved aside to %s", file.GetFull(), reason, aside.GetFull()));
        return true;
    }
    // The reason is asked about the destination, since a folder named like the aside file would
    // block the rename.
    Log(eLogColor::Warning, sender, u"%s",
        FormatString(u"%s is damaged (%s); not moved aside: %s", file.GetFull(), reason,
                     RenameProblem(aside)));
    return false;
}
