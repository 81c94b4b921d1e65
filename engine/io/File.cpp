/*
 * Opens, reads, writes, measures and closes one file, on disk or inside a zip archive, behind a
 * single cFile record. Open picks the road from the path and sets m_kind only once the stream or
 * entry is ready; Read, GetSize and Close then branch on it. Archives go through minizip, whose
 * callbacks here work on a C stream that the record also holds. Plainly stored entries bypass
 * minizip once open: Open notes where their bytes begin and ReadStored takes them from that shared
 * stream. Close comes last, since it frees the record and nulls the handle.
 */
#include "engine/io/File.h"

#include "engine/base/Log.h"
#include "engine/io/FileSystem.h"

#include <windows.h>

#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace oxa {
// A zip failure inside cFile::Open: the log format (with at most one text argument) and its code.
struct cZipCatch {
    // Null on success, when Open logs nothing.
    const char16_t* format;
    int code;
    // Empty when the format holds no %s; Open chooses the matching Log call by that.
    cString argument;
};
} // namespace oxa

namespace {

// An open archive as minizip sees it: the stream and the buffer it reads through. minizip looks
// for the central directory by reading the archive's last 64 KiB backwards in 1 KiB steps (first
// for a zip64 locator, which most archives lack); with the default 4 KiB buffer every step costs
// a seek and a read of the system, with this one the steps are answered from memory.
struct ArchiveStream {
    static constexpr size_t kBuffer = size_t{1} << 16; // a power of two: reads stay block-aligned
    FILE* file = nullptr;
    // The C library works in this memory until the stream is closed, so the struct has to outlive
    // its FILE.
    char buffer[kBuffer];
};

FILE* FileOf(voidpf stream) {
    return static_cast<ArchiveStream*>(stream)->file;
}

// minizip reads the archive through the wide file calls, so archive paths take the same road
// (drive mapping, no folders) as every other file. The name passed through unzOpen2_64 is the
// archive's UTF-16 path; the opaque pointer is where the opened stream is noted for the record.
voidpf ZipOpen(voidpf opened, const void* filename, int mode) {
    // Any mode but plain reading answers null, which makes unzOpen2_64 fail.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || filename == nullptr) {
        return nullptr;
    }
    FILE* file = _wfopen(static_cast<const char16_t*>(filename), u"rb");
    if (file == nullptr) {
        return nullptr;
    }
    auto* stream = new ArchiveStream;
    stream->file = file;
    // setvbuf has to come before the first read or seek on the stream.
    setvbuf(file, stream->buffer, _IOFBF, ArchiveStream::kBuffer);
    // Points at the record's m_stream, so ReadStored later shares this FILE, and its position,
    // with minizip.
    if (opened != nullptr) {
        *static_cast<FILE**>(opened) = file;
    }
    return stream;
}
uLong ZipRead(voidpf, voidpf stream, void* buf, uLong size) {
    // A short count may mean the end or a failure; ZipError tells the two apart.
    return static_cast<uLong>(fread(buf, 1, size, FileOf(stream)));
}
uLong ZipWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}
ZPOS64_T ZipTell(voidpf, voidpf stream) {
    // ftell answers a long, so where long has 32 bits a position past 2147483647 cannot be told.
    // Its -1 is passed on as the unsigned type's all-ones value.
    const long pos = ftell(FileOf(stream));
    return pos < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(pos);
}
long ZipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    // fseek takes a long, and the cast below would turn a larger offset into a wrong position.
    // With a 32-bit long, 2147483648 is the first offset refused.
    if (offset > static_cast<ZPOS64_T>(LONG_MAX)) {
        return -1;
    }
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        whence = SEEK_CUR;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        whence = SEEK_END;
    }
    return fseek(FileOf(stream), static_cast<long>(offset), whence) == 0 ? 0 : -1;
}
int ZipClose(voidpf, voidpf stream) {
    auto* archive = static_cast<ArchiveStream*>(stream);
    const int result = fclose(archive->file); // before its buffer goes
    delete archive;
    return result;
}
int ZipError(voidpf, voidpf stream) {
    return ferror(FileOf(stream));
}

// Null when the archive cannot be opened or minizip finds no zip directory in it. ZipOpen fills
// *stream during this call, but the FILE belongs to minizip, which closes it through ZipClose.
unzFile OpenArchive(const cString& path, FILE** stream) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = ZipOpen;
    functions.zread_file = ZipRead;
    functions.zwrite_file = ZipWrite;
    functions.ztell64_file = ZipTell;
    functions.zseek64_file = ZipSeek;
    functions.zclose_file = ZipClose;
    functions.zerror_file = ZipError;
    functions.opaque = stream;
    return unzOpen2_64(path.c_str(), &functions);
}

// Folds ASCII only: bytes of a multi-byte UTF-8 character pass unchanged. "Art\A.PNG" and
// "art/a.png" both fold to "art/a.png".
char FoldName(char c) {
    if (c == '\\') {
        return '/';
    }
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Entry names compare without regard to ASCII case (minizip's case-insensitive rule), and "/"
// and "\" count as the same separator, so entries in sub-folders are found.
bool SameEntryName(const std::string& wanted, const char* name, size_t length) {
    // Folding maps one byte to one byte, so names of different lengths cannot match.
    if (wanted.size() != length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (FoldName(wanted[i]) != FoldName(name[i])) {
            return false;
        }
    }
    return true;
}

// Makes the entry whose name matches the current one; UNZ_OK or UNZ_END_OF_LIST_OF_FILE.
int LocateEntry(unzFile archive, const std::string& wanted) {
    // A stored name is at most 65535 bytes (a 16-bit length field); the buffer holds that and a
    // terminator, and only the length minizip reports is compared.
    std::vector<char> name(65536 + 1);
    // Walks the directory from its start, so of several matching entries the first wins. That
    // entry stays minizip's current one, which the calls after this in Open act on. An error
    // during the walk also answers as the end of the list, and Open reports it as not found.
    for (int err = unzGoToFirstFile(archive); err == UNZ_OK; err = unzGoToNextFile(archive)) {
        unz_file_info info{};
        if (unzGetCurrentFileInfo(archive, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                  nullptr, 0) != UNZ_OK) {
            return UNZ_END_OF_LIST_OF_FILE;
        }
        const size_t length = info.size_filename < name.size() ? info.size_filename : name.size();
        if (SameEntryName(wanted, name.data(), length)) {
            return UNZ_OK;
        }
    }
    return UNZ_END_OF_LIST_OF_FILE;
}

} // namespace

int cFile::Open(cFile*& file, const cPath& path, const char16_t* mode) {
    if (file != nullptr) {
        return FILE_ALREADY_OPEN;
    }
    if (path.GetFull().IsEmpty()) {
        return FILE_NOT_FOUND;
    }
    file = new cFile();
    // A null mode becomes U+0000, which neither road accepts, so it ends in FILE_BAD_MODE.
    const char16_t first = mode != nullptr ? mode[0] : u'\0';

    if (path.IsInArchive()) {
        if (first != u'r') {
            return FILE_BAD_MODE;
        }
        cString archivePath;
        if (!path.GetDrive().IsEmpty()) {
            archivePath = path.GetDrive() + u":\\";
        }
        archivePath += path.GetArchive();
        const cString entryName =
            cPath::Make(cString(), cString(), path.GetFolder(), path.GetName(), path.GetExtension());

        unzFile archive = nullptr;
        // Each step returns at the first failure. The archive handle is captured by reference, so
        // a failure after the archive opened still reaches the shared cleanup below.
        auto attempt = [&]() -> oxa::cZipCatch {
            archive = OpenArchive(archivePath, &file->m_stream);
            if (archive == nullptr) {
                return {u"ZIP file %s not found\n", FILE_CANNOT_OPEN, archivePath};
            }
            const std::string wanted = entryName.ToUtf8();
            if (wanted.empty() || LocateEntry(archive, wanted) != UNZ_OK) {
                return {u"File %s not found in ZIP file\n", FILE_NOT_FOUND, entryName};
            }
            unz_file_info info{};
            if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
                return {u"Internal error in ZIP file - couldn't get file info\n", FILE_ZIP_ERROR, cString()};
            }
            file->m_entrySize = info.uncompressed_size;
            if (unzOpenCurrentFile(archive) != UNZ_OK) {
                return {u"Internal error in ZIP file - couldn't open file\n", FILE_ZIP_ERROR, cString()};
            }
            // The data offset is known only after unzOpenCurrentFile has read the entry's local
            // header; 0 means there is none to use.
            const ZPOS64_T at = unzGetCurrentFileZStreamPos64(archive);
            // Method 0 is stored and flag bit 0 marks encryption. Any other entry keeps m_storedAt
            // at 0, which sends Read through minizip.
            if (info.compression_method == 0 && (info.flag & 1) == 0 && at != 0 &&
                file->m_stream != nullptr) {
                file->m_storedAt = at;
                // The smaller size wins if the two disagree: 100 compressed and 80 uncompressed
                // bytes give 80 to read.
                file->m_storedLeft = std::min<uint64_t>(info.compressed_size, info.uncompressed_size);
            }
            return {nullptr, FILE_OK, cString()};
        };
        const oxa::cZipCatch result = attempt();
        if (result.code == FILE_OK) {
            file->m_kind = KIND_ZIP;
            file->m_archive = archive;
            return FILE_OK;
        }
        if (result.argument.IsEmpty()) {
            Log(eLogColor::Warning, u"File", result.format);
        } else {
            Log(eLogColor::Warning, u"File", result.format, result.argument);
        }
        // unzClose also closes the stream m_stream points to, so the record is then just deleted,
        // without an fclose.
        if (archive != nullptr) {
            unzClose(archive);
        }
        delete file;
        file = nullptr;
        return result.code;
    }

    if (first != u'a' && first != u'r' && first != u'w') {
        return FILE_BAD_MODE;
    }
    FILE* stream = _wfopen(path.GetFull().c_str(), mode);
    if (stream == nullptr) {
        // Saved at once because logging and freeing may change errno; it is put back before
        // returning, for callers that describe the failure.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            Log(eLogColor::Warning, u"File", u"File %s not found on disk", path.GetFull());
        } else {
            Log(eLogColor::Warning, u"File", u"File %s cannot be opened: %s", path.GetFull(),
                DescribeFileError(error));
        }
        delete file;
        file = nullptr;
        errno = error;
        return FILE_NOT_FOUND;
    }
    file->m_kind = KIND_DISK;
    file->m_stream = stream;
    if (first == u'w' || first == u'a') {
        cFileSystem fs;
        // A refusal is only logged; the file is open by now and Open still succeeds.
        if (!fs.GrantEveryoneAccess(path)) {
            Log(eLogColor::Warning, u"File", u"File %s security info not changed", path.GetFull());
        }
    }
    return FILE_OK;
}

int cFile::OpenUserFile(cFile*& file, const cPath& path, eFileTrust& trust) {
    trust = eFileTrust::Own;
    if (file != nullptr) {
        return FILE_ALREADY_OPEN;
    }
    if (path.GetFull().IsEmpty() || path.IsInArchive()) {
        // No system call has failed here, so errno is set by hand to keep the promise that it says
        // why.
        errno = ENOENT;
        return FILE_NOT_FOUND;
    }
    PRIVACY_RESULT privacy = PRIVACY_OK;
    FILE* stream = OpenOwnFileW(path.GetFull().c_str(), &privacy);
    if (stream == nullptr) {
        return FILE_NOT_FOUND;
    }
    // Neither outcome stops the open; the caller learns of it through trust alone.
    trust = privacy == PRIVACY_OTHER_OWNER      ? eFileTrust::OtherOwner
            : privacy == PRIVACY_OPEN_TO_OTHERS ? eFileTrust::OpenToOthers
                                                : eFileTrust::Own;
    file = new cFile();
    file->m_kind = KIND_DISK;
    file->m_stream = stream;
    return FILE_OK;
}

cString DescribeFileError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return cString(u"not found");
        case EACCES:
        case EPERM:
            return cString(u"permission denied");
        case ELOOP:
            return cString(u"it is a symbolic link, which is not followed");
        case EISDIR:
            return cString(u"it is a folder");
        // ESPIPE, ENXIO and ENODEV stand here for the kind of object found at the path; the
        // system's own texts for them would mislead, ESPIPE's being about an illegal seek.
        case ESPIPE:
            return cString(u"it is a named pipe, not a file");
        case ENXIO:
            return cString(u"it is a socket, not a file");
        case ENODEV:
            return cString(u"it is a device, not a file");
        case ENOSPC:
            return cString(u"the disk is full");
        case EROFS:
            return cString(u"the file system is read-only");
        case ENAMETOOLONG:
            return cString(u"the path is too long");
        default:
            return cString::FromUtf8(std::strerror(error));
    }
}

void cFile::Close(cFile*& file) {
    if (file == nullptr) {
        return;
    }
    // The entry is closed before its archive. unzClose ends in ZipClose, which closes m_stream, so
    // an fclose here as well would close it twice. A record of kind None owns nothing and is only
    // freed.
    if (file->m_kind == KIND_ZIP) {
        unzCloseCurrentFile(file->m_archive);
        unzClose(file->m_archive);
    } else if (file->m_kind == KIND_DISK) {
        fclose(file->m_stream);
    }
    delete file;
    file = nullptr;
}

namespace {

void LogZipReadError() {
    Log(eLogColor::Warning, u"File", u"Internal error in ZIP file - couldn't read file");
}

} // namespace

size_t cFile::ReadStored(cFile& file, void* buffer, size_t total) {
    // Caps the request at what the entry still holds: with 100 bytes left, reads of 64 give 64,
    // then 36, then 0.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(total, file.m_storedLeft));
    if (wanted == 0) {
        return 0;
    }
    // minizip left the stream after the entry's header; nothing moves it while the entry is open.
    if (!file.m_storedPositioned) {
        // Only the first read seeks; later ones go on from where the stream stands. A failed seek
        // leaves m_storedLeft alone, so the next call tries again.
        if (file.m_storedAt > static_cast<uint64_t>(LONG_MAX) ||
            fseek(file.m_stream, static_cast<long>(file.m_storedAt), SEEK_SET) != 0) {
            LogZipReadError();
            return 0;
        }
        file.m_storedPositioned = true;
    }
    const size_t n = fread(buffer, 1, wanted, file.m_stream);
    file.m_storedLeft -= n;
    // An archive cut inside the entry is a read error, as minizip reports it.
    if (n < wanted) {
        // Ends the entry, so later reads answer 0 without touching the stream or logging again.
        file.m_storedLeft = 0;
        LogZipReadError();
        return 0;
    }
    return n;
}

size_t cFile::Read(cFile* file, size_t count, void* buffer, size_t size) {
    if (file == nullptr || size == 0 || count == 0 || buffer == nullptr) {
        return 0;
    }
    if (file->m_kind == KIND_DISK) {
        return fread(buffer, size, count, file->m_stream);
    }
    if (file->m_kind != KIND_ZIP) {
        return 0;
    }
    // Keeps count * size from wrapping round to a small total; the caller then gets fewer items
    // than asked.
    if (count > SIZE_MAX / size) {
        count = SIZE_MAX / size;
    }
    const size_t total = count * size;
    if (file->m_storedAt != 0) {
        return ReadStored(*file, buffer, total) / size;
    }
    size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < total) {
        // unzReadCurrentFile answers an int, so a chunk stays at 1 GiB, which fits one. A request
        // for 3 GiB takes at least three rounds.
        const size_t chunk = total - done < (1u << 30) ? total - done : (1u << 30);
        const int n = unzReadCurrentFile(file->m_archive, out + done, static_cast<unsigned>(chunk));
        if (n < 0) {
            LogZipReadError();
            // Chunks already in the buffer are not counted: a failure anywhere makes the whole
            // read answer 0.
            return 0;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Only whole items count. With size 4 and 10 bytes left the answer is 2, though the last 2
    // bytes have been consumed too.
    return done / size;
}

size_t cFile::Write(cFile* file, size_t count, const void* buffer, size_t size) {
    if (file == nullptr || file->m_kind != KIND_DISK || size == 0 || buffer == nullptr) {
        return 0;
    }
    // Success means the stream took the items; they may still sit in its buffer until Flush,
    // Commit or Close.
    return fwrite(buffer, size, count, file->m_stream);
}

void cFile::Flush(cFile* file) {
    // The result of fflush is dropped; a caller that must know uses Commit.
    if (file != nullptr && file->m_kind == KIND_DISK) {
        fflush(file->m_stream);
    }
}

bool cFile::Commit(cFile* file) {
    if (file == nullptr || file->m_kind != KIND_DISK) {
        return false;
    }
    // The order matters: _commit covers only what the system already has, so the stream's buffer
    // goes first. If that fails, _commit is not tried.
    return fflush(file->m_stream) == 0 && _commit(_fileno(file->m_stream)) == 0;
}

int64_t cFile::GetSize(cFile* file) {
    if (file == nullptr) {
        return 0;
    }
    if (file->m_kind == KIND_ZIP) {
        return static_cast<int64_t>(file->m_entrySize);
    }
    if (file->m_kind != KIND_DISK) {
        return 0;
    }
    // Measures by seeking to the end, then returns to the saved position; OpenWithSize calls this
    // just before ReadBlock, which would otherwise start at the end and get nothing. A failure
    // answers 0, which looks like an empty file to callers.
    const long saved = ftell(file->m_stream);
    if (saved < 0 || fseek(file->m_stream, 0, SEEK_END) != 0) {
        return 0;
    }
    const long end = ftell(file->m_stream);
    fseek(file->m_stream, saved, SEEK_SET);
    return end < 0 ? 0 : static_cast<int64_t>(end);
}
