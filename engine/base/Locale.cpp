/*
 * Keeps the player's texts in one heap-allocated map behind a global pointer. A static object
 * fills it with defaults before main and deletes it at exit, and the accessors in between share
 * that map. Each accessor tests the pointer first, so a call without a table does nothing or
 * answers empty or false.
 */
#include "engine/base/Locale.h"

#include <map>

namespace {

using LocaleMap = std::map<cString, cString>;

LocaleMap* g_locale = nullptr;

// Creates the table before main, with the message-box captions and the default player name,
// and frees it at process exit.
struct LocaleLifetime {
    LocaleLifetime() { CreateLocaleTable(); }
    ~LocaleLifetime() { DestroyLocaleTable(); }
} g_localeLifetime;

} // namespace

void CreateLocaleTable() {
    // A second call keeps the existing table, because references from GetLocaleText point into it.
    if (g_locale != nullptr)
        return;
    g_locale = new LocaleMap;
    for (const char16_t* key : {u"Ok", u"Cancel", u"Yes", u"No", u"Ignore", u"Abort", u"Help", u"Information",
                                u"Warning", u"Error", u"Player"})
        (*g_locale)[cString(key)] = cString(key);
}

void DestroyLocaleTable() {
    delete g_locale;
    g_locale = nullptr;
}

// The default entries go too, and CreateLocaleTable does not restore them while the table exists.
void ClearLocaleTable() {
    if (g_locale != nullptr)
        g_locale->clear();
}

const cString& GetLocaleText(const cString& key) {
    if (g_locale == nullptr) {
        static cString none;
        none.Clear(); // a caller cannot have kept anything in it
        return none;
    }
    // operator[] inserts, so HasLocaleText answers true for this key from now on.
    return (*g_locale)[key];
}

bool HasLocaleText(const cString& key) {
    return g_locale != nullptr && g_locale->count(key) != 0;
}

void SetLocaleText(const cString& key, const cString& text) {
    if (g_locale != nullptr)
        (*g_locale)[key] = text;
}

bool IsSafeLocaleName(const cString& name) {
    if (name.IsEmpty() || name.Length() > 16)
        return false;
    // No dot, slash or colon passes, so "..\x" is refused at its first unit.
    for (char16_t c : name.Text()) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'_' || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}
