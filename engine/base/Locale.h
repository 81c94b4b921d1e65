#pragma once
// The locale table: every text the player sees, looked up by a case-sensitive key. One
// process-wide table, created before main with the default entries ("Ok", "Cancel", ... each
// its own text) and filled by the locale scripts through the Lua function setLocale, which
// overwrites entries (keys a later locale lacks keep their old texts). Main thread only.

#include "engine/base/String.h"

void CreateLocaleTable();
void DestroyLocaleTable();
// Removes every entry; the table stays (the application core does this at its destruction).
void ClearLocaleTable();

// The entry's text. A missing key is inserted with an empty text first, silently. The reference
// stays valid until the entry is removed (ClearLocaleTable or DestroyLocaleTable). Without a
// table (after DestroyLocaleTable) every key answers one shared empty text.
const cString& GetLocaleText(const cString& key);
// Whether the key has an entry; never inserts.
bool HasLocaleText(const cString& key);
// Entry = text, inserted when missing. Ignored without a table.
void SetLocaleText(const cString& key, const cString& text);

// Whether a locale name may reach a file path: 1 to 16 letters, digits, "_" or "-". Names come
// from scripts and the settings file; anything else is refused so it cannot leave the folder.
bool IsSafeLocaleName(const cString& name);
