// SHGetFolderPathW: the known folders as per-user POSIX folders.

#include "FilesPath_local.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace compat_files;

namespace {

// Resolves two CSIDL values to absolute POSIX folders, creates them on request and returns them as
// Windows paths. The application data folder comes from XDG_DATA_HOME or, failing that, from a
// fallback under the home folder; the profile is the home folder itself. Either result must pass
// FolderUnusable before SHGetFolderPathW copies it, because that length check is what bounds the
// copy into the caller's buffer. MakeFolders reports failure through errno, which has to be read
// before another call changes it.
std::string WithoutTrailingSlashes(std::string path) {
    // Stopping at one character keeps the root: "/home/u//" becomes "/home/u", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return WithoutTrailingSlashes(home);
    }
    // Reached when HOME is unset, empty or relative.
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return WithoutTrailingSlashes(entry->pw_dir);
    }
    return std::string();
}

// Each distinct complaint about the environment is printed once per run: the folder is looked up
// several times during start-up.
void WarnOnce(const std::string& text) {
    static std::string said;
    if (said.find(text + '\n') != std::string::npos) {
        return;
    }
    said += text + '\n';
    std::fprintf(stderr, "warning: %s\n", text.c_str());
}

} // namespace

namespace compat_files {

const char* FolderUnusable(const std::string& posix) {
    if (posix.empty()) {
        return "it is empty";
    }
    if (posix[0] != '/') {
        return "it is not an absolute path";
    }
    std::u16string wide;
    if (!Utf8ToUtf16(posix, wide)) {
        return "it is not valid UTF-8";
    }
    if (posix.find('\\') != std::string::npos) {
        return "it holds a backslash";
    }
    // MAX_PATH counts the terminating null, so a path of exactly MAX_PATH units is already too
    // long.
    if (!ToWindowsPath(posix, wide) || wide.size() >= MAX_PATH) {
        return "it is too long";
    }
    return nullptr;
}

// On failure out is left untouched. An unusable XDG_DATA_HOME, even one set to nothing, costs a
// warning and falls through to the home folder.
bool DataFolder(std::string& out) {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr) {
        const std::string given = WithoutTrailingSlashes(data);
        const char* unusable = FolderUnusable(given);
        if (unusable == nullptr) {
            out = given;
            return true;
        }
        WarnOnce(std::string("XDG_DATA_HOME is ignored: ") + unusable);
    }
    const std::string home = HomeFolder();
    if (home.empty()) {
        WarnOnce("no home folder: HOME is not set and the password database names none");
        return false;
    }
    // A home of "/" is dropped before joining, which gives "/.local/share" and not
    // "//.local/share".
    const std::string fallback = (home == "/" ? std::string() : home) + "/.local/share";
    if (const char* unusable = FolderUnusable(fallback)) {
        WarnOnce("the data folder $HOME/.local/share cannot be used: " + std::string(unusable));
        return false;
    }
    out = fallback;
    return true;
}

bool MakeFolders(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        return true;
    }
    // Creates the parents from the top down; the search starts at 1 to skip the leading slash. For
    // "/home/u/x" it tries "/home", then "/home/u", and the last part follows below.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string prefix = path.substr(0, pos);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    if (mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    // Something took the name after the first look; it is accepted if it turns out to be a folder.
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

} // namespace compat_files

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    // Failures after this point leave the caller an empty string.
    path[0] = u'\0';
    std::string posix;
    switch (folder & ~CSIDL_FLAG_CREATE) {
        case CSIDL_COMMON_APPDATA:
            if (!DataFolder(posix)) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return E_FAIL;
            }
            break;
        case CSIDL_PROFILE:
            posix = HomeFolder();
            break;
        default:
            return E_INVALIDARG;
    }
    if (FolderUnusable(posix) != nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return E_FAIL;
    }
    if ((folder & CSIDL_FLAG_CREATE) != 0 && !compat_files::MakeFolders(posix)) {
        SetLastError(Win32ErrorFromErrno(errno));
        return E_FAIL;
    }
    std::u16string wide;
    // FolderUnusable has already made this same conversion succeed, so its result is not tested
    // again.
    ToWindowsPath(posix, wide);
    std::copy(wide.begin(), wide.end(), path);
    path[wide.size()] = u'\0';
    return S_OK;
}
