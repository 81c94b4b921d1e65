#pragma once
// cComicsWidget: the scene "comics", which plays comic strips: the intro before a new player's
// first level and the finale after the last level is first won. A comic is a stack of layers,
// each a run of textured triangle meshes (parts) that take over at given steps, plus timed texts
// from the locale table that the comic's own script places.
//
// A comic file ("NAME.CMX", little-endian, no header): u32 step count, then layers to the end:
// texture path (u16 count + UTF-16LE; its file name names the texture), u32 part count, and per
// part u32 start step, 16 floats (row-vector world matrix), u32 vertex count and 24-byte
// Vertex2D records, u32 triangle count and three u16 indices each. A comic whose step count is 0
// or above 2^31 - 1, that has more than 4,096 layers, whose part holds more than 65,536 vertices
// or an index not below its vertex count, or that ends short of what its counts promise (cut or
// damaged), is refused whole with a warning naming its file; a count is never trusted beyond the
// bytes that follow it, so no file allocates beyond its own size. The layers are ordered by depth
// (equal depths in file order) in n log n.
//
// The scene runs one fixed step per Tick (1/30 s); a comic ends by itself after its step count,
// and a click or a key jumps to its last picture, which then stays until the next click or key
// leaves for the map. Main thread only.

#include "game/SceneLinks.h"

#include "engine/core/Widget.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/sound/SoundManager.h"

#include <cstdint>
#include <memory>
#include <vector>

class cBitStream;

class cComicsWidget : public oxa::cWidget, public cComicsSceneLink {
public:
    struct Part {
        uint32_t start = 0;
        float matrix[16] = {};
        std::vector<Vertex2D> vertices;
        std::vector<uint16_t> indices; // three per triangle, each below the vertex count
    };
    struct Layer {
        TextureHandle texture; // empty: drawn untextured
        // The picture the file names, not yet in the texture registry when the comic was
        // read: loaded when the comic is first shown (nobody sees a comic before the menu).
        cString pendingPicture;
        std::vector<Part> parts;
        int32_t current = -1; // -1 only for a layer without parts
        const Part* Current() const { return current >= 0 ? &parts[static_cast<size_t>(current)] : nullptr; }
    };
    struct Comic {
        cString name;
        int32_t step = 0;
        int32_t stepCount = 0;
        std::vector<Layer> layers;    // drawn in order, ascending depth
        std::vector<SlideText> texts; // a: start step, b: end step, both exclusive
        cString next;
        bool held = false; // jumped to its last picture: it stays until the next Advance
    };

    cComicsWidget();
    ~cComicsWidget() override;

    // oxa::cWidget
    void Render() override;
    void Tick() override;
    // "intro0" while the current player's intro is pending, else "finish0"; "music2" fades in
    // over 1 s in place of the menu music.
    void OnFocus() override;
    // Clears the intro-pending flag, fades the music out and the menu music back in, pauses the
    // storm.
    void OnUnfocus() override;
    // Escape leaves for the map, any other key or a button press advances; never consumed.
    int OnEvent(int kind, int value) override;

    // cComicsSceneLink
    oxa::cWidget* GetWidget() override { return this; }
    // Reads the file, adds the comic and runs the script beside it ("NAME.lua"), then the
    // script's SetSlideText (comic handle); false when the file is unreadable or refused.
    bool LoadComic(const cString& name, const cString& path) override;
    // Jumps to the last step (every layer on its last part); at the last step the next comic,
    // else the map. With no comic current: the map.
    void Advance() override;
    // False, and nothing added, when the handle names no comic of this scene.
    bool AddSlideText(void* comic, const SlideText& text) override;

    // Steps 2 to 4 of loading, from bytes: the comic is added (sorted, textures looked up, no
    // script) and its handle answered; null, with a warning naming the file (or, without one,
    // the comic) and nothing added, when refused. A layer whose picture is not registered yet
    // keeps its path for SelectComic.
    Comic* AddComic(const cString& name, cBitStream& stream, const cString& file = cString());
    // Makes the comic current from its first step; first loads the pictures it still waits
    // for ("{StaticPath}\" + the path the file names), once.
    void SelectComic(const cString& name);
    void SetNextComic(const cString& name, const cString& next);

    const Comic* GetCurrentComic() const;
    int32_t GetCurrentIndex() const { return m_current; }
    const std::vector<std::unique_ptr<Comic>>& GetComics() const { return m_comics; }
    const oxa::cSound& GetStorm() const { return m_storm; }
    // The intro's two thunder claps are heard once per run; tests start a new run.
    static void RestartIntroSounds();

private:
    void DrawTexts(cSpriteBatch& batch, const Comic& comic) const;
    void IntroSounds();
    void LoadPendingPictures(Comic& comic);

    int32_t m_current = -1;
    std::vector<std::unique_ptr<Comic>> m_comics;
    FontHandle m_font;
    oxa::cSound m_storm;
};
