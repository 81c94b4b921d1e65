#include "app/LoadData.h"

#include "app/LoadQueue.h"

#include "engine/render/Texture.h"
#include "engine/render/TextureFile.h"
#include "engine/sound/SoundLoader.h"
#include "engine/sound/SoundManager.h"

cLoadData::cLoadData(const cString& path) : m_path(path) {}

void cLoadData::Load() {}

void cLoadTexture::Load() {
    // find, not the registry's operator[]: an empty entry also counts as taken.
    const TextureRegistry& textures = GetTextureRegistry();
    if (textures.find(m_path.GetName()) == textures.end())
        LoadTextureFile(m_path);
}

void cLoadSound::Load() {
    if (!oxa::GetSoundManager())
        return;
    oxa::cSoundLoader::SampleRecord record;
    record.maxPlaybacks = m_count;
    if (oxa::cSoundLoader::ReadSoundBuffer(&record, m_path) == 0)
        new oxa::cSoundManager::cSoundBuffer(m_path.GetName(), record.handle); // the manager owns it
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
