#include "scenes/ComicsWidget.h"

#include "game/Garden.h"
#include "game/Player.h"

#include "world/GameCodes.h"

#include "engine/base/Animation.h"
#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/render/Render.h"
#include "engine/render/TextureFile.h"
#include "engine/script/LuaArgs.h"
#include "engine/script/Script.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr float kDesignWidth = 1024.0f, kDesignHeight = 768.0f;
constexpr uint32_t kFillColour = 0xFFFF00FFu;
constexpr int32_t kTextRamp = 15;    // steps of a text's fade in and out
constexpr float kTextBottom = 30.0f; // the default text's bottom edge above the design area's
constexpr int32_t kStepsPerSecond = 30;
constexpr int32_t kFirstThunder = 2 * kStepsPerSecond;                  // 2.0 s into the intro
constexpr int32_t kSecondThunder = kFirstThunder + 5 * kStepsPerSecond; // and 5.0 s after it
constexpr float kStormFade = 5.0f, kMusicFade = 1.0f;
constexpr size_t kMaxVertices = 65536; // 16-bit indices
// Far above any comic of ours (a few layers); more is a hostile file.
constexpr size_t kMaxLayers = 4096;
// The smallest a record can be in the file: what a count of them may claim of the rest.
constexpr size_t kPartBytes = 4 + 64 + 4 + 4, kVertexBytes = sizeof(Vertex2D), kTriangleBytes = 6;

// Intro steps heard so far in this run: the thunder claps sound once per run.
int32_t g_introSteps = 0;

size_t BytesLeft(const cBitStream& s) {
    return static_cast<size_t>(s.SizeBits() - s.ReadPosition()) / 8;
}

// Reads a comic's records, noting where the bytes end short of what the file promised: a count
// is never trusted beyond the bytes after it, so nothing is allocated past the file's size.
class cComicReader {
public:
    explicit cComicReader(cBitStream& stream) : m_stream(stream) {}
    // Whether `bytes` more are there; the first time they are not, the file is cut there.
    bool Need(size_t bytes) {
        if (m_cutAt < 0 && BytesLeft(m_stream) < bytes)
            m_cutAt = m_stream.ReadPosition() / 8;
        return m_cutAt < 0;
    }
    // A count of records of at least recordBytes each; 0 when the bytes after it cannot hold them.
    size_t Count(size_t recordBytes) {
        if (!Need(4))
            return 0;
        const size_t count = static_cast<uint32_t>(m_stream.ReadInt());
        if (count > BytesLeft(m_stream) / recordBytes) {
            Need(SIZE_MAX);
            return 0;
        }
        return count;
    }
    // A unit count of 0x8000 or more reads as an empty text and leaves its units unread, so what
    // follows would be read from the wrong place: that is a cut too.
    cString Text() {
        const size_t at = static_cast<size_t>(m_stream.ReadPosition()) / 8;
        if (!Need(2) || (m_stream.Data()[at + 1] & 0x80) != 0) {
            Need(SIZE_MAX);
            return cString();
        }
        const size_t units = m_stream.Data()[at] | (m_stream.Data()[at + 1] & 0x7Fu) << 8;
        if (!Need(2 + 2 * units))
            return cString();
        return m_stream.ReadString();
    }
    // The byte where the file ends short, or -1.
    int32_t CutAt() const { return m_cutAt; }

private:
    cBitStream& m_stream;
    int32_t m_cutAt = -1;
};

uint32_t ReadU32(cBitStream& s) {
    return static_cast<uint32_t>(s.ReadInt());
}

float ReadF32(cBitStream& s) {
    const uint32_t bits = ReadU32(s);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint16_t ReadU16(cBitStream& s) {
    const uint16_t lo = s.ReadByte();
    return static_cast<uint16_t>(lo | (s.ReadByte() << 8));
}

// z' of the first vertex of the first part; 0 for a layer with nothing to draw, and for a depth
// that is not a number (it orders with nothing).
float Depth(const cComicsWidget::Layer& layer) {
    if (layer.parts.empty() || layer.parts.front().vertices.empty())
        return 0.0f;
    const cComicsWidget::Part& p = layer.parts.front();
    const Vertex2D& v = p.vertices.front();
    const float z = v.x * p.matrix[2] + v.y * p.matrix[6] + v.z * p.matrix[10] + p.matrix[14];
    return std::isnan(z) ? 0.0f : z;
}

D3DMATRIX MatrixOf(const float m[16]) {
    D3DMATRIX out{};
    std::memcpy(out.m, m, sizeof out.m);
    return out;
}

D3DMATRIX Identity() {
    D3DMATRIX out{};
    out._11 = out._22 = out._33 = out._44 = 1.0f;
    return out;
}

void ShowLayersAt(cComicsWidget::Comic& comic, bool last) {
    for (cComicsWidget::Layer& layer : comic.layers)
        layer.current = layer.parts.empty() ? -1 : (last ? static_cast<int32_t>(layer.parts.size()) - 1 : 0);
}

cPlayer* CurrentPlayer() {
    cGarden* garden = cGarden::Get();
    return garden ? garden->GetCurrentPlayer() : nullptr;
}

oxa::cMusic* Music(int32_t index) {
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    return sm ? sm->GetMusic(index) : nullptr;
}

void LeaveForTheMap() {
    if (cGarden* garden = cGarden::Get())
        garden->SwitchScene(cString(u"map"), cString(u"comics"));
}

// Why the part is refused, empty when it draws safely.
const char16_t* PartFault(const cComicsWidget::Part& part) {
    if (part.vertices.size() > kMaxVertices)
        return u"more than 65536 vertices";
    for (uint16_t index : part.indices) {
        if (index >= part.vertices.size())
            return u"a triangle index beyond the vertices";
    }
    return nullptr;
}

} // namespace

cComicsWidget::cComicsWidget() : oxa::cWidget(cString(u"comics")), m_storm(cString(u"storm")) {
    m_font = FindFont(cString(u"tmpCalibriBold25"));
    m_storm.SetLoop();
}

cComicsWidget::~cComicsWidget() = default;

void cComicsWidget::RestartIntroSounds() {
    g_introSteps = 0;
}

cComicsWidget::Comic* cComicsWidget::AddComic(const cString& name, cBitStream& stream, const cString& file) {
    const cString& source = file.IsEmpty() ? name : file;
    auto refuse = [&](const cString& why) -> Comic* {
        Log(eLogColor::Warning, u"cComicsWidget", u"Comic %s refused: %s", source, why);
        return nullptr;
    };
    auto comic = std::make_unique<Comic>();
    comic->name = name;
    cComicReader read(stream);
    const uint32_t steps = read.Need(4) ? ReadU32(stream) : 0;
    // Neither would end: a comic of no steps, or more than its int32 step can count.
    if (steps == 0 || steps > 0x7FFFFFFFu)
        return refuse(cString(u"a step count of 0 or beyond 2147483647"));
    comic->stepCount = static_cast<int32_t>(steps);
    comic->layers.reserve(64);
    comic->texts.reserve(16);
    while (stream.ReadPosition() < stream.SizeBits() && read.CutAt() < 0) {
        if (comic->layers.size() == kMaxLayers)
            return refuse(FormatString(u"more than %i layers", static_cast<int32_t>(kMaxLayers)));
        Layer layer;
        const cString picture = read.Text();
        const cPath texture(picture);
        if (!texture.GetName().IsEmpty()) {
            const auto found = GetTextureRegistry().find(texture.GetName());
            if (found != GetTextureRegistry().end())
                layer.texture = found->second;
            else
                layer.pendingPicture = picture;
        }
        layer.parts.resize(read.Count(kPartBytes));
        for (Part& part : layer.parts) {
            if (!read.Need(4 + 64))
                break;
            part.start = ReadU32(stream);
            for (float& m : part.matrix)
                m = ReadF32(stream);
            part.vertices.resize(read.Count(kVertexBytes));
            for (Vertex2D& v : part.vertices) {
                v.x = ReadF32(stream);
                v.y = ReadF32(stream);
                v.z = ReadF32(stream);
                v.colour = ReadU32(stream);
                v.u = ReadF32(stream);
                v.v = ReadF32(stream);
            }
            part.indices.resize(read.Count(kTriangleBytes) * 3);
            for (uint16_t& index : part.indices)
                index = ReadU16(stream);
            if (const char16_t* fault = PartFault(part))
                return refuse(cString(fault));
        }
        layer.current = layer.parts.empty() ? -1 : 0;
        comic->layers.push_back(std::move(layer));
    }
    if (read.CutAt() >= 0)
        return refuse(FormatString(u"cut short at byte %i", read.CutAt()));
    // By depth, equal depths in file order: each depth worked out once, the order n log n.
    std::vector<std::pair<float, size_t>> order;
    order.reserve(comic->layers.size());
    for (size_t i = 0; i < comic->layers.size(); ++i)
        order.emplace_back(Depth(comic->layers[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Layer> sorted;
    sorted.reserve(order.size());
    for (const auto& [depth, i] : order)
        sorted.push_back(std::move(comic->layers[i]));
    comic->layers = std::move(sorted);
    m_comics.push_back(std::move(comic));
    return m_comics.back().get();
}

bool cComicsWidget::LoadComic(const cString& name, const cString& path) {
    cBitStream stream;
    const cPath file(path);
    if (cDataManager::ReadBinaryFile(file, &stream, cDataManager::kMaxSceneFileBytes) != 0)
        return false;
    Comic* comic = AddComic(name, stream, file.GetFull());
    if (comic == nullptr)
        return false;
    lua_State* L = GetScriptState();
    if (L == nullptr)
        return true;
    // A script without texts of its own must not inherit the last comic's.
    lua_pushnil(L);
    lua_setglobal(L, "SetSlideText");
    const cPath script(
        cPath::Make(file.GetDrive(), file.GetArchive(), file.GetFolder(), file.GetName(), cString(u"lua")));
    if (luafile(script, u"cComicsWidget") != 0)
        return true;
    lua_getglobal(L, "SetSlideText");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return true;
    }
    lua_pushlightuserdata(L, comic);
    if (CallWithBudget(L, 1) != 0)
        lua_pop(L, 1); // the error is the script's own affair: no texts, no log line
    return true;
}

void cComicsWidget::LoadPendingPictures(Comic& comic) {
    for (Layer& layer : comic.layers) {
        if (layer.pendingPicture.IsEmpty())
            continue;
        const cString name = cPath(layer.pendingPicture).GetName();
        const cPath file(cString(u"{StaticPath}\\") + layer.pendingPicture);
        layer.pendingPicture = cString();
        // Tried once: a picture that does not load leaves its layer untextured, as a name
        // missing from the registry always has.
        auto found = GetTextureRegistry().find(name);
        if (found == GetTextureRegistry().end() && LoadTextureFile(file) == 0)
            found = GetTextureRegistry().find(name);
        if (found != GetTextureRegistry().end())
            layer.texture = found->second;
    }
}

void cComicsWidget::SelectComic(const cString& name) {
    m_current = -1;
    for (size_t i = 0; i < m_comics.size(); ++i) {
        if (m_comics[i]->name == name) {
            LoadPendingPictures(*m_comics[i]);
            m_current = static_cast<int32_t>(i);
            m_comics[i]->step = 0;
            m_comics[i]->held = false;
            ShowLayersAt(*m_comics[i], false);
            return;
        }
    }
}

void cComicsWidget::SetNextComic(const cString& name, const cString& next) {
    for (const std::unique_ptr<Comic>& comic : m_comics) {
        if (comic->name == name)
            comic->next = next;
    }
}

const cComicsWidget::Comic* cComicsWidget::GetCurrentComic() const {
    return m_current >= 0 ? m_comics[static_cast<size_t>(m_current)].get() : nullptr;
}

void cComicsWidget::Advance() {
    if (m_current < 0) {
        LeaveForTheMap();
        return;
    }
    Comic& comic = *m_comics[static_cast<size_t>(m_current)];
    if (static_cast<int64_t>(comic.step) + 1 != comic.stepCount) {
        comic.step = comic.stepCount - 1;
        comic.held = true;
        ShowLayersAt(comic, true);
    } else if (!comic.next.IsEmpty()) {
        SelectComic(comic.next);
    } else {
        LeaveForTheMap();
    }
}

bool cComicsWidget::AddSlideText(void* handle, const SlideText& text) {
    for (const std::unique_ptr<Comic>& comic : m_comics) {
        if (comic.get() == handle) {
            comic->texts.push_back(text);
            return true;
        }
    }
    return false;
}

void cComicsWidget::Tick() {
    if (m_current < 0)
        return;
    Comic* comic = m_comics[static_cast<size_t>(m_current)].get();
    // A jump to the last picture waits for the player: stepping on would end the comic at once.
    if (comic->held) {
        IntroSounds();
        return;
    }
    const int64_t step = static_cast<int64_t>(comic->step) + 1;
    comic->step = step < 0 ? 0 : static_cast<int32_t>(step);
    if (step >= comic->stepCount) {
        comic->step = comic->stepCount - 1;
        Advance(); // may select another comic, or leave
    }
    if (m_current < 0)
        return;
    comic = m_comics[static_cast<size_t>(m_current)].get();
    for (Layer& layer : comic->layers) {
        const size_t next = static_cast<size_t>(layer.current + 1);
        if (layer.current >= 0 && next < layer.parts.size() &&
            layer.parts[next].start == static_cast<uint32_t>(comic->step))
            layer.current = static_cast<int32_t>(next);
    }
    IntroSounds();
}

void cComicsWidget::IntroSounds() {
    const cPlayer* player = CurrentPlayer();
    if (player == nullptr || !player->introPending)
        return;
    if (m_current == 0) {
        if (!m_storm.IsPlaying()) {
            m_storm.FadeIn(kStormFade);
            m_storm.Play();
        }
        ++g_introSteps;
        if (g_introSteps == kFirstThunder || g_introSteps == kSecondThunder)
            PlaySound(eGameSound::Lighting);
    } else if ((m_current == 1 || m_current == 3) && m_storm.IsPlaying()) {
        m_storm.Pause();
    }
}

void cComicsWidget::Render() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    cRender* render = GetRender();
    if (batch != nullptr && render != nullptr) {
        garden->DrawWidescreenBars(*batch);
        Begin2D(kDesignWidth, kDesignHeight, true);
        batch->SetRunCount(0);
        DrawQuad(*batch, TextureHandle(), {0.0f, 0.0f, kDesignWidth, kDesignHeight}, {0.0f, 0.0f, 1.0f, 1.0f},
                 kFillColour);
        batch->Flush();
        render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        render->SetAlphaTest(0, 0);
        if (const Comic* comic = GetCurrentComic()) {
            for (const Layer& layer : comic->layers) {
                const Part* part = layer.Current();
                if (part == nullptr || part->indices.empty())
                    continue;
                render->SetTransform(2, MatrixOf(part->matrix));
                DrawIndexedMesh(static_cast<int>(part->indices.size() / 3),
                                static_cast<int>(part->vertices.size()), part->vertices.data(),
                                part->indices.data(), layer.texture);
            }
            render->SetTransform(2, Identity());
            DrawTexts(*batch, *comic);
        }
        render->SetBlend(0, 0);
        render->SetAlphaTest(0, 0);
        End2D();
    }
    if (cGame* game = cGame::Get(); game && game->gui)
        game->gui->Draw();
}

void cComicsWidget::DrawTexts(cSpriteBatch& batch, const Comic& comic) const {
    const int32_t step = comic.step;
    for (const SlideText& text : comic.texts) {
        if (!(text.a < step && step < text.b))
            continue;
        float alpha = 1.0f;
        if (step < text.a + kTextRamp)
            alpha = static_cast<float>(step - text.a) / kTextRamp;
        if (step > text.b - kTextRamp)
            alpha = static_cast<float>(text.b - step) / kTextRamp;
        const cString words = GetLocaleText(text.text);
        float w = 0.0f, h = 0.0f;
        MeasurePlainText(words, m_font.get(), w, h);
        const float x = text.x < 0.0f ? (kDesignWidth - w) / 2.0f : text.x - w / 2.0f;
        const float y = text.y < 0.0f ? kTextBottom : text.y - h / 2.0f;
        batch.SetRunCount(0);
        DrawPlainText(batch, m_font.get(), words, x, y, PackARGB(1.0f, 1.0f, 1.0f, alpha));
        batch.Flush();
    }
}

void cComicsWidget::OnFocus() {
    const cPlayer* player = CurrentPlayer();
    SelectComic(cString(player && player->introPending ? u"intro0" : u"finish0"));
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return;
    if (oxa::cMusic* menu = Music(garden->menuMusic); menu && menu->IsPlaying())
        menu->Pause();
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    garden->levelMusic = sm ? sm->FindMusic(cString(u"music2")) : 0;
    if (oxa::cMusic* music = Music(garden->levelMusic)) {
        music->Fade(true, kMusicFade);
        music->SetLoop();
        music->Play();
    }
}

void cComicsWidget::OnUnfocus() {
    if (cPlayer* player = CurrentPlayer())
        player->introPending = false;
    if (cGarden* garden = cGarden::Get()) {
        if (oxa::cMusic* music = Music(garden->levelMusic);
            garden->levelMusic != 0 && music && music->IsPlaying())
            music->Fade(false, kMusicFade);
        garden->levelMusic = 0;
        if (oxa::cMusic* menu = Music(garden->menuMusic))
            menu->Play();
    }
    m_storm.Pause();
}

int cComicsWidget::OnEvent(int kind, int value) {
    if (kind == oxa::seKeyDown && value == VK_ESCAPE)
        LeaveForTheMap();
    else if (kind == oxa::seKeyDown || kind == oxa::seButtonDown)
        Advance();
    return 0;
}
