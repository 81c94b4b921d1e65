#pragma once
// The comics scene's tests share these: comic bytes typed by hand (quads and their matrices),
// and a real application core and game object with one player, the comics scene and a stand-in
// for the map, so that leaving the comics is seen as the map taking the focus.

#include "scenes/ComicsWidget.h"

#include "engine/core/Widget.h"
#include "engine/io/BitStream.h"
#include "game/Garden.h"
#include "game/Player.h"

#include "tests/support/GameFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

struct ComicBytes {
    std::vector<uint8_t> b;
    ComicBytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    ComicBytes& U16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    ComicBytes& F32(float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return U32(u);
    }
    // A layer's texture path and part count.
    ComicBytes& Layer(const char* path, uint32_t parts) {
        const size_t n = std::strlen(path);
        U16(static_cast<uint16_t>(n));
        for (size_t i = 0; i < n; ++i)
            U16(static_cast<uint16_t>(path[i]));
        return U32(parts);
    }
    // A part: an axis-aligned quad x0..x1, y0..y1 at depth z, moved by (dx, dy, dz) through the
    // matrix's fourth row.
    ComicBytes& Quad(uint32_t start, float x0, float y0, float x1, float y1, float z, uint32_t colour,
                     float dx = 0, float dy = 0, float dz = 0) {
        U32(start);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, dx, dy, dz, 1};
        for (float f : m)
            F32(f);
        U32(4);
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& c : corners)
            F32(c[0])
                .F32(c[1])
                .F32(z)
                .U32(colour)
                .F32(c[0] == x0 ? 0.0f : 1.0f)
                .F32(c[1] == y0 ? 1.0f : 0.0f);
        U32(2);
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            U16(i);
        return *this;
    }
    cBitStream Stream() const {
        cBitStream s;
        s.SetData(b.data(), b.size());
        return s;
    }
};

class Comics : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        cComicsWidget::RestartIntroSounds();
        garden = new cGarden;
        cPlayerBase* p = garden->CreatePlayer(cString(u"plrtest"));
        garden->AddPlayer(p, false);
        garden->ChangePlayer(p->GetDisplayName());
        player = garden->GetCurrentPlayer();
        BeforeScene();
        // The application core owns the scenes from their construction on.
        new oxa::cWidget(cString(u"map"));
        comics = new cComicsWidget;
        GameScenes scenes;
        scenes.comics = comics;
        garden->SetScenes(scenes);
        std::filesystem::create_directories(Posix("data/comics"));
    }
    // What the scene takes when it is made (its font) comes first.
    virtual void BeforeScene() {}
    void TearDown() override {
        garden->SetScenes(GameScenes{});
        delete garden;
        GameFixture::TearDown();
    }
    cComicsWidget::Comic* Add(const ComicBytes& bytes, const char16_t* name = u"intro0") {
        cBitStream s = bytes.Stream();
        return comics->AddComic(cString(name), s);
    }
    // data/comics/NAME.CMX and, unless script is null, NAME.lua beside it; LoadComic's answer.
    bool Load(const char* name, const ComicBytes& bytes, const char* script) {
        const std::string base = Posix("data/comics/") + name;
        EXPECT_TRUE(WriteFileBytes(base + ".CMX", bytes.b));
        if (script != nullptr) {
            EXPECT_TRUE(WriteUtf16Script(base + ".lua", script));
        }
        return comics->LoadComic(cString(Widen(name).c_str()), WinForm(base + ".CMX"));
    }
    void Focus() { game->SetFocus(cString(u"comics")); }
    std::string Focused() const { return Narrow(game->GetFocusName()); }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            comics->Tick();
    }
    std::vector<int32_t> PartsShown() const {
        std::vector<int32_t> out;
        if (const cComicsWidget::Comic* c = comics->GetCurrentComic())
            for (const cComicsWidget::Layer& l : c->layers)
                out.push_back(l.current);
        return out;
    }

    cGarden* garden = nullptr;
    cPlayer* player = nullptr;
    cComicsWidget* comics = nullptr;
};
