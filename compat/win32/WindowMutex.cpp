// Named mutex as an exclusive flock on a per-user lock file. The lock belongs to the open file
// description, so the kernel drops it when the process ends however it ends; the file itself
// stays (removing it would race with a starting instance).

#include "compat/win32/WindowInternal.h"

#include "compat/win32/FilesPath.h"

#include <win32_test.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kMutexMagic = 0x4d555458; // "MUTX"

struct MutexHandle {
    uint32_t magic = kMutexMagic;
    int fd = -1;
};

std::string g_lockFolderOverride;
bool g_lockFolderSet = false;

std::string LockFolder() {
    if (g_lockFolderSet) {
        return g_lockFolderOverride;
    }
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && run[0] == '/') {
        return run;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return data;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share";
    }
    return {};
}

// Only letters, digits, '-' and '_' reach the file name; anything else (a "/" or ".")
// becomes '_', so a name cannot leave the folder.
std::string LockFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        out += ok ? c : '_';
    }
    return out + ".lock";
}

} // namespace

HANDLE CreateMutexW(LPVOID, BOOL, LPCWSTR name) {
    if (name == nullptr || name[0] == 0) {
        // An unnamed mutex can never be found by another process: nothing to lock.
        SetLastError(ERROR_SUCCESS);
        return new MutexHandle{};
    }
    std::string folder = LockFolder();
    // The per-user data folder need not exist yet on a fresh account.
    if (folder.empty() || !compat_files::MakeFolders(folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string path = folder + "/" + LockFileName(win32compat::ToUtf8(name));
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto* handle = new MutexHandle{kMutexMagic, fd};
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
        close(fd);
        delete handle;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL CloseHandle(HANDLE handle) {
    auto* mutex = static_cast<MutexHandle*>(handle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || mutex->magic != kMutexMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (mutex->fd >= 0) {
        close(mutex->fd); // drops the lock if this description held it
    }
    mutex->magic = 0;
    delete mutex;
    return TRUE;
}

void Win32TestSetLockFolder(const char* folder) {
    g_lockFolderSet = folder != nullptr;
    g_lockFolderOverride = folder ? folder : "";
}
