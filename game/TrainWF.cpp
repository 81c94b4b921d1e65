/*
 * Runs the balloon's life on window events: loading finds the controls, showing and closing only
 * set the fade's target, and the updates move the fade and hide the window once it is at 0.
 * Drawing takes its opacity from the same fade. ShowAt has an effect only after evLoaded has found
 * the three controls.
 */
#include "game/TrainWF.h"

#include "app/BaseWF.h"
#include "engine/base/Locale.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/Window.h"
#include "engine/render/SpriteBatch.h"

#include <cmath>

namespace {

oxa::cCtrl* FindCtrl(const oxa::cWindow* window, const char16_t* name) {
    return oxa::CtrlAt(window, oxa::IndexOfCtrl(window, cString(name)));
}

} // namespace

cTrainWF::cTrainWF() {
    m_fade.speed = 2.0f;
}

void cTrainWF::ShowAt(const cString& text, float x, float y, float offset, bool needsClick, uint32_t flips) {
    if (m_disabled)
        return;
    m_arrow->Show(!(x == 0.0f && y == 0.0f));
    // An earlier call may have left negative sizes, so the flip starts from absolute ones: with
    // r.w at -40, a plain -r.w would give 40 and lose the mirroring.
    const oxa::Rect r = m_arrow->GetRect();
    const float w = std::fabs(r.w), h = std::fabs(r.h);
    const float ax = (flips & FlipX) ? x - offset : x + offset;
    const float ay = (flips & FlipY) ? y - offset : y + offset;
    m_arrow->SetRect(ax, ay, (flips & FlipX) ? -w : w, (flips & FlipY) ? -h : h, 0);
    cString balloon = text;
    if (needsClick) {
        balloon += u"\n";
        balloon += GetLocaleText(cString(u"NeedClick"));
    }
    m_text->SetText(balloon, 0);
}

int32_t cTrainWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    switch (code) {
        case evLoaded:
            m_arrow = FindCtrl(window, u"arrow");
            m_text = FindCtrl(window, u"text");
            m_frame = FindCtrl(window, u"frame");
            m_disabled = !(m_arrow && m_text && m_frame);
            break;
        case evShown:
            m_fade.SetTarget(1.0f);
            break;
        case evClose:
            // The window stays until the fade has ended.
            m_fade.SetTarget(0.0f);
            return 0;
        case evUpdate:
            m_fade.Step(static_cast<float>(static_cast<uint32_t>(wparam)) / 1000.0f);
            // Tested after the step: a balloon just shown still has its fade at 0, and the step's
            // time must move it off 0 first, or it would be hidden at once.
            if (m_fade.current == 0.0f && window) {
                window->GetOwner().HideWindow(window->GetName());
            }
            if (m_arrow)
                m_arrow->OnEvent(evUpdate, wparam, lparam);
            break;
        case evDraw: {
            if (m_disabled)
                return 0;
            const float alpha = m_fade.current;
            if (alpha < 1.0f)
                SetDrawColor(PackARGB(1, 1, 1, alpha));
            gui::BatchReset();
            if (m_arrow->TestFlags(0x1))
                m_arrow->Draw();
            m_frame->Draw();
            m_text->Draw();
            gui::BatchFlush();
            // Puts opaque white back, so that the fade's alpha does not carry over to what is
            // drawn next.
            if (alpha < 1.0f)
                SetDrawColor(0xFFFFFFFFu);
            return 0;
        }
        case evHidden:
            ReportWindowClosed(window);
            break;
        default:
            break;
    }
    return cWindowFunction::OnEvent(window, code, wparam, lparam);
}
