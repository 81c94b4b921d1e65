#pragma once
// Files, folders, module path, known folders and access rights: the wide-character CRT and Win32
// calls the file layer and the shell make, over POSIX.
//
// Paths are Windows-form UTF-16: drive "Z:" is the POSIX root ("Z:\home\a\x" is /home/a/x), "\"
// and "/" both separate, a path without a drive is relative to the working folder (a leading "\"
// without a drive means the root). Other drive letters name nothing. File names are
// case-sensitive. Folders are created 0700 and files 0600 (per-user data stays private). Folder
// listings skip "." and ".." and come sorted by name, ASCII case-folded. Opening a folder as a file
// fails. The CRT calls set errno, the Win32 calls set GetLastError().
// Not thread-safe beyond what the CRT itself guarantees; the engine calls these from its one thread.

#include <cstdint>
#include <cstdio>
#include <ctime>

// ---- CRT: buffered files -------------------------------------------------------------------
// mode: "r", "w", "a", optionally "+", "b", "t" (text mode is binary here). The FILE* is closed
// with fclose and used with the ordinary stdio calls (fread, fwrite, fseek, ftell, fflush). A file
// opened for writing or appending is never reached through a symbolic link: a link in its place
// fails the open (ELOOP) and its target is left alone. Nothing waits in the open: what is read
// must be a regular file, and a named pipe is neither read nor written (errno ESPIPE a named
// pipe, ENXIO a socket, ENODEV a device); a device may be written to.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);

// The descriptor of a stream, and the CRT's flush of a descriptor's data to the disk (0 or -1).
int _fileno(FILE* stream);
int _commit(int descriptor);

// ---- CRT: folder search --------------------------------------------------------------------
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

typedef uint32_t _fsize_t;

struct _wfinddata_t {
    unsigned attrib; // _A_* bits; a symbolic link also carries FILE_ATTRIBUTE_REPARSE_POINT
    int64_t time_create;
    int64_t time_access;
    int64_t time_write;
    _fsize_t size; // low 32 bits of the size
    WCHAR name[260];
};

// pattern: a folder followed by a name that may hold "*" and "?" ("data\level\*.*"; "*.*" matches
// every name, dotted or not), or an exact path. Answers a search handle, or -1 (errno ENOENT) when
// nothing matches. The matches are taken when the search starts.
intptr_t _wfindfirst(const WCHAR* pattern, _wfinddata_t* data);
// 0 and the next match, or -1 (errno ENOENT) when there is none.
int _wfindnext(intptr_t handle, _wfinddata_t* data);
// 0, or -1 for a handle that is not open.
int _findclose(intptr_t handle);

// ---- CRT: folders and files ----------------------------------------------------------------
int _wmkdir(const WCHAR* path);  // 0 or -1 (EEXIST, ENOENT...)
int _wrmdir(const WCHAR* path);  // empty folder, or a symbolic link to a folder (the link only)
int _wremove(const WCHAR* path); // files only; a folder fails with EACCES

// ---- Win32: folders, files, attributes -----------------------------------------------------
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFF))

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes); // attributes ignored
BOOL RemoveDirectoryW(LPCWSTR path);                                   // as _wrmdir
BOOL DeleteFileW(LPCWSTR path);                                        // as _wremove
// Renames an existing file over another; with MOVEFILE_REPLACE_EXISTING an existing target is
// replaced in one step (readers see the old or the new file, never a mix). With
// MOVEFILE_WRITE_THROUGH the call returns only after the folder entry is on disk. Folders are
// refused (ERROR_ACCESS_DENIED); without the replace flag an existing target gives
// ERROR_ALREADY_EXISTS.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
// Attributes of the entry itself (a symbolic link is described by its target, plus the
// reparse-point bit); INVALID_FILE_ATTRIBUTES when there is none.
DWORD GetFileAttributesW(LPCWSTR path);

// The running program's file in Windows form (from /proc/self/exe). module must be null. Answers
// the units written without the terminator; when the buffer is too small the name is cut to
// size - 1 units, terminated, size is answered and the error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// ---- Shell: known folders ------------------------------------------------------------------
#define CSIDL_COMMON_APPDATA 0x0023 // $XDG_DATA_HOME (absolute), else ~/.local/share
#define CSIDL_PROFILE 0x0028        // $HOME, else the password database's home folder
#define CSIDL_FLAG_CREATE 0x8000    // create the folder (0700) when missing
#define SHGFP_TYPE_CURRENT 0

// path: a buffer of MAX_PATH units; filled with the folder in Windows form, no trailing "\".
// S_OK; E_INVALIDARG for an unknown folder; E_FAIL when it cannot be determined, does not fit, or
// (with CSIDL_FLAG_CREATE) cannot be created.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

// ---- Security: access lists ----------------------------------------------------------------
// There are no Windows access lists here. These calls keep their Windows contract (allocation and
// freeing, results) but change no permission: the user's folders stay private (0700 / 0600), so no
// other local user can write the files the program later runs.
typedef void* PSID;
struct ACL;
typedef ACL* PACL;
typedef void* HLOCAL;
typedef DWORD ACCESS_MASK;
typedef DWORD SECURITY_INFORMATION;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
typedef SID_IDENTIFIER_AUTHORITY* PSID_IDENTIFIER_AUTHORITY;
#define SECURITY_WORLD_SID_AUTHORITY                                                                         \
    {                                                                                                        \
        { 0, 0, 0, 0, 0, 1 }                                                                                 \
    }
#define SECURITY_WORLD_RID 0x00000000L

enum ACCESS_MODE { NOT_USED_ACCESS = 0, GRANT_ACCESS, SET_ACCESS, DENY_ACCESS, REVOKE_ACCESS };
enum MULTIPLE_TRUSTEE_OPERATION { NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_IMPERSONATE };
enum TRUSTEE_FORM { TRUSTEE_IS_SID, TRUSTEE_IS_NAME, TRUSTEE_BAD_FORM };
enum TRUSTEE_TYPE {
    TRUSTEE_IS_UNKNOWN,
    TRUSTEE_IS_USER,
    TRUSTEE_IS_GROUP,
    TRUSTEE_IS_DOMAIN,
    TRUSTEE_IS_ALIAS,
    TRUSTEE_IS_WELL_KNOWN_GROUP
};
enum SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_FILE_OBJECT };

struct TRUSTEE_W {
    TRUSTEE_W* pMultipleTrustee;
    MULTIPLE_TRUSTEE_OPERATION MultipleTrusteeOperation;
    TRUSTEE_FORM TrusteeForm;
    TRUSTEE_TYPE TrusteeType;
    LPWSTR ptstrName; // with TRUSTEE_IS_SID: the PSID
};
struct EXPLICIT_ACCESS_W {
    DWORD grfAccessPermissions;
    ACCESS_MODE grfAccessMode;
    DWORD grfInheritance;
    TRUSTEE_W Trustee;
};
typedef EXPLICIT_ACCESS_W* PEXPLICIT_ACCESS_W;

#define GENERIC_ALL 0x10000000L
#define NO_INHERITANCE 0x0
#define DACL_SECURITY_INFORMATION 0x00000004L

// A SID with up to 8 sub-authorities; FreeSid releases it. FALSE for a null authority or out.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD a0, DWORD a1, DWORD a2,
                              DWORD a3, DWORD a4, DWORD a5, DWORD a6, DWORD a7, PSID* sid);
void* FreeSid(PSID sid); // answers null
// A new list (release with LocalFree) holding the entries; ERROR_SUCCESS.
DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl);
// ERROR_SUCCESS when the object exists (nothing is changed), ERROR_FILE_NOT_FOUND otherwise.
DWORD SetNamedSecurityInfoW(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                            PSID group, PACL dacl, PACL sacl);
HLOCAL LocalFree(HLOCAL memory); // answers null

// ---- Stand-in: the per-user folders stay private (no Win32 counterpart) ---------------------
// Windows keeps a user's own folders closed to other users through their access lists; here the
// owner and the mode bits do it, and these two calls let the file layer check and restore that.
// A symbolic link to a folder is judged by its target; one in a file's place is not a regular file.
enum PRIVACY_RESULT {
    PRIVACY_OK = 0,         // the user's own and closed to others (perhaps only now)
    PRIVACY_MISSING,        // nothing by that name
    PRIVACY_WRONG_KIND,     // not a folder (MakeFolderPrivateW) or not a regular file
    PRIVACY_OTHER_OWNER,    // another user owns it
    PRIVACY_OPEN_TO_OTHERS, // a file that group or others may write
    PRIVACY_CANNOT_CHANGE,  // a folder open to others that could not be closed (GetLastError)
};
// A folder of the program's own: when group or others may write it, it is made 0700. Another
// user's folder is left as it is.
PRIVACY_RESULT MakeFolderPrivateW(LPCWSTR path);
// A file the program would run: a regular file of the user's that neither group nor others may
// write. Nothing is changed.
PRIVACY_RESULT CheckFilePrivateW(LPCWSTR path);

// ---- Stand-in: a per-user file read as it is (no Win32 counterpart) -------------------------
// Opens for reading ("rb") the entry itself, as writes already do: a symbolic link in its place is
// not followed (errno ELOOP), a folder is refused (EISDIR), and so is anything else that is not a
// regular file, a named pipe (ESPIPE), socket (ENXIO) or device (ENODEV), without waiting on it. privacy (may
// be null) says whose the opened file is: PRIVACY_OK (the user's, closed to others), PRIVACY_OTHER_OWNER or
// PRIVACY_OPEN_TO_OTHERS (group or others may write it).
FILE* OpenOwnFileW(LPCWSTR path, PRIVACY_RESULT* privacy);
