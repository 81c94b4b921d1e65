/*
 * Keeps the last error code per thread and turns a code into its English text. FormatMessageW
 * looks the code up in a fixed table and reports its own failures through SetLastError, which
 * replaces the stored code. A caller therefore reads GetLastError first and passes the value in as
 * the message id.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

thread_local DWORD t_lastError = 0;

// The text views a string literal, so nothing is owned; FormatMessageW adds the line ending.
struct SystemMessage {
    DWORD code;
    std::u16string_view text;
};

// The codes the stand-in sets, with the system's English texts.
constexpr SystemMessage kMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
    {ERROR_WRITE_PROTECT, u"The media is write protected."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
    {ERROR_DIRECTORY, u"The directory name is invalid."},
    {ERROR_STOPPED_ON_SYMLINK, u"The create operation stopped after reaching a symbolic link."},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle."},
    {ERROR_CANNOT_FIND_WND_CLASS, u"Cannot find window class."},
    {ERROR_CLASS_ALREADY_EXISTS, u"Class already exists."},
    {ERROR_CLASS_HAS_WINDOWS, u"Class still has open windows."},
};

} // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD code) {
    t_lastError = code;
}

// The source, language and argument parameters are ignored, so the table's text is copied out as
// it stands.
DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*) {
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* found = std::find_if(std::begin(kMessages), std::end(kMessages),
                                     [messageId](const SystemMessage& m) { return m.code == messageId; });
    if (found == std::end(kMessages)) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const std::u16string text = std::u16string(found->text) + u"\r\n";
    // size counts UTF-16 units and has to include the terminator. "Access is denied." is 17 units,
    // 19 with the line ending, so a size of 19 fails and 20 is the smallest that works.
    if (text.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    // The count leaves out the terminator.
    return static_cast<DWORD>(text.size());
}
