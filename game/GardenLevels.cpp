// The game object's level buffers: every level file of the level folder held whole in memory,
// and the level scene's current level. The level scene turns a buffer into a level and back.

#include "game/Garden.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/io/FileReplace.h"
#include "engine/io/FileSystem.h"

#include <windows.h>

#include <utility>

// The buffer stays owned by the list. The pointer survives inserts and swaps, which move only the
// owning pointers, but not the removal of its level.
const cBitStream* cGarden::GetLevelBuffer(size_t i) const {
    return i < m_levels.size() ? m_levels[i].data.get() : nullptr;
}

// Appends to the list without clearing it, so the count returned includes levels that were there
// before the call. The current index is left alone.
int32_t cGarden::LoadLevels(const cString& folder) {
    cFileSystem fs;
    for (cPath entry = fs.FindFirst(cPath(folder)); !entry.GetFull().IsEmpty(); entry = fs.FindNext()) {
        if (fs.FoundIsFolder() || !(entry.GetExtension() == u"lvl")) {
            continue;
        }
        auto buffer = std::make_unique<cBitStream>();
        // A file that fails to read still gets an entry, with an empty buffer, so the levels after
        // it keep their positions.
        if (cDataManager::ReadBinaryFile(entry, buffer.get(), cDataManager::kMaxSceneFileBytes) != 0) {
            buffer->Clear();
        }
        m_levels.push_back({std::move(buffer), entry.GetFull()});
    }
    return static_cast<int32_t>(m_levels.size());
}

// Works in three steps: stage every buffer as a new file, commit them together, then delete the
// level files left over from a longer old set.
bool cGarden::SaveLevels(const cString& folder) {
    const cPath base{folder};
    // Every new file is written and on disk before any old one goes, so a failed write leaves
    // the old set whole.
    cFileReplacement replacement;
    std::vector<cString> written;
    for (size_t i = 0; i < m_levels.size(); ++i) {
        // The number is the position in the list, padded to three digits: position 7 gives
        // "level007.lvl". Moving or deleting levels therefore changes file names at the next save.
        const cString name = FormatString(u"level%03i.lvl", static_cast<int32_t>(i));
        const cPath target = cPath::Join(base, name);
        if (replacement.Stage(target, m_levels[i].data->Data(), m_levels[i].data->SizeBytes()) != 0) {
            Log(eLogColor::Warning, u"cGarden::SaveLevels", u"Levels not saved: %s", target.GetFull());
            return false;
        }
        written.push_back(name);
    }
    if (!replacement.Commit()) {
        Log(eLogColor::Warning, u"cGarden::SaveLevels", u"Levels not saved");
        return false;
    }
    // Level files of the old set that the new one does not have (it had more levels).
    cFileSystem fs;
    // Collected first and deleted afterwards, so the folder does not change while the search is
    // still walking it.
    std::vector<cPath> stale;
    for (cPath entry = fs.FindFirst(base); !entry.GetFull().IsEmpty(); entry = fs.FindNext()) {
        if (fs.FoundIsFolder() || !(entry.GetExtension() == u"lvl")) {
            continue;
        }
        bool keep = false;
        for (const cString& name : written) {
            // The extension is put back on before comparing. If 12 levels shrank to 10,
            // "level010.lvl" and "level011.lvl" match nothing written and are stale.
            keep = keep || entry.GetName() + u".lvl" == name;
        }
        if (!keep) {
            stale.push_back(entry);
        }
    }
    for (const cPath& path : stale) {
        DeleteFileW(path.GetFull().c_str());
    }
    return true;
}

int32_t cGarden::AddLevel() {
    // The new level goes right after the current one: with index 2 it is inserted at 3 and becomes
    // current. An empty list gets it at 0, whatever the index says.
    const size_t at = m_levels.empty() ? 0 : static_cast<size_t>(m_levelIndex) + 1;
    m_levels.insert(m_levels.begin() + static_cast<std::ptrdiff_t>(at),
                    LevelBuffer{std::make_unique<cBitStream>(), cString()});
    m_levelIndex = static_cast<int32_t>(at);
    // The new buffer holds no data to load, so the scene is told to start a new level; the buffer
    // stays empty until StoreLevel.
    if (m_scenes.level != nullptr) {
        m_scenes.level->NewLevel();
    }
    return m_levelIndex;
}

// An index out of range changes nothing, and NextLevel, ReloadLevel and DeleteLevel rely on that.
// The scene's present level is not stored first, so call StoreLevel beforehand to keep edits.
void cGarden::SelectLevel(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_levels.size()) {
        return;
    }
    m_levelIndex = index;
    if (m_scenes.level != nullptr) {
        const LevelBuffer& level = m_levels[static_cast<size_t>(index)];
        m_scenes.level->LoadLevel(*level.data, level.source);
    }
}

// Loads again from the buffer in memory, not from the file, so it returns to the last StoreLevel
// or to the data first read.
void cGarden::ReloadLevel() {
    SelectLevel(m_levelIndex);
}

void cGarden::NextLevel() {
    // On the last level this index equals the list's size, and SelectLevel ignores it.
    SelectLevel(m_levelIndex + 1);
}

void cGarden::PrevLevel() {
    if (m_levelIndex > 0) {
        SelectLevel(m_levelIndex - 1);
    }
}

// Writes the scene's level into the current buffer only; the disk is not touched until SaveLevels.
void cGarden::StoreLevel() {
    if (m_scenes.level == nullptr || m_levelIndex < 0 ||
        static_cast<size_t>(m_levelIndex) >= m_levels.size()) {
        return;
    }
    m_scenes.level->SaveLevel(*m_levels[static_cast<size_t>(m_levelIndex)].data);
}

void cGarden::MoveLevelUp() {
    if (m_levelIndex > 0 && static_cast<size_t>(m_levelIndex) < m_levels.size()) {
        std::swap(m_levels[static_cast<size_t>(m_levelIndex)],
                  m_levels[static_cast<size_t>(m_levelIndex) - 1]);
        // The index follows the level, so the same one stays current, and the scene needs no
        // reload.
        --m_levelIndex;
    }
}

void cGarden::MoveLevelDown() {
    // One is added on the left rather than taken from the size, because an unsigned size of 0
    // minus 1 would wrap to a huge number and let an empty list through.
    if (m_levelIndex >= 0 && static_cast<size_t>(m_levelIndex) + 1 < m_levels.size()) {
        std::swap(m_levels[static_cast<size_t>(m_levelIndex)],
                  m_levels[static_cast<size_t>(m_levelIndex) + 1]);
        ++m_levelIndex;
    }
}

void cGarden::DeleteLevel() {
    if (m_levels.empty() || m_levelIndex < 0 || static_cast<size_t>(m_levelIndex) >= m_levels.size()) {
        return;
    }
    m_levels.erase(m_levels.begin() + m_levelIndex);
    // The level before the deleted one becomes current: deleting 3 selects 2. Deleting 0 selects
    // the level that moved into its place, and if none is left SelectLevel does nothing.
    if (m_levelIndex > 0) {
        --m_levelIndex;
    }
    SelectLevel(m_levelIndex);
}
