/*
 * Plays the slides one after another and hands control back to the owner when they run out. The
 * constructor loads the images before it runs the script, because slides look their textures up by
 * name. Tick then drives the fade and the countdown of the current slide, and Render draws that
 * slide with the fade as its alpha. OnEvent merely sets the remaining time to zero, so the change
 * of slide itself happens in Tick.
 */
#include "app/SplashWidget.h"

#include "app/BackColor.h"
#include "app/Middle.h"

#include "engine/base/Numbers.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/io/FileSystem.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextureFile.h"
#include "engine/script/Script.h"

#include <set>

namespace {

std::set<cSplashWidget*>& LiveSplashes() {
    static std::set<cSplashWidget*> live;
    return live;
}

} // namespace

cSplashWidget::cSplashWidget(cMiddle& owner) : cWidget(cString(u"splash")), m_owner(owner) {
    // Has to come before FillSplash runs: the script passes this scene back as a handle, and
    // FromHandle knows only registered scenes.
    LiveSplashes().insert(this);
    m_fade.speed = 2.0f;
    // Only images: a mask or a script beside an image is the loader's business, not a slide.
    cFileSystem fs;
    const cPath folder(cString(u"{StaticPath}\\texture\\splash\\"));
    std::vector<cPath> files;
    for (cPath entry = fs.FindFirst(folder); !entry.GetFull().IsEmpty(); entry = fs.FindNext()) {
        const cString& ext = entry.GetExtension();
        if (!fs.FoundIsFolder() && (ext == u"png" || ext == u"jpg" || ext == u"pvr"))
            files.push_back(entry);
    }
    for (const cPath& file : files)
        LoadTextureFile(file);
    // FillSplash is called only if the script file ran with result 0. Otherwise the scene has no
    // slides and its first Tick ends the splash.
    if (luafile(cPath(cString(u"{StaticPath}\\conf\\splash.lua")), u"cSplashWidget") == 0)
        CallScriptFunction("FillSplash", this, u"cSplashWidget");
    m_fade.SetTarget(1.0f);
}

cSplashWidget::~cSplashWidget() {
    LiveSplashes().erase(this);
}

cSplashWidget* cSplashWidget::FromHandle(void* handle) {
    auto it = LiveSplashes().find(static_cast<cSplashWidget*>(handle));
    return it == LiveSplashes().end() ? nullptr : *it;
}

cSplashWidget::Slide* cSplashWidget::SlideFromHandle(void* handle) {
    if (!handle)
        return nullptr;
    // Compares addresses without following the handle, so a slide of a destroyed scene is simply
    // not found. The cost grows with the number of slides, which matters little for calls made
    // while a script fills them.
    for (cSplashWidget* splash : LiveSplashes()) {
        for (Slide& slide : splash->m_slides) {
            if (&slide == handle)
                return &slide;
        }
    }
    return nullptr;
}

void cSplashWidget::SetBackColor(float r, float g, float b) {
    m_owner.backColor[0] = r;
    m_owner.backColor[1] = g;
    m_owner.backColor[2] = b;
    m_owner.backColor[3] = 1.0f;
}

cSplashWidget::Slide* cSplashWidget::AddSlide(float seconds) {
    m_slides.push_back(Slide{seconds, {}});
    return &m_slides.back();
}

void cSplashWidget::Tick() {
    // Also true at once for a show without slides. The return leaves the scene untouched after
    // OnEndSplash, which is called again on each further Tick.
    if (m_current >= m_slides.size()) {
        m_owner.OnEndSplash();
        return;
    }
    m_fade.Step(kFixedStep);
    Slide& slide = m_slides[m_current];
    slide.remaining -= kFixedStep;
    // The flag makes the fade-out start once per slide. A slide of 3 seconds starts it after about
    // 2.5; one of 0.5 seconds or less starts it on its first step.
    if (!m_fadingOut && slide.remaining <= 0.5f) {
        m_fade.SetTarget(0.0f);
        m_fadingOut = true;
    }
    // After a skip both branches run in the same step: the target goes to 0 and straight back to
    // 1. The next slide thus carries on from the current fade value, which is not reset here.
    if (slide.remaining <= 0.0f) {
        ++m_current;
        m_fade.SetTarget(1.0f);
        m_fadingOut = false;
    }
}

int cSplashWidget::OnEvent(int kind, int) {
    if ((kind == oxa::seKeyDown || kind == oxa::seButtonDown) && m_current < m_slides.size())
        m_slides[m_current].remaining = 0.0f;
    return 0;
}

void cSplashWidget::Render() {
    // Cleared before the early return, so the background is still drawn when no slide is left.
    ClearToBackColor(m_owner);
    cGame* game = cGame::Get();
    if (m_current >= m_slides.size() || !game || !game->batch)
        return;
    cRender* render = GetRender();
    Begin2D(800, 600, true);
    if (render) {
        render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        render->SetAlphaTest(0, 0);
    }
    cSpriteBatch& batch = *game->batch;
    batch.SetRunCount(0);
    const uint32_t colour = PackARGB(1, 1, 1, m_fade.current);
    for (const Slide::Image& image : m_slides[m_current].images)
        DrawQuadFloored(batch, QuadRect{image.x, image.y, image.w, image.h}, image.texture,
                        QuadRect{0, 0, 1, 1}, colour);
    batch.Flush();
    if (render) {
        render->SetBlend(0, 0);
        render->SetAlphaTest(0, 0);
    }
    End2D();
    if (game->gui)
        game->gui->Draw();
}
