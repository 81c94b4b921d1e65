// Named mutex as an exclusive flock on a lock file in the per-user data folder. The lock belongs
// to the open file description, so the kernel drops it when the process ends however it ends; the
// file itself stays (removing it would race with a starting instance).

#include "compat/win32/Window_local.h"

#include "compat/win32/FilesPath_local.h"

#include <win32_test.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

constexpr uint32_t kMutexMagic = 0x4d555458; // "MUTX"

struct MutexHandle {
    uint32_t magic = kMutexMagic;
    int fd = -1;
};

std::string g_lockFolderOverride;
bool g_lockFolderSet = false;

// Beside the data the lock guards: two starts that share a data folder must meet here whatever
// else differs between their environments (XDG_RUNTIME_DIR, say).
bool LockFolder(std::string& folder) {
    if (g_lockFolderSet) {
        folder = g_lockFolderOverride;
        return !folder.empty();
    }
    return compat_files::DataFolder(folder);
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
    std::string folder;
    if (!LockFolder(folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    // The per-user data folder need not exist yet on a fresh account.
    if (!compat_files::MakeFolders(folder)) {
        SetLastError(compat_files::Win32ErrorFromErrno(errno));
        return nullptr;
    }
    std::string path = folder + "/" + LockFileName(win32compat::ToUtf8(name));
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // A folder in the way answers EISDIR, which Windows would call a denied access.
        SetLastError(compat_files::Win32ErrorFromErrno(errno));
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
        const int error = errno;
        close(fd);
        delete handle;
        SetLastError(compat_files::Win32ErrorFromErrno(error));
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
