#include "engine/io/FileSystem.h"

#include "engine/base/Log.h"

#include <windows.h>

#include <string>
#include <vector>

struct cFileSystem::FindState {
    _wfinddata_t data{};
    intptr_t handle = -1;
    cPath folder;

    void CloseSearch() {
        if (handle != -1) {
            _findclose(handle);
            handle = -1;
        }
    }
};

namespace {

// An entry's path inside the folder. cPath::Join would glue a name that starts with "." (".hidden")
// onto the folder's own name, so entries always get their separator.
cPath EntryPath(const cPath& folder, const WCHAR* name) {
    const std::u16string& full = folder.GetFull().Text();
    std::u16string joined = full;
    if (!joined.empty() && joined.back() != u'\\') {
        joined += u'\\';
    }
    joined += name;
    return cPath(cString(std::move(joined)));
}

bool IsDotEntry(const WCHAR* name) {
    return (name[0] == u'.' && name[1] == u'\0') || (name[0] == u'.' && name[1] == u'.' && name[2] == u'\0');
}

// The first match of the path itself; false for an empty path or when nothing is there.
bool FindOne(const cPath& path, _wfinddata_t& data) {
    if (path.GetFull().IsEmpty()) {
        return false;
    }
    const intptr_t handle = _wfindfirst(path.GetFull().c_str(), &data);
    if (handle == -1) {
        return false;
    }
    _findclose(handle);
    return true;
}

} // namespace

cFileSystem::cFileSystem() : m_state(std::make_unique<FindState>()) {}

cFileSystem::~cFileSystem() {
    m_state->CloseSearch();
}

cPath cFileSystem::FindFirst(const cPath& folder) {
    m_state->folder = folder;
    m_state->CloseSearch();
    const cPath pattern = cPath::Join(folder, u"*.*");
    m_state->handle = _wfindfirst(pattern.GetFull().c_str(), &m_state->data);
    if (m_state->handle == -1) {
        return cPath();
    }
    while (IsDotEntry(m_state->data.name)) {
        if (_wfindnext(m_state->handle, &m_state->data) != 0) {
            return cPath();
        }
    }
    return EntryPath(folder, m_state->data.name);
}

cPath cFileSystem::FindNext() {
    if (m_state->handle == -1) {
        return cPath();
    }
    // "." and ".." come first on the platform's file systems, but are skipped wherever they appear.
    do {
        if (_wfindnext(m_state->handle, &m_state->data) != 0) {
            return cPath();
        }
    } while (IsDotEntry(m_state->data.name));
    return EntryPath(m_state->folder, m_state->data.name);
}

bool cFileSystem::FoundIsFolder() const {
    return m_state->handle != -1 && (m_state->data.attrib & _A_SUBDIR) != 0;
}

bool cFileSystem::FoundIsLink() const {
    return m_state->handle != -1 && (m_state->data.attrib & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool cFileSystem::Exists(const cPath& path) {
    _wfinddata_t data{};
    return FindOne(path, data);
}

bool cFileSystem::IsFolder(const cPath& path) {
    _wfinddata_t data{};
    return FindOne(path, data) && (data.attrib & _A_SUBDIR) != 0;
}

bool cFileSystem::GrantEveryoneAccess(const cPath& path) {
    // The security call takes a writable buffer; a string of the path's own length replaces a
    // fixed one, so no length can overrun it.
    std::u16string name = path.GetFull().Text();
    if (name.empty()) {
        return false;
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        return false;
    }
    EXPLICIT_ACCESS_W access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_GROUP;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL acl = nullptr;
    bool granted = false;
    if (SetEntriesInAclW(1, &access, nullptr, &acl) == ERROR_SUCCESS) {
        granted = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, acl, nullptr) == ERROR_SUCCESS;
        LocalFree(acl);
    }
    FreeSid(everyone);
    return granted;
}

bool cFileSystem::CreateFolder(const cString& path) {
    const cString expanded = cPath::ResolveMacros(path);
    const std::vector<cString> pieces = SplitString(expanded, cString(u"\\"));
    if (pieces.empty()) {
        return false;
    }
    // Parents first; existing folders and the drive simply fail.
    std::u16string prefix;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (i > 0) {
            prefix += u'\\';
        }
        prefix += pieces[i].Text();
        CreateDirectoryW(prefix.c_str(), nullptr);
    }
    if (!prefix.empty()) {
        prefix += u'\\';
    }
    prefix += pieces.back().Text();
    if (!CreateDirectoryW(prefix.c_str(), nullptr)) {
        return false;
    }
    if (!GrantEveryoneAccess(cPath(cString(prefix)))) {
        Log(eLogColor::Warning, u"cFileSystem", u"Folder %s security info not changed", expanded);
    }
    return true;
}

namespace {

// The reason a privacy check gives, in words; empty when there is nothing to say.
cString PrivacyProblem(PRIVACY_RESULT result, bool folder) {
    switch (result) {
        case PRIVACY_OK:
            return cString();
        case PRIVACY_MISSING:
            return cString(u"it does not exist");
        case PRIVACY_WRONG_KIND:
            return cString(folder ? u"it is not a folder" : u"it is not a regular file");
        case PRIVACY_OTHER_OWNER:
            return cString(u"it belongs to another user");
        case PRIVACY_OPEN_TO_OTHERS:
            return cString(u"group or others may write it");
        default:
            return cString(u"group or others may write it and it cannot be closed to them: ") +
                   SystemErrorText(GetLastError());
    }
}

} // namespace

bool cFileSystem::MakeFolderPrivate(const cPath& folder, cString& problem) {
    const PRIVACY_RESULT result = MakeFolderPrivateW(folder.GetFull().c_str());
    // A folder that is not there yet is made private when it is made.
    if (result == PRIVACY_OK || result == PRIVACY_MISSING) {
        return true;
    }
    problem = PrivacyProblem(result, true);
    return false;
}

bool cFileSystem::IsPrivateFile(const cPath& file, cString& problem) {
    const PRIVACY_RESULT result = CheckFilePrivateW(file.GetFull().c_str());
    problem = PrivacyProblem(result, false);
    return result == PRIVACY_OK;
}

cString SystemErrorText(uint32_t code) {
    WCHAR buffer[512] = {};
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                   0, buffer, 512, nullptr);
    std::u16string text(buffer, n);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        return FormatString(u"error %d", static_cast<int32_t>(code));
    }
    return cString(std::move(text));
}

bool cFileSystem::DeleteFolder(const cPath& path) {
    // An empty path would enumerate the working folder.
    if (path.GetFull().IsEmpty()) {
        return false;
    }
    const char16_t* full = path.GetFull().c_str();
    if (RemoveDirectoryW(full)) {
        return true;
    }
    const DWORD attributes = GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Not a folder, or a link that could not be removed: never descend through it.
        return false;
    }
    cString previous;
    for (;;) {
        cFileSystem search;
        const cPath entry = search.FindFirst(path);
        if (entry.GetFull().IsEmpty()) {
            break;
        }
        // An entry that comes back after it was removed would loop for ever.
        if (entry.GetFull() == previous) {
            return false;
        }
        previous = entry.GetFull();
        const unsigned found = search.m_state->data.attrib;
        bool removed;
        if ((found & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            removed = (found & _A_SUBDIR) != 0 ? RemoveDirectoryW(entry.GetFull().c_str())
                                               : DeleteFileW(entry.GetFull().c_str());
        } else if ((found & _A_SUBDIR) != 0) {
            removed = DeleteFolder(entry);
        } else {
            removed = DeleteFileW(entry.GetFull().c_str());
        }
        if (!removed) {
            return false;
        }
    }
    return RemoveDirectoryW(full) != FALSE;
}
