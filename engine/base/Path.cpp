/*
 * Turns path texts into a normal form and holds the folder values that macros stand for.
 * InitSystemPaths asks Windows for the folders and stores them in a process-wide table; it must
 * run before paths with macros are built, because a cPath expands its macro once and keeps the
 * result. Set sends the text through Split, which calls ResolveMacros, and then through Make, so
 * the full path always agrees with the parts. Join builds a text and takes the same route.
 */
#include "engine/base/Path.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace {

struct MacroSlot {
    const char16_t* key; // the name after "{", with its closing brace
    int length;          // units of the whole macro, "{" included
    cString value;
};

// In the order the expansion looks for them.
MacroSlot g_macros[] = {
    {u"ExePath}", 9, cString()},
    {u"StaticPath}", 12, cString(u"data")},
    {u"AppPath}", 9, cString()},
    {u"UserPath}", 10, cString()},
};

// The enum value is the index, so g_macros must list its slots in the order of ePathMacro.
MacroSlot& Slot(ePathMacro macro) {
    return g_macros[static_cast<int>(macro)];
}

// What InitSystemPaths puts after the application-data folder.
constexpr std::u16string_view kVendorFolder = u"\\tarvendel";
// Must begin with kVendorFolder: GetOwnFolders finds the end of the vendor folder from the two
// lengths.
constexpr std::u16string_view kProductFolders = u"\\tarvendel\\Quillmarsh";

} // namespace

const cString& GetPathMacro(ePathMacro macro) {
    return Slot(macro).value;
}
void SetPathMacro(ePathMacro macro, const cString& value) {
    Slot(macro).value = value;
}

bool InitSystemPaths() {
    WCHAR buffer[MAX_PATH] = {};
    std::u16string exe;
    if (GetModuleFileNameW(nullptr, buffer, MAX_PATH) != 0) {
        exe = buffer;
        // Cuts before the last backslash, so the value has no trailing separator and "{ExePath}\x"
        // gets exactly one.
        const size_t slash = exe.rfind(u'\\');
        if (slash != std::u16string::npos) {
            exe.resize(slash);
        }
    }
    SetPathMacro(ePathMacro::Exe, cString(exe));
    SetPathMacro(ePathMacro::Static, cString(u"data"));

    std::u16string app;
    // The buffer still holds the program's path; emptied so that a failed call cannot pass it off
    // as the data folder.
    buffer[0] = u'\0';
    // Without the folder the product pieces alone would name a folder under the working folder.
    const bool haveApp = SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE,
                                                    nullptr, SHGFP_TYPE_CURRENT, buffer)) &&
                         buffer[0] != u'\0';
    if (haveApp) {
        app = buffer;
        app += kProductFolders;
    }
    SetPathMacro(ePathMacro::App, cString(app));

    buffer[0] = u'\0';
    std::u16string user;
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
        user = buffer;
    }
    SetPathMacro(ePathMacro::User, cString(user));
    // Only the application-data folder decides the result; an unknown program or profile folder
    // just leaves its macro empty.
    return haveApp;
}

std::vector<cString> GetOwnFolders() {
    const std::u16string& app = GetPathMacro(ePathMacro::App).Text();
    if (app.empty()) {
        return {};
    }
    if (app.size() > kProductFolders.size() && app.ends_with(kProductFolders)) {
        // Drops the product pieces and adds the vendor piece back. With 14 units in front, the
        // whole has 35 units and the vendor folder ends at 35 - 21 + 10 = 24.
        const size_t vendorEnd = app.size() - kProductFolders.size() + kVendorFolder.size();
        return {cString(app.substr(0, vendorEnd)), cString(app)};
    }
    return {cString(app)};
}

cString cPath::ResolveMacros(const cString& text) {
    const std::u16string& s = text.Text();
    const size_t brace = s.find(u'{');
    if (brace == std::u16string::npos) {
        return text;
    }
    // The table order decides which macro is tried first. For "{StaticPath}/a.png" the 12 units
    // from the brace are replaced by the slot's value, giving "data/a.png".
    for (const MacroSlot& macro : g_macros) {
        if (s.find(macro.key, brace) != std::u16string::npos) {
            std::u16string out = s;
            out.replace(brace, static_cast<size_t>(macro.length), macro.value.Text());
            return cString(std::move(out));
        }
    }
    return text;
}

void cPath::Split(const cString& text, cString& drive, cString& archive, cString& folder, cString& name,
                  cString& extension) {
    // Works on its own copy, taken before the outputs are cleared, so an output may be the same
    // object as text. The order of the steps matters: "C:/p/d.zip/gui/a.b.png" gives drive "C",
    // then file name "a.b.png", then name "a.b" and extension "png", and last archive "p\d.zip"
    // and folder "gui".
    std::u16string s = ResolveMacros(text).Text();
    drive.Clear();
    archive.Clear();
    folder.Clear();
    name.Clear();
    extension.Clear();

    if (s.size() > 1 && s[1] == u':') {
        drive = cString(s.substr(0, 1));
        s.erase(0, 2);
    }
    for (char16_t& c : s) {
        if (c == u'/') {
            c = u'\\';
        }
    }
    // One leading separator goes, so the folder starts with a name; Make writes it back after a
    // drive.
    if (!s.empty() && s[0] == u'\\') {
        s.erase(0, 1);
    }

    std::u16string fileName;
    const size_t slash = s.rfind(u'\\');
    if (slash == std::u16string::npos) {
        fileName = s;
        s.clear();
    } else {
        fileName = s.substr(slash + 1);
        s.resize(slash);
    }

    // The last dot counts, so ".cfg" has an empty name and the extension "cfg".
    const size_t dot = fileName.rfind(u'.');
    if (dot != std::u16string::npos) {
        extension = cString(fileName.substr(dot + 1));
        fileName.resize(dot);
    }
    name = cString(std::move(fileName));

    // Searches the folder part only. A path that names the archive itself, such as "p\d.zip",
    // therefore has name "d", extension "zip" and no archive.
    const size_t zip = s.rfind(u".zip");
    if (zip != std::u16string::npos) {
        archive = cString(s.substr(0, zip + 4));
        // Skip the one unit after the archive name, its "\".
        s = zip + 5 < s.size() ? s.substr(zip + 5) : std::u16string();
    }
    folder = cString(std::move(s));
}

// Separators are written only next to parts that are present, so five empty parts give an empty
// path.
cString cPath::Make(const cString& drive, const cString& archive, const cString& folder, const cString& name,
                    const cString& extension) {
    std::u16string full;
    if (!drive.IsEmpty()) {
        full += drive.Text();
        full += u":\\";
    }
    if (!archive.IsEmpty()) {
        full += archive.Text();
        full += u'\\';
    }
    if (!folder.IsEmpty()) {
        full += folder.Text();
        full += u'\\';
    }
    full += name.Text();
    if (!extension.IsEmpty()) {
        full += u'.';
        full += extension.Text();
    }
    return cString(std::move(full));
}

void cPath::Set(const char16_t* text) {
    // The temporary copies the text before any member changes, so the pointer may come from this
    // path's own strings.
    Split(cString(text), m_drive, m_archive, m_folder, m_name, m_extension);
    m_full = Make(m_drive, m_archive, m_folder, m_name, m_extension);
}

cPath cPath::Join(const cPath& folder, const cString& name) {
    const std::u16string& full = folder.m_full.Text();
    std::u16string joined = full;
    // A name starting with a dot is attached directly: "a\b" and ".png" give "a\b.png". With an
    // empty folder the added backslash is removed again by Split.
    if (!(name.Text().starts_with(u'.') || (!full.empty() && full.back() == u'\\'))) {
        joined += u'\\';
    }
    joined += name.Text();
    return cPath(cString(std::move(joined)));
}

// Adds the backslash without looking at the end of the text, so a text that already ends with one
// gets a second.
cString AppendBackslash(const cString& text) {
    return cString(text.Text() + u"\\");
}
cString MakeBackslashString() {
    return cString(u"\\");
}
