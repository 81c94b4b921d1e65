// The game sound table: the 36 game sound ids mapped to the sound manager's samples by name,
// built once when loading ends.

#include "game/Garden.h"

#include "engine/base/Log.h"
#include "engine/sound/SoundManager.h"

namespace {

// In the order the names are compared, with the id each one takes ("storm" is compared before
// "lighting" but takes 31, "alert" before "meteor" but takes 35).
struct SoundName {
    const char16_t* name;
    int32_t id;
};
constexpr SoundName kSoundNames[] = {
    {u"worker_in", 0},     {u"worker_out", 1},  {u"build", 2},        {u"res_income", 3},
    {u"bar_stone", 4},     {u"bar_tree", 5},    {u"bar_road", 6},     {u"take", 7},
    {u"respawn", 8},       {u"start_game", 9},  {u"heli_start", 10},  {u"heli_stop", 11},
    {u"ship_start", 12},   {u"ship_stop", 13},  {u"task_done", 14},   {u"level_success", 15},
    {u"achieve", 16},      {u"counter", 17},    {u"bonus_start", 18}, {u"bonus_stop", 19},
    {u"salute00", 20},     {u"salute01", 21},   {u"salute02", 22},    {u"good", 23},
    {u"stew", 24},         {u"people_joy", 25}, {u"explosion00", 26}, {u"explosion01", 27},
    {u"explosion02", 28},  {u"alarm", 29},      {u"storm", 31},       {u"lighting", 30},
    {u"doctor_start", 32}, {u"tremble", 33},    {u"alert", 35},       {u"meteor", 34},
};

} // namespace

void cGarden::ParseSounds() {
    oxa::cSoundManager* sm = oxa::GetSoundManager();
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
        if (sample == nullptr || sample == samples[0]) {
            continue;
        }
        bool known = false;
        for (const SoundName& entry : kSoundNames) {
            if (sample->m_name == entry.name) {
                m_sounds[static_cast<size_t>(entry.id)] = static_cast<int32_t>(i);
                known = true;
                break;
            }
        }
        if (!known && !(sample->m_name == u"click") && !(sample->m_name == u"typing") &&
            !(sample->m_name == u"mouse_in")) {
            Log(eLogColor::Warning, u"cGarden", u"ParseSounds: unusable sound found: %s", sample->m_name);
        }
    }
    for (int32_t id = 0; id < kSoundCount; ++id) {
        if (m_sounds[static_cast<size_t>(id)] == 0) {
            Log(eLogColor::Warning, u"cGarden", u"ParseResources: sound not loaded: %i", id);
        }
    }
}

int32_t cGarden::GetSoundSample(uint32_t id) const {
    return id < m_sounds.size() ? m_sounds[id] : 0;
}

void PlaySound(uint32_t id) {
    cGarden* garden = cGarden::Get();
    const int32_t sample = garden ? garden->GetSoundSample(id) : 0;
    if (sample == 0) {
        return;
    }
    oxa::cSound sound{cString(u"unnamed")};
    sound.Init(sample);
    sound.Play();
}
