#pragma once
// cPlayer: one player profile. It lives in its own folder "{AppPath}/profile/<folder>/" with
// "player.dat" (the record below), "map.dat" and "achieve.dat" (the progress streams of the map
// and the garden). The middle layer owns the profiles; the rest of the game reaches the current
// one through cGarden::GetCurrentPlayer and changes its fields directly. The three files are
// saved as one set (cMiddle::SaveCurrentProfile) where the bank and the progress change
// together: a level booked, a garden item bought, a change of player; and at shutdown. Every
// write replaces its file crash-safely (engine/io/FileReplace.h).
//
// player.dat, bit-stream encoding: version (always written 1), display name, intro pending,
// hints, bank, lifetime level money, the four lifetime counters, the 30 achievement flags, the
// lifetime bank income: 156 + 2n bytes for a name of n units. A short file reads zeros for what
// is missing.

#include "app/PlayerBase.h"
#include "world/Resources.h"

#include "engine/base/Path.h"

#include <cstdint>

class cBitStream;

class cPlayer : public cPlayerBase {
public:
    static constexpr int kAchievements = 30;
    static constexpr uint32_t kMapProgressMask = 0x200;
    static constexpr uint32_t kAchieveProgressMask = 0x8000;

    // An empty folder takes the next free "plr%03i" name of the middle layer.
    explicit cPlayer(const cString& folder);

    // A player.dat that is empty, of another size than its record or with a name longer than
    // kMaxNameLength is damaged: logged and moved aside (player.dat.damaged); what it held is
    // used all the same (zeros for what is missing, the name cut). One that is not a file (a
    // folder, a link) is not read.
    bool LoadProfile() override;
    bool SaveProfile() override;
    bool StageProfile(cFileReplacement& set) override;
    // A progress file that the scene cannot read (CheckProgress) is logged and moved aside
    // (map.dat.damaged), and the scene starts from its scene file as without one.
    bool LoadProgressFiles() override;
    // false when the progress-saved flag is set, when there is no map or garden scene to take
    // progress from (the files on disk are then kept as they are), or when a file could not be
    // written (logged).
    bool SaveProgressFiles() override;
    bool StageProgressFiles(cFileReplacement& set) override;
    bool DeleteProfileFiles() override;
    const cString& GetDisplayName() const override { return displayName; }
    cString CopyDisplayName() const override { return displayName; }
    const cString& GetFolderName() const override { return m_folder; }
    virtual int ResetLevelStats();

    // The record without the file: what LoadProfile reads and SaveProfile writes. Reading
    // answers whether the stream held exactly one sound record (156 + 2n bytes, a name of at most
    // kMaxNameLength), and fault (may be null) why not; a short stream reads zeros for what is
    // missing, extra bytes are left unread, a longer name is cut.
    bool ReadRecord(cBitStream& stream, cString* fault = nullptr);
    static size_t RecordSize(const cString& displayName);
    void WriteRecord(cBitStream& stream) const;
    // "{AppPath}\profile\<folder>\" (empty for an empty folder name); created when missing.
    cString GetProfilePath() const;

    cString displayName;
    int32_t version = 1;
    bool progressSaved = false;
    ResourceVector stock;
    bool introPending = true;
    bool hints = true;
    int32_t bank = 0;
    int32_t lifetimeLevelMoney = 0;
    // The lifetime counters, in the record's order.
    enum eLifetimeCounter : int {
        LifetimeFires = 0,     // fires put out
        LifetimePictures = 1,  // pictures collected
        LifetimeBuildings = 2, // buildings finished
        LifetimePeople = 3,    // people saved, cured or freed
        LifetimeCounterCount = 4,
    };
    int32_t lifetimeCounters[LifetimeCounterCount] = {0, 0, 0, 0};
    int32_t achievements[kAchievements] = {};
    int32_t lifetimeBankIncome = 0;
    float levelTime = 0;
    ResourceVector levelGathered;
    // The running level's counters.
    enum eLevelCounter : int {
        LevelBuildings = 0, // built or repaired
        LevelPeople = 1,    // saved, cured or freed
        LevelFires = 2,     // put out
        LevelCounterCount = 3,
    };
    int32_t levelCounters[LevelCounterCount] = {0, 0, 0};

private:
    cPath FileOf(const char16_t* name) const;

    cString m_folder;
};
