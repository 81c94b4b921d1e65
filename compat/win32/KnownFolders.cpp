// SHGetFolderPathW: the known folders as per-user POSIX folders.

#include "FilesPath.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace compat_files;

namespace {

std::string WithoutTrailingSlashes(std::string path) {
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
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return WithoutTrailingSlashes(entry->pw_dir);
    }
    return std::string();
}

std::string DataFolder() {
    // The base-directory rules ignore a relative $XDG_DATA_HOME.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return WithoutTrailingSlashes(data);
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : (home == "/" ? std::string() : home) + "/.local/share";
}

} // namespace

namespace compat_files {

bool MakeFolders(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string prefix = path.substr(0, pos);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return mkdir(path.c_str(), 0700) == 0 ||
           (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

} // namespace compat_files

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    path[0] = u'\0';
    std::string posix;
    switch (folder & ~CSIDL_FLAG_CREATE) {
        case CSIDL_COMMON_APPDATA:
            posix = DataFolder();
            break;
        case CSIDL_PROFILE:
            posix = HomeFolder();
            break;
        default:
            return E_INVALIDARG;
    }
    if (posix.empty()) {
        return E_FAIL;
    }
    if ((folder & CSIDL_FLAG_CREATE) != 0 && !compat_files::MakeFolders(posix)) {
        return E_FAIL;
    }
    std::u16string wide;
    if (!ToWindowsPath(posix, wide) || wide.size() >= MAX_PATH) {
        return E_FAIL;
    }
    std::copy(wide.begin(), wide.end(), path);
    path[wide.size()] = u'\0';
    return S_OK;
}
