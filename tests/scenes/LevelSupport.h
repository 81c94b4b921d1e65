#pragma once
// The level scene's tests share these: level bytes typed by hand, a real application core and
// game object with one player, and a level scene whose pointer the test places and whose run
// state (weather and disasters) the test may set.

#include "scenes/LevelWidget.h"

#include "app/TextureInfo.h"
#include "engine/io/BitStream.h"
#include "game/Garden.h"
#include "game/Player.h"

#include "tests/support/GameFixture.h"
#include "tests/support/RecordingLog.h"
#include "tests/world/DrawSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Little-endian bytes typed by hand.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& Str(const char* ascii) {
        const size_t n = std::strlen(ascii);
        b.push_back(static_cast<uint8_t>(n));
        b.push_back(0);
        for (size_t i = 0; i < n; ++i) {
            b.push_back(static_cast<uint8_t>(ascii[i]));
            b.push_back(0);
        }
        return *this;
    }
    // The common object record: id, x, y (float bits), angle 0, mirror 0, layer, kind, flags.
    Bytes& Common(uint32_t id, uint32_t xBits, uint32_t yBits, uint32_t layer, const char* kind,
                  uint32_t flags = 0) {
        return U32(id).U32(xBits).U32(yBits).U32(0).U8(0).U32(layer).Str(kind).U32(flags);
    }
    Bytes& Common(uint32_t id, float x, float y, uint32_t layer, const char* kind, uint32_t flags = 0) {
        return Common(id, Bits(x), Bits(y), layer, kind, flags);
    }
    cBitStream Stream() const {
        cBitStream s;
        s.SetData(b.data(), b.size());
        return s;
    }
    static uint32_t Bits(float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }
};

inline std::vector<uint8_t> Of(const cBitStream& s) {
    return std::vector<uint8_t>(s.Data(), s.Data() + s.SizeBytes());
}

inline bool Reported(const cRecordingLog& log, const std::u16string& sender, const std::u16string& text) {
    for (const auto& e : log.entries) {
        if (e.sender == sender && e.text == text)
            return true;
    }
    return false;
}

constexpr uint32_t k512 = 0x44000000, k384 = 0x43C00000, k532 = 0x44050000, k404 = 0x43CA0000;
constexpr uint32_t k64 = 0x42800000, k128 = 0x43000000, k192 = 0x43400000, k32 = 0x42000000;

// The level scene with the pointer where the test puts it and its run state open to the test.
class cProbeLevel : public cLevelWidget {
public:
    vec2 pointer{-1000.0f, -1000.0f};
    LevelRunState& RunState() { return Hazards().State(); }

protected:
    vec2 PointerPos() const override { return pointer; }
};

// A test object that counts its steps, may act on the scene from inside its step and accepts
// the pointer when told to.
class cStepper : public cObject {
public:
    using cObject::cObject;
    void Update() override {
        ++steps;
        ++allSteps;
        if (act)
            act(); // may free this object: nothing of it is read after
    }
    void ProductionTick() override {
        if (produce)
            produce(); // may free this object or others
    }
    bool HitTest(const vec2&) const override { return hit; }
    int steps = 0;
    std::function<void()> act;
    std::function<void()> produce;
    bool hit = false;
    static inline int allSteps = 0; // of every stepper
};

// A probe level that takes steppers into its layers.
class cAdoptingLevel : public cProbeLevel {
public:
    cStepper* Add(int layer) {
        auto* o = new cStepper(this);
        AdoptObject(o);
        o->SetLayer(layer);
        return o;
    }
};

class Level : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        MakeScene();
    }
    // The game object with one current player and the level scene (a new probe level unless
    // one is given) in its links.
    void MakeScene(cProbeLevel* made = nullptr) {
        garden = new cGarden;
        cPlayerBase* p = garden->CreatePlayer(cString(u"plrtest"));
        garden->AddPlayer(p, false);
        garden->ChangePlayer(p->GetDisplayName());
        level = made ? made : new cProbeLevel; // the application core owns and deletes the scene
        GameScenes scenes;
        scenes.level = level; // the objects' game events reach the level through the game object
        garden->SetScenes(scenes);
    }
    void TearDown() override {
        if (level)
            level->Clear();
        delete garden;
        GameFixture::TearDown();
    }

    // Header, then a road of cells in a row at y 64 (x 64, 128, 192 by default).
    Bytes Header(const char* name, uint32_t nextId = 10) {
        Bytes b;
        b.U32(2).Str(name).U32(nextId);
        return b;
    }
    Bytes& Road(Bytes& b, const std::vector<float>& xs = {64.0f, 128.0f, 192.0f}, float y = 64.0f) {
        b.U32(OBJ_ROAD).U32(static_cast<uint32_t>(xs.size()));
        for (float x : xs)
            b.U32(0).U32(Bytes::Bits(x)).U32(Bytes::Bits(y)).U32(0);
        return b.U32(0);
    }
    void Load(const Bytes& b) {
        cBitStream s = b.Stream();
        level->LoadLevel(s);
    }

    cGarden* garden = nullptr;
    cProbeLevel* level = nullptr;
};

// An atlas of one texture (w x h texels cut into bands of the colours given) with one area over
// the whole of it cut into `frames` columns.
inline void SolidAtlas(const char16_t* atlas, const char16_t* area, int w, int h, int frames = 1,
                       const std::vector<Rgba>& colours = {{200, 200, 200, 255}}) {
    BandedTexture(atlas, w, h, colours);
    TextureInfoHandle info = GetTextureInfoRegistry()[cString(atlas)];
    if (!info)
        info = CreateTextureInfo(cString(atlas));
    info->AddNode(cString(area), 0, 0, w, h, frames, 1, 0.0f);
}

// The hint window function, recording the keys and texts it is asked to show.
#include "game/HintWF.h"

class cRecordingHint : public cHintGDWF {
public:
    void ShowKey(const cString& key, cObject* object) override {
        keys.push_back(key.ToUtf8());
        cHintGDWF::ShowKey(key, object);
    }
    // Every text, those of the keys too, with the object it was shown beside.
    void Show(const cString& text, cObject* object, bool isLong) override {
        texts.push_back(text.ToUtf8());
        objects.push_back(object);
        cHintGDWF::Show(text, object, isLong);
    }
    void Forget() {
        keys.clear();
        texts.clear();
        objects.clear();
    }
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    std::vector<cObject*> objects;
};

// The level's panel "level" in the GUI with the controls its script makes (and the three
// achievement pop-ups when asked), loaded.
#include "engine/gui/GUI.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"
#include "game/GameControls.h"
#include "game/LevelWF.h"

#include <memory>

inline cLevelWF* MakeLevelPanel(cGUI& gui, std::vector<cAchieveCtrl*>* popups = nullptr,
                                std::vector<cBonusCtrl*>* bonuses = nullptr) {
    auto fn = std::make_unique<cLevelWF>();
    cLevelWF* panel = fn.get();
    oxa::cWindow* w = gui.AddWindow(cString(u"level"), std::move(fn));
    for (const char16_t* name : {u"food", u"wood", u"gold", u"gas"})
        new oxa::cLabelCtrl(w, cString(name));
    new oxa::cTextBoxSysCtrl(w, cString(u"task"));
    new oxa::cFrameCtrl(w, cString(u"task_frame00"));
    new cSectorCtrl(w, cString(u"minute"));
    new oxa::cProgressBarSysCtrl(w, cString(u"time"));
    if (popups) {
        for (const char16_t* name : {u"achieve0", u"achieve1", u"achieve2"})
            popups->push_back(new cAchieveCtrl(w, cString(name)));
    }
    if (bonuses) {
        float x = 800.0f;
        for (const char16_t* name : {u"bonus0", u"bonus1", u"bonus2"}) {
            auto* c = new cBonusCtrl(w, cString(name));
            c->SetRect(x, 20.0f, 60.0f, 40.0f, 0);
            x += 70.0f;
            bonuses->push_back(c);
        }
    }
    gui.SendEvent(w, evLoaded, 0, 0);
    return panel;
}
