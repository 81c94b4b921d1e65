/*
 * Loads and saves a player's profile record and the progress of the map and garden scenes, each in
 * its own file in the profile's folder. Loading reads a file into a bit stream and checks it;
 * damaged files are set aside. Saving goes the other way: a stream is filled, staged in a
 * cFileReplacement and put in place by Commit. The two Stage methods leave that commit to the
 * caller, so one set can take both the record and the progress.
 */
#include "game/Player.h"

#include "game/Garden.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/io/FileReplace.h"
#include "engine/io/FileSystem.h"
#include "engine/io/LoadResult.h"

namespace {

// The scene links of the running game, or none.
GameScenes Scenes() {
    cGarden* garden = cGarden::Get();
    return garden ? garden->GetScenes() : GameScenes{};
}

// CheckProgress runs before LoadProgress, so a stream it refuses is not applied to the scene. Each
// path except a good load ends in LoadLevel, which stands in for the saved progress.
void LoadOne(cSceneFileLink* scene, const cPath& file) {
    if (scene == nullptr) {
        return;
    }
    cBitStream stream;
    cString problem;
    const int read = cDataManager::ReadUserBinaryFile(file, &stream, problem);
    if (read == 0) {
        problem = scene->CheckProgress(stream);
        if (problem.IsEmpty()) {
            scene->LoadProgress(stream);
            return;
        }
    }
    // Not there or not a file (already said): nothing to keep. Damaged: kept aside.
    if (read == 0 || read == LOAD_BAD_DATA) {
        SetAsideDamaged(u"cPlayer", file, problem);
    }
    scene->LoadLevel();
}

// Returns 0 on success, as the callers test.
int Stage(cFileReplacement& set, const cPath& file, const cBitStream& stream) {
    return set.Stage(file, stream.Data(), stream.SizeBytes());
}

} // namespace

// An empty folder name asks for a new one: the middle layer's free name, or "plr000" when there is
// no middle layer.
cPlayer::cPlayer(const cString& folder) : m_folder(folder) {
    if (m_folder.IsEmpty()) {
        cMiddle* middle = cMiddle::Get();
        m_folder = middle ? middle->TakeFreeProfileName() : FormatString(u"plr%03i", 0);
    }
}

// Creates the folder if it is missing, so merely asking for a path can touch the disk. The closing
// backslash lets FileOf append the file name directly.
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

// Each character of the name takes two bytes and the rest of the record 156, so "Anna" gives 164.
// A field added to WriteRecord and ReadRecord has to be added here too, or good files will be
// taken for damaged.
size_t cPlayer::RecordSize(const cString& name) {
    return 156 + 2 * static_cast<size_t>(name.Length());
}

// Reads the fields in the order WriteRecord writes them and judges the record afterwards, so the
// members are already changed when it returns false.
bool cPlayer::ReadRecord(cBitStream& stream, cString* fault) {
    version = stream.ReadInt();
    displayName = stream.ReadString();
    // Taken before the name is cut, because the file's size belongs to the full stored name.
    const size_t expected = RecordSize(displayName);
    const auto nameLength = static_cast<int32_t>(displayName.Length());
    if (nameLength > kMaxNameLength) {
        displayName = cString(displayName.Text().substr(0, kMaxNameLength));
    }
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
    cString why;
    if (stream.SizeBytes() != expected) {
        why = FormatString(u"%i bytes, where a record with that name has %i",
                           static_cast<int32_t>(stream.SizeBytes()), static_cast<int32_t>(expected));
    } else if (nameLength > kMaxNameLength) {
        why = FormatString(u"a name of %i characters, more than %i", nameLength, kMaxNameLength);
    }
    // Written on success too, where the empty text clears whatever the caller's string held.
    if (fault != nullptr) {
        *fault = why;
    }
    return why.IsEmpty();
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
    cString problem;
    const cPath file = FileOf(u"player.dat");
    // ReadRecord is called inside the condition below, and just when the read gave 0; with any
    // other result the members keep their values.
    const int read = cDataManager::ReadUserBinaryFile(file, &stream, problem);
    // What could be read of a damaged file stays (zeros for what is missing); the file is kept
    // aside.
    if (read == LOAD_BAD_DATA || (read == 0 && !ReadRecord(stream, &problem))) {
        SetAsideDamaged(u"cPlayer", file, problem);
    }
    // Tells whether the file could be read, not whether the record was whole: a damaged record
    // still gives true.
    return read == 0;
}

bool cPlayer::SaveProfile() {
    cFileReplacement set;
    // A failed staging skips the commit.
    return StageProfile(set) && set.Commit();
}

bool cPlayer::StageProfile(cFileReplacement& set) {
    if (m_folder.IsEmpty()) {
        return false;
    }
    cBitStream stream;
    WriteRecord(stream);
    if (Stage(set, FileOf(u"player.dat"), stream) != 0) {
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
    cFileReplacement set;
    if (!StageProgressFiles(set)) {
        return false;
    }
    if (!set.Commit()) {
        Log(eLogColor::Warning, u"cPlayer", u"Progress of %s not saved", m_folder);
    }
    return true;
}

bool cPlayer::StageProgressFiles(cFileReplacement& set) {
    // With progressSaved set, nothing is staged and the caller gets false, the same answer as when
    // neither scene exists.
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
        ok = Stage(set, FileOf(u"map.dat"), stream) == 0;
    }
    if (scenes.achieve != nullptr) {
        scenes.achieve->SaveProgress(stream, kAchieveProgressMask);
        // Stage stands before ok, so the second file is staged even if the first failed, while the
        // earlier failure still makes the result false.
        ok = Stage(set, FileOf(u"achieve.dat"), stream) == 0 && ok;
    }
    if (!ok) {
        Log(eLogColor::Warning, u"cPlayer", u"Progress of %s not saved", m_folder);
    }
    return ok;
}

bool cPlayer::DeleteProfileFiles() {
    // Without this test an empty name would leave the path of the folder that holds the profiles,
    // and that would be deleted.
    if (m_folder.IsEmpty()) {
        return true;
    }
    cFileSystem fs;
    // Builds the path itself, since GetProfilePath would first create a missing folder.
    fs.DeleteFolder(cPath(cMiddle::ProfileFolder() + m_folder));
    return true;
}

int cPlayer::ResetLevelStats() {
    // Clears the figures of one level; the lifetime totals and the bank stay.
    levelTime = 0;
    levelGathered = ResourceVector{};
    for (int32_t& c : levelCounters) {
        c = 0;
    }
    return 0;
}
