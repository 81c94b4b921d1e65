#include "game/Player.h"

#include "game/Garden.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/io/FileSystem.h"

namespace {

// The scene links of the running game, or none.
GameScenes Scenes() {
    cGarden* garden = cGarden::Get();
    return garden ? garden->GetScenes() : GameScenes{};
}

void LoadOne(cSceneFileLink* scene, const cPath& file) {
    if (scene == nullptr) {
        return;
    }
    cBitStream stream;
    if (cDataManager::ReadBinaryFile(file, &stream) == 0) {
        scene->LoadProgress(stream);
    } else {
        scene->LoadLevel();
    }
}

} // namespace

cPlayer::cPlayer(const cString& folder) : m_folder(folder) {
    if (m_folder.IsEmpty()) {
        cMiddle* middle = cMiddle::Get();
        m_folder = middle ? middle->TakeFreeProfileName() : FormatString(u"plr%03i", 0);
    }
}

cString cPlayer::GetProfilePath() const {
    if (m_folder.IsEmpty()) {
        return cString();
    }
    const cString path = cMiddle::ProfileFolder() + m_folder + u"\\";
    cFileSystem fs;
    if (!fs.Exists(cPath(path))) {
        fs.CreateFolder(path);
    }
    return path;
}

cPath cPlayer::FileOf(const char16_t* name) const {
    return cPath(GetProfilePath() + name);
}

size_t cPlayer::RecordSize(const cString& name) {
    return 156 + 2 * static_cast<size_t>(name.Length());
}

bool cPlayer::ReadRecord(cBitStream& stream) {
    version = stream.ReadInt();
    displayName = stream.ReadString();
    introPending = stream.ReadByte() != 0;
    hints = stream.ReadByte() != 0;
    bank = stream.ReadInt();
    lifetimeLevelMoney = stream.ReadInt();
    for (int32_t& c : lifetimeCounters) {
        c = stream.ReadInt();
    }
    for (int32_t& a : achievements) {
        a = stream.ReadInt();
    }
    lifetimeBankIncome = stream.ReadInt();
    return stream.SizeBytes() == RecordSize(displayName);
}

void cPlayer::WriteRecord(cBitStream& stream) const {
    stream.Clear();
    stream.WriteInt(1);
    stream.WriteString(displayName);
    stream.WriteByte(introPending ? 1 : 0);
    stream.WriteByte(hints ? 1 : 0);
    stream.WriteInt(bank);
    stream.WriteInt(lifetimeLevelMoney);
    for (int32_t c : lifetimeCounters) {
        stream.WriteInt(c);
    }
    for (int32_t a : achievements) {
        stream.WriteInt(a);
    }
    stream.WriteInt(lifetimeBankIncome);
}

bool cPlayer::LoadProfile() {
    if (m_folder.IsEmpty()) {
        return false;
    }
    cBitStream stream;
    if (cDataManager::ReadBinaryFile(FileOf(u"player.dat"), &stream) != 0) {
        return false;
    }
    if (!ReadRecord(stream)) {
        const cString what =
            FormatString(u"%s: player.dat has %i bytes", m_folder, static_cast<int32_t>(stream.SizeBytes()));
        Log(eLogColor::Warning, u"cPlayer", u"%s, a profile record %i; missing fields read as 0", what,
            static_cast<int32_t>(RecordSize(displayName)));
    }
    return true;
}

bool cPlayer::SaveProfile() {
    if (m_folder.IsEmpty()) {
        return false;
    }
    cBitStream stream;
    WriteRecord(stream);
    if (cDataManager::ReplaceBinaryFile(&stream, FileOf(u"player.dat")) != 0) {
        Log(eLogColor::Warning, u"cPlayer", u"Profile %s not saved", m_folder);
        return false;
    }
    return true;
}

bool cPlayer::LoadProgressFiles() {
    const GameScenes scenes = Scenes();
    LoadOne(scenes.map, FileOf(u"map.dat"));
    LoadOne(scenes.achieve, FileOf(u"achieve.dat"));
    return true;
}

bool cPlayer::SaveProgressFiles() {
    if (progressSaved) {
        return false;
    }
    const GameScenes scenes = Scenes();
    if (scenes.map == nullptr && scenes.achieve == nullptr) {
        return false;
    }
    // Each scene that exists keeps its progress; a game without the garden still keeps medals.
    cBitStream stream;
    bool ok = true;
    if (scenes.map != nullptr) {
        scenes.map->SaveProgress(stream, kMapProgressMask);
        ok = cDataManager::ReplaceBinaryFile(&stream, FileOf(u"map.dat")) == 0;
    }
    if (scenes.achieve != nullptr) {
        scenes.achieve->SaveProgress(stream, kAchieveProgressMask);
        ok = cDataManager::ReplaceBinaryFile(&stream, FileOf(u"achieve.dat")) == 0 && ok;
    }
    if (!ok) {
        Log(eLogColor::Warning, u"cPlayer", u"Progress of %s not saved", m_folder);
    }
    return true;
}

bool cPlayer::DeleteProfileFiles() {
    if (m_folder.IsEmpty()) {
        return true;
    }
    cFileSystem fs;
    fs.DeleteFolder(cPath(cMiddle::ProfileFolder() + m_folder));
    return true;
}

int cPlayer::ResetLevelStats() {
    levelTime = 0;
    levelGathered = ResourceVector{};
    for (int32_t& c : levelCounters) {
        c = 0;
    }
    return 0;
}
