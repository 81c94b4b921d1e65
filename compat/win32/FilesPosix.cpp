// The wide-character CRT and Win32 file calls over POSIX.

#include "FilesPath_local.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace compat_files {

// The lead byte's prefix gives the length, and each byte after it carries six bits. U+20AC takes
// the three-byte branch and becomes 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, uint32_t c) {
    if (c >= 0x10000) {
        // The 20 bits left after the subtraction are split ten and ten: U+1F600 leaves 0xF600,
        // which gives 0xD83D and 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// On failure out keeps what was converted before the bad unit. ToPosixPath and ToWindowsPath
// therefore convert into a local string and assign their result only on success.
bool Utf16ToUtf8(std::u16string_view in, std::string& out) {
    out.clear();
    // Three bytes per unit is the worst case, since a surrogate pair is two units but only four
    // bytes.
    out.reserve(in.size() * 3);
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) {
                return false;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(in[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        AppendUtf8(out, c);
    }
    return true;
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const uint8_t b = static_cast<uint8_t>(in[i]);
        uint32_t c;
        size_t extra;
        // The smallest code point that needs this length. The check after decoding uses it to
        // reject overlong forms: 0xC0 0xAF would decode to 0x2F, a "/", but 0x2F is below 0x80.
        uint32_t min;
        if (b < 0x80) {
            c = b;
            extra = 0;
            min = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // text is refused before it is read.
        if (extra > 0 && i + extra >= in.size()) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t cont = static_cast<uint8_t>(in[i + k]);
            if ((cont & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (cont & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        AppendUtf16(out, c);
        i += extra + 1;
    }
    return true;
}

// Failures set errno for the CRT-style callers and the last error for the Win32 ones.
// GetFileAttributesW leaves the last error as set here, while CreateDirectoryW, RemoveDirectoryW
// and DeleteFileW derive theirs again from errno.
bool ToPosixPath(const WCHAR* path, std::string& out) {
    if (path == nullptr) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::u16string_view text(path);
    if (text.empty()) {
        errno = ENOENT;
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    bool absolute = false;
    if (text.size() >= 2 && text[1] == u':') {
        if (text[0] != u'Z' && text[0] != u'z') {
            errno = ENOENT;
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
        text.remove_prefix(2);
        absolute = true;
    }
    std::string utf8;
    if (!Utf16ToUtf8(text, utf8)) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // Replacing single bytes works because every byte of a multi-byte UTF-8 character is 0x80 or
    // above, so none can be mistaken for a "\".
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    // A drive letter always means the root, as there is no current folder per drive: "Z:" becomes
    // "/" and "Z:a" becomes "/a".
    if (absolute && (utf8.empty() || utf8[0] != '/')) {
        utf8.insert(utf8.begin(), '/');
    }
    out = std::move(utf8);
    return true;
}

bool ToWindowsPath(std::string_view posix, std::u16string& out) {
    std::u16string text;
    if (posix.find('\\') != std::string_view::npos || !Utf8ToUtf16(posix, text)) {
        return false;
    }
    std::replace(text.begin(), text.end(), u'/', u'\\');
    // Only an absolute path gets the drive letter. An empty path converts to an empty one and
    // counts as success, unlike in ToPosixPath.
    if (!text.empty() && text[0] == u'\\') {
        text.insert(0, u"Z:");
    }
    out = std::move(text);
    return true;
}

// Values not listed, such as EACCES, EPERM and EXDEV, all come out as ERROR_ACCESS_DENIED.
DWORD Win32ErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case ELOOP:
            return ERROR_STOPPED_ON_SYMLINK;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

} // namespace compat_files

using namespace compat_files;

namespace {

// Windows attributes of an entry, described by lstat; a symbolic link takes its target's kind
// and the reparse-point bit, so callers can refuse to descend through it.
bool DescribeEntry(int dirFd, const char* name, _wfinddata_t& data) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    unsigned attrib = 0;
    if (S_ISLNK(st.st_mode)) {
        attrib |= FILE_ATTRIBUTE_REPARSE_POINT;
        struct stat target {};
        // When the target cannot be reached, st keeps describing the link itself, so a dangling
        // link is still found and is not taken for a folder.
        if (fstatat(dirFd, name, &target, 0) == 0) {
            st = target;
        }
    }
    if (S_ISDIR(st.st_mode)) {
        attrib |= _A_SUBDIR;
    }
    // Only the owner's write bit counts, not whether this process could really write.
    if ((st.st_mode & S_IWUSR) == 0) {
        attrib |= _A_RDONLY;
    }
    data.attrib = attrib;
    // This is the time of the last inode change, which a chmod also moves; struct stat has no
    // portable creation time.
    data.time_create = static_cast<int64_t>(st.st_ctime);
    data.time_access = static_cast<int64_t>(st.st_atime);
    data.time_write = static_cast<int64_t>(st.st_mtime);
    data.size = S_ISDIR(st.st_mode) ? 0 : static_cast<_fsize_t>(static_cast<uint64_t>(st.st_size));
    return true;
}

struct FoundEntry {
    std::string sortKey; // ASCII case-folded UTF-8
    std::string utf8;
    _wfinddata_t data;
};

// A snapshot: the entries are read and described when the search starts, so later changes in the
// folder do not show and no descriptor stays open between calls. next is the index of the entry
// _wfindnext hands out.
struct Search {
    std::vector<FoundEntry> entries;
    size_t next = 0;
};

// Guards the map, the handle counter and the position inside each registered Search.
std::mutex g_searchLock;
std::map<intptr_t, std::unique_ptr<Search>> g_searches;
// Handles count up from 1 and are not reused, so a closed one is not mistaken for a newer search,
// and -1 stays free to mean failure.
intptr_t g_nextHandle = 1;

bool HasWildcard(std::u16string_view s) {
    return s.find_first_of(u"*?") != std::u16string_view::npos;
}

// Compares UTF-16 units exactly, case included. A "?" takes one unit, so a character stored as a
// surrogate pair needs two.
bool GlobMatch(std::u16string_view pattern, std::u16string_view name) {
    // "*.*" also matches names without a dot, as on Windows; the loop below would demand one.
    if (pattern == u"*" || pattern == u"*.*") {
        return true;
    }
    // Iterative match with backtracking to the last "*".
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star starts out matching nothing; its place and the name position are kept for
            // backtracking.
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            // On a mismatch the last star swallows one more unit and matching resumes behind it.
            // For "a*b" against "acbdb" the "b" first matches at index 2, then the pattern is used
            // up at "d", so the star grows until the final "b" matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

// Used for the sort order only, not for matching. Bytes of multi-byte characters lie outside A to
// Z and pass unchanged.
std::string FoldAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

bool FillName(std::string_view utf8, _wfinddata_t& data) {
    std::u16string name;
    // The longest name accepted is 259 units, which leaves one of the 260 for the terminator.
    if (!Utf8ToUtf16(utf8, name) || name.size() >= 260) {
        return false;
    }
    std::fill(std::begin(data.name), std::end(data.name), u'\0');
    std::copy(name.begin(), name.end(), data.name);
    return true;
}

// Splits a POSIX path into the folder to open and its last component; trailing separators are
// ignored ("a/b/" names b in a).
void SplitLast(const std::string& posix, std::string& folder, std::string& last) {
    // The loop stops at one character so that "/" survives. "/a" gives "/" and "a", "a" gives "."
    // and "a", and "/" gives "/" with an empty last part, which _wfindfirst takes as the folder
    // itself.
    size_t end = posix.size();
    while (end > 1 && posix[end - 1] == '/') {
        --end;
    }
    const std::string_view p(posix.data(), end);
    const size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) {
        folder.assign(1, '.');
        last.assign(p);
    } else {
        folder.assign(slash == 0 ? p.substr(0, 1) : p.substr(0, slash));
        last.assign(p.substr(slash + 1));
    }
}

// Takes ownership of the search. Without entries it is dropped and no handle is made, so the
// caller has nothing to close.
intptr_t StartSearch(std::unique_ptr<Search> search, _wfinddata_t* data) {
    if (search->entries.empty()) {
        errno = ENOENT;
        return -1;
    }
    // readdir promises no order, so sorting makes the listing repeatable. "a" comes before "B"
    // because the keys are folded; "A" and "a" share a key, and the exact name then decides, "A"
    // first.
    std::sort(search->entries.begin(), search->entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
        return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.utf8 < b.utf8;
    });
    *data = search->entries[0].data;
    // Entry 0 has just been handed out, so _wfindnext goes on at 1. Until it is in the map the
    // search is known to this thread alone, so the sort above needs no lock.
    search->next = 1;
    std::lock_guard<std::mutex> lock(g_searchLock);
    const intptr_t handle = g_nextHandle++;
    g_searches.emplace(handle, std::move(search));
    return handle;
}

// Returns 0 or an errno value and leaves errno itself alone. fdMode needs room for three
// characters.
int OpenFlags(const WCHAR* mode, int& flags, char* fdMode) {
    if (mode == nullptr || (mode[0] != u'r' && mode[0] != u'w' && mode[0] != u'a')) {
        return EINVAL;
    }
    bool plus = false;
    bool exclusive = false;
    // Reading stops at a comma, so a suffix such as ", ccs=UTF-8" is accepted and ignored.
    for (const WCHAR* m = mode + 1; *m != u'\0' && *m != u','; ++m) {
        switch (*m) {
            case u'+':
                plus = true;
                break;
            case u'x':
                exclusive = true;
                break;
            // Accepted without effect: bytes are neither translated nor treated differently for
            // text and binary, and the descriptor is close-on-exec whether or not "N" asks for it.
            case u'b':
            case u't':
            case u'c':
            case u'n':
            case u'S':
            case u'R':
            case u'T':
            case u'D':
            case u'N':
                break;
            default:
                return EINVAL;
        }
    }
    // "+" gives read and write access whatever the first letter. "r+" still gets no O_CREAT below,
    // so it needs an existing file, while "w+" creates or empties one.
    const int access = plus ? O_RDWR : (mode[0] == u'r' ? O_RDONLY : O_WRONLY);
    flags = access | O_CLOEXEC;
    if (mode[0] == u'w') {
        flags |= O_CREAT | O_TRUNC;
    } else if (mode[0] == u'a') {
        flags |= O_CREAT | O_APPEND;
    }
    // "x" counts only together with "w"; after "r" or "a" it changes nothing.
    if (exclusive && mode[0] == u'w') {
        flags |= O_EXCL;
    }
    if (access != O_RDONLY) {
        // What the program writes it writes in place: a symbolic link put there would redirect
        // the write (and the truncation) to its target.
        flags |= O_NOFOLLOW;
    }
    // fdopen gets a mode reduced to the letter and the "+". Creating, truncating and exclusivity
    // are settled by open, and fdopen's "w" does not truncate again.
    fdMode[0] = static_cast<char>(mode[0]);
    fdMode[1] = plus ? '+' : '\0';
    fdMode[2] = '\0';
    return 0;
}

// Why an entry that is not a regular file is not opened as one (win32_files.h).
int NotAFileError(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return ESPIPE;
    }
    return S_ISSOCK(mode) ? ENXIO : ENODEV;
}

// After a failed open: ENXIO also comes from a pipe without a reader, opened to write without
// waiting; the entry itself says which it is.
int OpenError(const std::string& posix, int error) {
    struct stat st {};
    if (error == ENXIO && lstat(posix.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return NotAFileError(st.st_mode);
    }
    // A folder opened to write fails in open with EISDIR, while one opened to read gets as far as
    // the fstat in _wfopen. Both are reported as EACCES.
    return error == EISDIR ? EACCES : error;
}

} // namespace

// The mode is parsed before anything is opened, so a bad one neither creates nor empties a file.
// New files are readable and writable by their owner alone.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    int flags = 0;
    char fdMode[4] = {};
    const int modeError = OpenFlags(mode, flags, fdMode);
    if (modeError != 0) {
        errno = modeError;
        return nullptr;
    }
    std::string posix;
    if (!ToPosixPath(path, posix)) {
        return nullptr;
    }
    // Non-blocking for the open alone: a pipe in a file's place must not stall the program.
    const int fd = open(posix.c_str(), flags | O_NONBLOCK, 0600);
    if (fd < 0) {
        errno = OpenError(posix, errno);
        return nullptr;
    }
    struct stat st {};
    int refused = 0;
    // The check asks the open descriptor rather than the path, so it describes the very entry the
    // stream will use, even if the name has since been given to another.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        refused = EACCES;
    } else if (!S_ISREG(st.st_mode) && ((flags & O_ACCMODE) == O_RDONLY || S_ISFIFO(st.st_mode))) {
        // What is read is a file's bytes; a device may be written to (a full one reports it).
        refused = NotAFileError(st.st_mode);
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        // Only O_NONBLOCK is taken out of the flags read back, so O_APPEND stays in force for the
        // "a" modes.
        refused = errno;
    }
    if (refused != 0) {
        close(fd);
        errno = refused;
        return nullptr;
    }
    FILE* file = fdopen(fd, fdMode);
    if (file == nullptr) {
        // close may change errno, so fdopen's reason is kept across it. After a success the stream
        // owns the descriptor, and fclose closes it.
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

// Stricter than _wfopen: it only reads, and a symbolic link as the last component fails in open. A
// folder gives EISDIR here, not EACCES. privacy may be null and is written only when a stream is
// returned.
FILE* OpenOwnFileW(LPCWSTR path, PRIVACY_RESULT* privacy) {
    std::string posix;
    if (!ToPosixPath(path, posix)) {
        return nullptr;
    }
    // Non-blocking for the open alone, so a pipe in the file's place cannot stall the program.
    const int fd = open(posix.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    int refused = 0;
    if (fstat(fd, &st) != 0) {
        refused = errno;
    } else if (S_ISDIR(st.st_mode)) {
        refused = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        refused = NotAFileError(st.st_mode);
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        refused = errno;
    }
    FILE* file = refused == 0 ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) {
        // When nothing was refused, the failure is fdopen's, and its errno has to be read before
        // close can change it.
        refused = refused != 0 ? refused : errno;
        close(fd);
        errno = refused;
        return nullptr;
    }
    // The result only informs; the stream is returned whatever it says. Ownership is tested first,
    // so another user's file gives PRIVACY_OTHER_OWNER even when its group may write. Only write
    // bits count after that: 0644 is PRIVACY_OK, 0664 is PRIVACY_OPEN_TO_OTHERS.
    if (privacy != nullptr) {
        *privacy = st.st_uid != geteuid()                    ? PRIVACY_OTHER_OWNER
                   : (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? PRIVACY_OPEN_TO_OTHERS
                                                             : PRIVACY_OK;
    }
    return file;
}

// Wildcards work in the last component only; in the folder part they are ordinary characters.
// Apart from a null data, failures here are reported as ENOENT, even where ToPosixPath had set
// EINVAL.
intptr_t _wfindfirst(const WCHAR* pattern, _wfinddata_t* data) {
    if (data == nullptr) {
        errno = EINVAL;
        return -1;
    }
    std::string posix;
    if (!ToPosixPath(pattern, posix)) {
        errno = ENOENT;
        return -1;
    }
    std::string folder, last;
    SplitLast(posix, folder, last);
    std::u16string lastWide;
    if (!Utf8ToUtf16(last, lastWide)) {
        errno = ENOENT;
        return -1;
    }
    auto search = std::make_unique<Search>();
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        errno = ENOENT;
        return -1;
    }
    if (!HasWildcard(lastWide)) {
        // An exact name: the entry itself, even when it is "." or a root folder.
        FoundEntry entry{};
        const char* name = last.empty() ? "." : last.c_str();
        // For the root the last part is empty, so "." inside "/" is described and the entry is
        // named "/". If either call fails the list stays empty, and StartSearch answers ENOENT.
        if (DescribeEntry(dirFd, name, entry.data) && FillName(last.empty() ? "/" : last, entry.data)) {
            entry.utf8 = last;
            entry.sortKey = FoldAscii(last);
            search->entries.push_back(std::move(entry));
        }
        close(dirFd);
        return StartSearch(std::move(search), data);
    }
    // fdopendir takes over its descriptor and closedir closes it. The listing gets a duplicate so
    // that dirFd remains for DescribeEntry and has its own close.
    const int listFd = dup(dirFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        if (listFd >= 0) {
            close(listFd);
        }
        close(dirFd);
        errno = ENOENT;
        return -1;
    }
    while (dirent* ent = readdir(dir)) {
        const std::string_view name(ent->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        FoundEntry entry{};
        std::u16string wide;
        // Names that are not UTF-8, or hold a "\" (a separator in Windows form), cannot be addressed
        // through the wide calls, so they are left out.
        if (name.find('\\') != std::string_view::npos) {
            continue;
        }
        // The name is tested before the entry is described, which saves the stat calls for names
        // that do not match. An entry deleted since readdir returned it fails in DescribeEntry and
        // is left out.
        if (!Utf8ToUtf16(name, wide) || !GlobMatch(lastWide, wide) || !FillName(name, entry.data) ||
            !DescribeEntry(dirFd, ent->d_name, entry.data)) {
            continue;
        }
        entry.utf8 = std::string(name);
        entry.sortKey = FoldAscii(entry.utf8);
        search->entries.push_back(std::move(entry));
    }
    closedir(dir);
    close(dirFd);
    return StartSearch(std::move(search), data);
}

int _wfindnext(intptr_t handle, _wfinddata_t* data) {
    // Held until the entry is copied, so a _findclose on another thread cannot free the search in
    // between.
    std::lock_guard<std::mutex> lock(g_searchLock);
    auto it = g_searches.find(handle);
    if (it == g_searches.end() || data == nullptr) {
        errno = EINVAL;
        return -1;
    }
    Search& search = *it->second;
    // Reaching the end does not close the search; the handle stays registered until _findclose.
    if (search.next >= search.entries.size()) {
        errno = ENOENT;
        return -1;
    }
    *data = search.entries[search.next++].data;
    return 0;
}

int _findclose(intptr_t handle) {
    std::lock_guard<std::mutex> lock(g_searchLock);
    // Erasing the map entry frees the Search. A second close, or one of the -1 from a failed
    // _wfindfirst, finds nothing and gives EINVAL.
    if (g_searches.erase(handle) == 0) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

int _wmkdir(const WCHAR* path) {
    std::string posix;
    if (!ToPosixPath(path, posix)) {
        return -1;
    }
    // Makes one level only, so the parent has to exist. The umask can narrow 0700 but not widen
    // it.
    return mkdir(posix.c_str(), 0700) == 0 ? 0 : -1;
}

int _wrmdir(const WCHAR* path) {
    std::string posix;
    if (!ToPosixPath(path, posix)) {
        return -1;
    }
    // With a trailing slash lstat would follow a link to its folder, and the link branch below
    // would be missed. A lone "/" is kept.
    while (posix.size() > 1 && posix.back() == '/') {
        posix.pop_back();
    }
    struct stat st {};
    if (lstat(posix.c_str(), &st) != 0) {
        return -1;
    }
    if (S_ISLNK(st.st_mode)) {
        // As on Windows, removing a link to a folder removes the link and never touches the target.
        struct stat target {};
        // A dangling link, or one to something other than a folder, is refused; RemoveDirectoryW
        // reports this ENOTDIR as ERROR_DIRECTORY.
        if (stat(posix.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        return unlink(posix.c_str()) == 0 ? 0 : -1;
    }
    return rmdir(posix.c_str()) == 0 ? 0 : -1;
}

int _wremove(const WCHAR* path) {
    std::string posix;
    if (!ToPosixPath(path, posix)) {
        return -1;
    }
    struct stat st {};
    if (lstat(posix.c_str(), &st) != 0) {
        return -1;
    }
    // lstat does not follow links, so a link to a folder is not refused here: the link is removed
    // and its target stays. A real folder gives EACCES, which DeleteFileW reports as
    // ERROR_ACCESS_DENIED.
    if (S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return -1;
    }
    return unlink(posix.c_str()) == 0 ? 0 : -1;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    if (_wmkdir(path) == 0) {
        return TRUE;
    }
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    if (_wrmdir(path) == 0) {
        return TRUE;
    }
    // ENOTDIR is singled out because the general mapping would turn it into ERROR_PATH_NOT_FOUND.
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : Win32ErrorFromErrno(errno));
    return FALSE;
}

BOOL DeleteFileW(LPCWSTR path) {
    if (_wremove(path) == 0) {
        return TRUE;
    }
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    std::string posix;
    if (!ToPosixPath(path, posix)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    _wfinddata_t data{};
    if (!DescribeEntry(AT_FDCWD, posix.c_str(), data)) {
        SetLastError(Win32ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = data.attrib;
    // FILE_ATTRIBUTE_NORMAL is only valid alone, so a writable plain file gets it and a read-only
    // one does not.
    if (attributes == 0) {
        attributes |= FILE_ATTRIBUTE_NORMAL;
    }
    return attributes;
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::vector<char> link(4096);
    const ssize_t n = readlink("/proc/self/exe", link.data(), link.size());
    std::u16string wide;
    // readlink neither terminates its result nor reports that it was cut, so a completely filled
    // buffer is treated as a failure. The module argument is ignored; the path is the running
    // program's.
    if (n <= 0 || static_cast<size_t>(n) >= link.size() ||
        !ToWindowsPath(std::string_view(link.data(), static_cast<size_t>(n)), wide)) {
        buffer[0] = u'\0';
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Returning size marks a cut path, since a complete one returns less. A 10-unit path with size
    // 10 is copied as 9 units and a terminator, and the result is 10.
    if (wide.size() >= size) {
        std::copy(wide.begin(), wide.begin() + (size - 1), buffer);
        buffer[size - 1] = u'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = u'\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
}

// A null stream gives -1, which _commit then fails on because fsync rejects it.
int _fileno(FILE* stream) {
    return stream ? fileno(stream) : -1;
}

int _commit(int descriptor) {
    // fsync covers only what has reached the kernel, so a caller flushes the stream's own buffer
    // first.
    return fsync(descriptor) == 0 ? 0 : -1;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
    std::string from;
    std::string to;
    // Replaces the more specific error ToPosixPath has set, so a bad path in either place gives
    // ERROR_INVALID_NAME.
    if (!ToPosixPath(existing, from) || !ToPosixPath(target, to)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    // Only entries that are not folders are moved. As lstat does not follow links, a link to a
    // folder passes, and the link itself is renamed.
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (lstat(to.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // rename replaces an existing file without asking, so the flag has to be examined before
        // it.
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
    }
    // Works within one file system only; across two it fails with EXDEV, reported as
    // ERROR_ACCESS_DENIED, and nothing is copied instead.
    if (rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        // The rename is durable only once the folder that holds the new entry is on disk.
        const size_t slash = to.find_last_of('/');
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && fsync(fd) == 0;
        if (fd >= 0) {
            close(fd);
        }
        // The rename has already happened here, so FALSE means that its durability is unconfirmed,
        // not that the file is still under its old name.
        if (!synced) {
            SetLastError(Win32ErrorFromErrno(errno));
            return FALSE;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
