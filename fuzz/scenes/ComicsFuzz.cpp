// Comic bytes through the comics scene's reader, in two modes chosen by the first byte.
// Even: the rest is a CMX file read from memory (no script), then 10 steps, a click and a draw:
// no crash, no index beyond its part's vertices, and allocations bounded by the input (the
// counts are never trusted beyond the bytes that follow them). Odd: the rest is a comic's script
// run against a loaded comic, with its live handle, a stale one (a comic of a scene gone), a
// forged one and a second live comic never handed to Lua: no text reaches a comic whose handle
// the script was not given.
#include "scenes/ComicsWidget.h"

#include "game/GameControlFunctions.h"
#include "game/Garden.h"

#include "engine/io/BitStream.h"

#include "fuzz/support/FuzzLua.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A small comic: one layer of one quad.
cComicsWidget::Comic* AddSmallComic(cComicsWidget& scene, const char16_t* name) {
    cBitStream s;
    s.WriteInt(30);
    s.WriteString(cString(u"a"));
    s.WriteInt(1);
    s.WriteInt(0);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    s.WriteBytes(m, sizeof m);
    s.WriteInt(3);
    const Vertex2D v[3] = {
        {0, 0, 0, 0xFFFFFFFFu, 0, 0}, {1, 0, 0, 0xFFFFFFFFu, 1, 0}, {0, 1, 0, 0xFFFFFFFFu, 0, 1}};
    s.WriteBytes(v, sizeof v);
    s.WriteInt(1);
    const uint16_t t[3] = {0, 1, 2};
    s.WriteBytes(t, sizeof t);
    cBitStream read;
    read.SetData(s.Data(), s.SizeBytes());
    return scene.AddComic(cString(name), read);
}

void ReadComic(const uint8_t* data, size_t size) {
    cComicsWidget scene; // no application core: the scene stays ours
    cBitStream stream;
    stream.SetData(data, size);
    const cComicsWidget::Comic* comic = scene.AddComic(cString(u"fuzz"), stream);
    if (comic == nullptr)
        return;
    size_t parts = 0;
    for (const cComicsWidget::Layer& layer : comic->layers) {
        parts += layer.parts.size();
        for (const cComicsWidget::Part& part : layer.parts) {
            for (uint16_t index : part.indices) {
                if (index >= part.vertices.size())
                    __builtin_trap();
            }
            // Each vertex and index came from bytes of the input.
            if (part.vertices.size() * sizeof(Vertex2D) + part.indices.size() * 2 > size)
                __builtin_trap();
        }
    }
    if (parts * 76 > size || comic->layers.size() > size)
        __builtin_trap();
    scene.SelectComic(cString(u"fuzz"));
    for (int i = 0; i < 10; ++i)
        scene.Tick();
    scene.Advance();
    scene.Tick();
    scene.Render();
}

void RunScript(const uint8_t* data, size_t size) {
    static cGarden* garden = new cGarden; // the one game object addSlideText reaches the scene through
    static int forged = 0;
    cComicsWidget scene;
    cComicsWidget::Comic* live = AddSmallComic(scene, u"live");
    const cComicsWidget::Comic* hidden = AddSmallComic(scene, u"hidden");
    void* stale = nullptr;
    {
        cComicsWidget gone;
        stale = AddSmallComic(gone, u"gone");
    }
    GameScenes scenes;
    scenes.comics = &scene;
    garden->SetScenes(scenes);
    lua_State* L = fuzz::NewBudgetedLua();
    if (L != nullptr) {
        RegisterGameControls(L);
        fuzz::SetHandle(L, "C", live);
        fuzz::SetHandle(L, "OLD", stale);
        fuzz::SetHandle(L, "FAKE", &forged);
        fuzz::RunFuzzScript(L, data, size, live);
        lua_close(L);
    }
    garden->SetScenes(GameScenes{});
    // The stale handle may name the live comic's memory again; the hidden one is never named.
    if (!hidden->texts.empty())
        __builtin_trap();
    scene.SelectComic(cString(u"live"));
    for (int i = 0; i < 10; ++i)
        scene.Tick();
    scene.Render();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        ReadComic(data + 1, size - 1);
    else
        RunScript(data + 1, size - 1);
    return 0;
}
