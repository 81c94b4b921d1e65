// The game sound table: the 36 game sound ids mapped to the sound manager's samples by name,
// built once when loading ends.

#include "game/Garden.h"

#include "app/LoadData.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/sound/SoundManager.h"

namespace {

// In the order the names are compared, with the id each one takes ("storm" is compared before
// "lighting" but takes 31, "alert" before "meteor" but takes 35).
struct SoundName {
    // Compared whole with a sample's m_name when the table is built, and printed in the warning
    // when no sample was found for the id.
    const char16_t* name;
    eGameSound id;
};
// ParseSounds searches these rows both ways, from name to id for each loaded sample and from id to
// name for each id left silent. A new id therefore needs a row here, or it stays silent and is
// reported with an empty name.
constexpr SoundName kSoundNames[] = {
    {u"worker_in", eGameSound::WorkerIn},
    {u"worker_out", eGameSound::WorkerOut},
    {u"build", eGameSound::Build},
    {u"res_income", eGameSound::ResIncome},
    {u"bar_stone", eGameSound::BarStone},
    {u"bar_tree", eGameSound::BarTree},
    {u"bar_road", eGameSound::BarRoad},
    {u"take", eGameSound::Take},
    {u"respawn", eGameSound::Respawn},
    {u"start_game", eGameSound::StartGame},
    {u"heli_start", eGameSound::HeliStart},
    {u"heli_stop", eGameSound::HeliStop},
    {u"ship_start", eGameSound::ShipStart},
    {u"ship_stop", eGameSound::ShipStop},
    {u"task_done", eGameSound::TaskDone},
    {u"level_success", eGameSound::LevelSuccess},
    {u"achieve", eGameSound::Achieve},
    {u"counter", eGameSound::Counter},
    {u"bonus_start", eGameSound::BonusStart},
    {u"bonus_stop", eGameSound::BonusStop},
    {u"salute00", eGameSound::Salute00},
    {u"salute01", eGameSound::Salute01},
    {u"salute02", eGameSound::Salute02},
    {u"good", eGameSound::Good},
    {u"stew", eGameSound::Stew},
    {u"people_joy", eGameSound::PeopleJoy},
    {u"explosion00", eGameSound::Explosion00},
    {u"explosion01", eGameSound::Explosion01},
    {u"explosion02", eGameSound::Explosion02},
    {u"alarm", eGameSound::Alarm},
    {u"storm", eGameSound::Storm},
    {u"lighting", eGameSound::Lighting},
    {u"doctor_start", eGameSound::DoctorStart},
    {u"tremble", eGameSound::Tremble},
    {u"alert", eGameSound::Alert},
    {u"meteor", eGameSound::Meteor},
};

} // namespace

// Works in two passes: the first walks the loaded samples and writes each known one's index into
// m_sounds under its id, the second walks the ids and warns about those still 0.
void cGarden::ParseSounds() {
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    // Sized before the null check, so without a sound manager each id still has an entry and that
    // entry means silence. A repeated call also starts from zeros again.
    m_sounds.assign(kSoundCount, 0);
    if (sm == nullptr) {
        return;
    }
    menuMusic = sm->FindMusic(cString(u"music3"));
    if (oxa::cMusic* music = sm->GetMusic(menuMusic)) {
        music->SetLoop();
        music->Fade(true, 1.0f);
        music->Play();
    }
    const std::vector<oxa::cSoundManager::cSoundBuffer*>& samples = sm->GetSamples();
    for (size_t i = 0; i < samples.size(); ++i) {
        const oxa::cSoundManager::cSoundBuffer* sample = samples[i];
        // Index 0 in m_sounds means "no sound", so the sample in slot 0 could never be played
        // through the table and is passed over.
        if (sample == nullptr || sample == samples[0]) {
            continue;
        }
        bool known = false;
        for (const SoundName& entry : kSoundNames) {
            if (sample->m_name == entry.name) {
                // A later sample of the same name replaces an earlier one: with "take" in slots 5
                // and 9, the table ends up holding 9.
                m_sounds[static_cast<size_t>(entry.id)] = static_cast<int32_t>(i);
                known = true;
                break;
            }
        }
        // These three names have no game sound id, so their samples are expected here and raise no
        // warning.
        if (!known && !(sample->m_name == u"click") && !(sample->m_name == u"typing") &&
            !(sample->m_name == u"mouse_in")) {
            Log(eLogColor::Warning, u"cGarden", u"ParseSounds: unusable sound found: %s", sample->m_name);
        }
    }
    for (int32_t id = 0; id < kSoundCount; ++id) {
        if (m_sounds[static_cast<size_t>(id)] != 0) {
            continue;
        }
        cString name;
        // The reverse search; the name stays empty if no row carries the id.
        for (const SoundName& entry : kSoundNames) {
            if (static_cast<int32_t>(entry.id) == id) {
                name = cString(entry.name);
            }
        }
        const cString source = MissingSampleSource(name);
        Log(eLogColor::Warning, u"cGarden", u"%s",
            FormatString(u"ParseResources: sound not loaded: %i '%s' (%s)", id, name,
                         source.IsEmpty() ? cString(u"no sounds were loaded") : source));
    }
}

// The id is unsigned, so a negative number cast to it becomes huge and fails the range check like
// any other unknown id. Before ParseSounds has run the vector is empty and each id answers 0.
int32_t cGarden::GetSoundSample(uint32_t id) const {
    return id < m_sounds.size() ? m_sounds[id] : 0;
}

void PlaySound(eGameSound id) {
    cGarden* garden = cGarden::Get();
    const int32_t sample = garden ? garden->GetSoundSample(static_cast<uint32_t>(id)) : 0;
    // Sample 0 covers a missing game object, an unknown id and a sound that was not loaded, so a
    // caller needs no check of its own.
    if (sample == 0) {
        return;
    }
    oxa::cSound sound{cString(u"unnamed")};
    sound.Init(sample);
    sound.Play();
}
