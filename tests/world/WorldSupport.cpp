/*
 * Stands in for the level and the game around world objects, so tests can run objects and then
 * inspect what they asked for. The fixture's set-up creates the game host, whose constructor
 * installs it globally; sprite lookups then go to the real registries, which the atlas helpers
 * fill. Requests made by objects end up in plain vectors or change the stock. Tear-down destroys
 * the objects first, then the host, then the registries.
 */
#include "tests/world/WorldSupport.h"

#include "app/TextureInfo.h"
#include "engine/core/Game.h"
#include "engine/io/Image.h"
#include "engine/render/Texture.h"

#include <algorithm>

int FakeHost::SetObjectLayer(cObject* object, int layer) {
    layer = std::clamp(layer, 0, kObjectLayers - 1);
    // An object already on the clamped layer keeps its place in the list; a real move puts it
    // last. With ten layers, a request for 12 becomes 9.
    if (layer == object->GetLayer())
        return layer;
    for (auto& list : layers)
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
    layers[static_cast<size_t>(layer)].push_back(object);
    return layer;
}

int FakeHost::FindObjects(std::vector<cObject*>& out, uint32_t typeMask, int layer) {
    out.clear();
    for (int l = 0; l < kObjectLayers; ++l) {
        // A negative layer searches them all, so results come in layer order, then list order.
        if (layer >= 0 && l != layer)
            continue;
        for (cObject* o : layers[static_cast<size_t>(l)])
            if (o->IsKindOf(typeMask))
                out.push_back(o);
    }
    return static_cast<int>(out.size());
}

void FakeHost::AddFloatingText(const cString& text, const vec2& point) {
    texts.push_back({text.ToUtf8(), point});
}

void FakeHost::AddFireworkEmitter(const vec2& point, float spread, int count, float interval,
                                  int soundEvery) {
    fireworks.push_back({point, spread, count, interval, soundEvery});
}

cSpriteBatch* FakeGame::GetSpriteBatch() const {
    cGame* game = cGame::Get();
    return game ? game->batch.get() : nullptr;
}

SpriteInfo FakeGame::GetSpriteInfo(const cString& atlas, const cString& area) const {
    return ::GetSpriteInfo(atlas, area);
}

SpriteInfo FakeGame::GetSpriteInfoEx(const cString& area) const {
    return ::GetSpriteInfoEx(area);
}

bool FakeGame::HasResources(const ResourceVector& v) const {
    // Without a player even a zero cost is refused.
    if (!m_player)
        return false;
    for (int i = 0; i < ResourceVector::Count; ++i)
        if (m_stock[i] < v[i])
            return false;
    return true;
}

bool FakeGame::SpendResources(const ResourceVector& v) {
    // Checking the whole cost first means a shortage of one resource leaves the others unspent.
    if (!HasResources(v))
        return false;
    for (int i = 0; i < ResourceVector::Count; ++i)
        m_stock[i] -= v[i];
    return true;
}

void FakeGame::AddResources(const ResourceVector& v) {
    if (!m_player)
        return;
    for (int i = 0; i < ResourceVector::Count; ++i)
        m_stock[i] += v[i];
}

void FakeGame::OnGameEvent(cObject* object, eGameEvent code, int32_t argument) {
    if (events != nullptr)
        events->push_back({object, static_cast<int32_t>(code), argument});
}

void FakeGame::PlaySound(eGameSound id) {
    if (sounds != nullptr)
        sounds->push_back(static_cast<uint32_t>(id));
}

void WorldFixture::SetUp() {
    GameFixture::SetUp();
    garden = new FakeGame;
}

void WorldFixture::TearDown() {
    // Objects go while the game host is still installed, so their destructors can still reach it.
    host.owned.clear();
    delete garden;
    garden = nullptr;
    GetTextureInfoRegistry().clear();
    GetTextureInfoExRegistry().clear();
    GetTextureRegistry().clear();
    GameFixture::TearDown();
}

void WorldFixture::Atlas(const char16_t* name, int w, int h) {
    m_atlas = cString(name);
    CreateNamedTexture(m_atlas, cImage(1, kImageRgba32, w, h));
    CreateTextureInfo(m_atlas);
}

void WorldFixture::Area(const char16_t* area, int x, int y, int w, int h, int columns, int rows, float fps) {
    // Needs an earlier Atlas call, whose name picks the entry that receives the area.
    GetTextureInfoRegistry()[m_atlas]->AddNode(cString(area), x, y, w, h, columns, rows, fps);
}

void WorldFixture::AreaEx(const char16_t* name, const std::vector<TextureFrameEx>& frames, float fps) {
    // All extended entries share one 256 x 256 texture, made on first use.
    if (!FindTexture(cString(u"extex")))
        CreateNamedTexture(cString(u"extex"), cImage(1, kImageRgba32, 256, 256));
    CreateTextureInfoEx(cString(name))->SetFrames(cString(u"extex"), frames, fps);
}

int WorldFixture::VertexCount() const {
    const cSpriteBatch* batch = garden->GetSpriteBatch();
    // With no runs the index below would be -1.
    if (batch->GetRunCount() == 0)
        return 0;
    const BatchRun& last = batch->GetRun(batch->GetRunCount() - 1);
    // The end of the last run: first 6 and count 12 give 18.
    return last.first + last.count;
}
