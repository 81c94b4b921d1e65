#include "app/LoadData.h"

#include "app/LoadQueue.h"

#include "engine/base/Log.h"
#include "engine/io/DataManager.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFile.h"
#include "engine/sound/SoundLoader.h"
#include "engine/sound/SoundManager.h"

#include <map>
#include <string>
#include <vector>

namespace {

// The samples whose load failed, by name, and the folders searched for samples: the game's
// sound table says where a sound it misses was to come from.
std::map<std::u16string, cString>& FailedSamples() {
    static std::map<std::u16string, cString> failed;
    return failed;
}
std::vector<cString>& SampleFolders() {
    static std::vector<cString> folders;
    return folders;
}

} // namespace

void NoteSampleFolder(const cString& folder) {
    for (const cString& known : SampleFolders()) {
        if (known == folder)
            return;
    }
    SampleFolders().push_back(folder);
}

cString MissingSampleSource(const cString& name) {
    if (const auto found = FailedSamples().find(name.Text()); found != FailedSamples().end())
        return found->second + u" could not be loaded";
    if (SampleFolders().empty())
        return cString();
    cString where(u"not found in ");
    for (size_t i = 0; i < SampleFolders().size(); ++i)
        where += (i == 0 ? cString() : cString(u", ")) + SampleFolders()[i];
    return where;
}

cLoadData::cLoadData(const cString& path) : m_path(path) {}

void cLoadData::Load() {}

void cLoadTexture::Load() {
    // find, not the registry's operator[]: an empty entry also counts as taken.
    const TextureRegistry& textures = GetTextureRegistry();
    const auto found = textures.find(m_path.GetName());
    if (found == textures.end()) {
        LoadTextureFile(m_path);
        return;
    }
    // An empty entry: the name was asked for before its file came up in the queue.
    Log(eLogColor::Warning, u"cLoadTexture",
        found->second ? u"Load: %s skipped: a texture named '%s' is already loaded"
                      : u"Load: %s skipped: the name '%s' was looked up before it was loaded",
        m_path.GetFull(), m_path.GetName());
}

void cLoadSound::Load() {
    if (!oxa::GetSoundManager())
        return;
    oxa::cSoundLoader::SampleRecord record;
    record.maxPlaybacks = m_count;
    if (oxa::cSoundLoader::ReadSoundBuffer(&record, m_path) == 0)
        new oxa::cSoundManager::cSoundBuffer(m_path.GetName(), record.handle); // the manager owns it
    else
        FailedSamples()[m_path.GetName().Text()] = m_path.GetFull();
}

void cLoadStream::Load() {
    oxa::cSoundManager* sounds = oxa::GetSoundManager();
    if (!sounds)
        return;
    if (sounds->FindStream(m_path.GetName()) == 0) {
        oxa::cSoundLoader::StreamRecord record;
        if (oxa::cSoundLoader::ReadStreamBuffer(&record, m_path) != 0)
            return;
        new oxa::cSoundManager::cStreamBuffer(m_path.GetName(), record.handle, std::move(record.memory));
    }
    new oxa::cMusic(m_path.GetName()); // the manager owns it
}
