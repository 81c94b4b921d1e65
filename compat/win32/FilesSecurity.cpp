// The access-list calls of the Everyone grant. They keep their Windows contract but change no
// permission: on this platform the user's folders stay private, which is what keeps the scripts the
// program runs out of other local users' reach.

#include "FilesPath_local.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using namespace compat_files;

struct ACL {
    ULONG count;
    EXPLICIT_ACCESS_W* entries;
};

namespace {

struct Sid {
    SID_IDENTIFIER_AUTHORITY authority;
    BYTE count;
    DWORD sub[8];
};

} // namespace

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD a0, DWORD a1, DWORD a2,
                              DWORD a3, DWORD a4, DWORD a5, DWORD a6, DWORD a7, PSID* sid) {
    if (authority == nullptr || sid == nullptr || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Sid* made = new (std::nothrow) Sid{*authority, count, {a0, a1, a2, a3, a4, a5, a6, a7}};
    if (made == nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *sid = made;
    return TRUE;
}

void* FreeSid(PSID sid) {
    delete static_cast<Sid*>(sid);
    return nullptr;
}

DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL, PACL* newAcl) {
    if (newAcl == nullptr || (count > 0 && entries == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    ACL* acl = new (std::nothrow) ACL{count, nullptr};
    if (acl == nullptr) {
        return ERROR_ACCESS_DENIED;
    }
    if (count > 0) {
        acl->entries = new (std::nothrow) EXPLICIT_ACCESS_W[count];
        if (acl->entries == nullptr) {
            delete acl;
            return ERROR_ACCESS_DENIED;
        }
        std::memcpy(acl->entries, entries, sizeof(EXPLICIT_ACCESS_W) * count);
    }
    *newAcl = acl;
    return ERROR_SUCCESS;
}

DWORD SetNamedSecurityInfoW(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION, PSID, PSID, PACL, PACL) {
    if (type != SE_FILE_OBJECT) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string posix;
    struct stat st {};
    if (!ToPosixPath(name, posix) || stat(posix.c_str(), &st) != 0) {
        return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
}

HLOCAL LocalFree(HLOCAL memory) {
    // The only memory handed out for LocalFree here is an access list.
    ACL* acl = static_cast<ACL*>(memory);
    if (acl != nullptr) {
        delete[] acl->entries;
        delete acl;
    }
    return nullptr;
}

namespace {

// The user's own entry of the kind wanted, or why not. An entry that cannot be looked at (for lack
// of rights on a folder above it) counts as missing: nothing of it can be used.
PRIVACY_RESULT LookAtOwn(LPCWSTR path, bool folder, std::string& posix, struct stat& st) {
    // A folder is judged by what a link leads to; a file the program would run never through one.
    if (!ToPosixPath(path, posix) || (folder ? stat(posix.c_str(), &st) : lstat(posix.c_str(), &st)) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return PRIVACY_MISSING;
    }
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        return PRIVACY_WRONG_KIND;
    }
    // Root could change another user's entry, but that user could open it again at any time.
    return st.st_uid == geteuid() ? PRIVACY_OK : PRIVACY_OTHER_OWNER;
}

} // namespace

PRIVACY_RESULT MakeFolderPrivateW(LPCWSTR path) {
    std::string posix;
    struct stat st {};
    if (const PRIVACY_RESULT r = LookAtOwn(path, true, posix, st); r != PRIVACY_OK) {
        return r;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && chmod(posix.c_str(), S_IRWXU) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return PRIVACY_CANNOT_CHANGE;
    }
    return PRIVACY_OK;
}

PRIVACY_RESULT CheckFilePrivateW(LPCWSTR path) {
    std::string posix;
    struct stat st {};
    if (const PRIVACY_RESULT r = LookAtOwn(path, false, posix, st); r != PRIVACY_OK) {
        return r;
    }
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 ? PRIVACY_OK : PRIVACY_OPEN_TO_OTHERS;
}
