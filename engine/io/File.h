#pragma once
// cFile: one open file, either a disk file or one entry of a zip archive (read only), chosen by
// the path's archive part alone. Callers hold a cFile* that is null while closed, and keep a
// cFileGuard on it so that every way out of a loader closes it.
//
// Results of Open (shared by every loader built on the file layer):
//   0 success; 1 not found on disk, not found in the archive, or empty path; 2 archive cannot be
//   opened; 3 bad open mode (the handle then holds a record of kind None, for the guard to close);
//   4 internal zip error; 5 the handle is already open.
// Failures are logged as warnings with the sender "File"; nothing throws. A disk file that cannot
// be opened leaves errno as the platform's open set it, for callers that say why.

#include "engine/base/Path.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The file layer's result codes; the loaders built on it answer eLoadResult (LoadResult.h).
enum eFileResult : int {
    FILE_OK = 0,
    FILE_NOT_FOUND = 1,
    FILE_CANNOT_OPEN = 2,
    FILE_BAD_MODE = 3,
    FILE_ZIP_ERROR = 4,
    FILE_ALREADY_OPEN = 5,
};

// Whose a per-user file is: the user's own and closed to others, or not. Such a file is data,
// never run, so it is read all the same; the reader says so.
enum class eFileTrust { Own, OtherOwner, OpenToOthers };

class cFile {
public:
    enum eKind : int32_t { KIND_NONE = 0, KIND_DISK = 1, KIND_ZIP = 2 };

    // mode: "rb", "wb", "r", "w", "a"... An archive entry opens only with a mode beginning with "r".
    // Opening a disk file for writing or appending grants Everyone access to it. Nothing waits in
    // the open: a disk file read must be a regular file, and anything else (a named pipe, a
    // device) is refused as not found, logged with its path and what it is.
    static int Open(cFile*& file, const cPath& path, const char16_t* mode);
    // Closes the entry and its archive, or the disk stream; frees the record; file = null.
    // A per-user file (profiles, counters, progress) opened for reading as the program wrote it:
    // the entry itself, never through a symbolic link, and only a regular file. 0, or
    // FILE_NOT_FOUND with errno saying why (ENOENT; ELOOP a link, EISDIR a folder, ESPIPE a named
    // pipe, ENXIO a socket, ENODEV a device). Nothing is logged: the caller says why in its own
    // words.
    static int OpenUserFile(cFile*& file, const cPath& path, eFileTrust& trust);
    static void Close(cFile*& file);
    static void CloseIfOpen(cFile*& file) { Close(file); }

    // Reads up to count items of size bytes; answers whole items read (0 for a null handle, a
    // record of kind None, a size of 0 or a zip read error, which is logged).
    static size_t Read(cFile* file, size_t count, void* buffer, size_t size);
    // Disk files only: writes count items of size bytes, answers whole items written; 0 otherwise.
    static size_t Write(cFile* file, size_t count, const void* buffer, size_t size);
    static void Flush(cFile* file);
    // Disk files only: flushes the stream and asks the system to put its data on the disk; true
    // when both succeeded.
    static bool Commit(cFile* file);
    // Bytes: the entry's uncompressed size, or the disk file's length (its position kept); 0 otherwise.
    static int64_t GetSize(cFile* file);

    eKind GetKind() const { return m_kind; }

    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;

private:
    cFile() = default;
    ~cFile() = default;
    // A stored entry's read of up to total bytes; bytes read, 0 on a read error (logged).
    static size_t ReadStored(cFile& file, void* buffer, size_t total);

    eKind m_kind = KIND_NONE;
    void* m_archive = nullptr; // minizip unzFile, kind zip
    uint64_t m_entrySize = 0;  // uncompressed size from the entry information, kind zip
    FILE* m_stream = nullptr;  // kind disk; kind zip: the archive's own stream, which minizip reads
    // A stored (not compressed, not encrypted) entry is read straight from the archive's stream
    // into the caller's buffer, without minizip's copy through its own buffer: where its bytes
    // begin (0 for any other entry) and how many are still to come.
    uint64_t m_storedAt = 0;
    uint64_t m_storedLeft = 0;
    bool m_storedPositioned = false;
};

// Why a disk file could not be opened, in words, from the errno value the open left: "not found",
// "permission denied", "it is a symbolic link, which is not followed", "it is a folder", "it is a
// named pipe, not a file", "the disk is full"...
cString DescribeFileError(int error);

// Closes the handle, if it is still open, when the scope ends.
class cFileGuard {
public:
    explicit cFileGuard(cFile*& file) : m_file(file) {}
    ~cFileGuard() { cFile::CloseIfOpen(m_file); }
    cFileGuard(const cFileGuard&) = delete;
    cFileGuard& operator=(const cFileGuard&) = delete;

private:
    cFile*& m_file;
};
