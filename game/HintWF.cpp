#include "game/HintWF.h"

#include "world/Object.h"

#include "app/Middle.h"
#include "engine/base/Animation.h"
#include "engine/base/Locale.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"

namespace {

constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

oxa::cCtrl* FindCtrl(const oxa::cWindow* window, const char16_t* name) {
    return oxa::CtrlAt(window, oxa::IndexOfCtrl(window, cString(name)));
}

} // namespace

void cHintGDWF::Show(const cString& text, cObject* object, bool isLong) {
    // A short hint about an object (why an order was refused) keeps its time when the object's
    // own hint asks for the box meanwhile (the pointer came onto it with the click), and the
    // object's own hint comes back after it while the pointer stays.
    if (isLong && !m_long && m_showing && object != nullptr && object == m_object && !text.IsEmpty()) {
        m_resume = object;
        return;
    }
    cObject* resume = nullptr;
    if (!isLong && m_showing && object == m_object)
        resume = m_long ? object : m_resume; // a second refusal keeps the way back
    m_long = false;
    m_text.Clear();
    m_object = nullptr;
    m_resume = nullptr;
    if (m_disabled || text.IsEmpty() || object == nullptr)
        return;
    m_resume = resume;
    m_long = isLong;
    m_text = text;
    m_object = object;
    if (m_alpha == 0.0f)
        Place();
    else
        m_fade = -1.0f; // the old hint fades out; the update places this one at alpha 0
    m_showing = true;
    m_timer = isLong ? kLongTime : kShortTime;
    if (cMiddle* middle = cMiddle::Get(); middle && m_window)
        middle->ShowWindow(m_window->GetName(), eWindowMode::Over);
}

void cHintGDWF::ShowKey(const cString& key, cObject* object) {
    Show(GetLocaleText(key), object, false);
}

void cHintGDWF::Refresh() {
    if (m_alpha > 0.0f && m_object && m_long) {
        m_text = m_object->GetHint();
        Place();
    }
}

void cHintGDWF::Hide() {
    m_showing = false;
    m_fade = -1.0f;
    m_text.Clear();
    m_object = nullptr;
    m_long = false;
    m_resume = nullptr;
}

void cHintGDWF::Place() {
    if (!m_object || m_text.IsEmpty() || !m_frame || !m_textCtrl)
        return;
    const QuadRect b = m_object->GetBounds();
    const float bw = b.w / 3, bh = b.h / 3;
    const oxa::Rect f0 = m_frame->GetRect();
    if (auto* box = dynamic_cast<oxa::cTextBoxSysCtrl*>(m_textCtrl)) {
        // A text box keeps its rectangle (its wrap width and line room) and lays the lines out
        // from its bottom, so the frame is fitted to the lines, with the margins of the script.
        // A trailing line break would only add an empty line.
        cString shown = m_text;
        while (!shown.IsEmpty() && shown[static_cast<size_t>(shown.Length() - 1)] == u'\n')
            shown = shown.Left(shown.Length() - 1);
        box->SetText(shown, 0);
        const oxa::Rect t = box->GetTextRect();
        m_frame->SetRect(f0.x, f0.y, t.w + m_boxMargin.x, t.h + m_boxMargin.y, 0);
    } else {
        const oxa::Rect t0 = m_textCtrl->GetRect();
        const float mw = f0.w - t0.w, mh = f0.h - t0.h;
        m_textCtrl->SetText(m_text, 0);
        const oxa::Rect t = m_textCtrl->GetRect();
        m_frame->SetRect(f0.x, f0.y, t.w + mw, t.h + mh, 0);
    }
    const oxa::Rect f = m_frame->GetRect();
    const vec2 p = m_object->GetPos();
    float x = p.x + bw;
    if (x + f.w > kDesignWidth)
        x = p.x - bw - f.w;
    float y = p.y + bh;
    if (y + f.h > kDesignHeight)
        y = p.y - bh - f.h;
    if (m_window)
        m_window->SetPosition(x, y);
}

int32_t cHintGDWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    switch (code) {
        case evLoaded:
            m_window = window;
            m_frame = FindCtrl(window, u"frame");
            m_textCtrl = FindCtrl(window, u"text");
            if (!m_frame || !m_textCtrl) {
                m_disabled = true;
            } else {
                const oxa::Rect f = m_frame->GetRect(), t = m_textCtrl->GetRect();
                m_boxMargin = vec2(f.w - t.w, f.h - t.h);
            }
            break;
        case evDraw: {
            const bool faded = m_alpha < 1.0f;
            if (faded)
                SetDrawColor(PackARGB(1, 1, 1, m_alpha));
            cWindowFunction::OnEvent(window, code, wparam, lparam);
            if (faded)
                SetDrawColor(0xFFFFFFFFu);
            return 0;
        }
        case evUpdate: {
            const float dt = static_cast<float>(static_cast<uint32_t>(wparam)) / 1000.0f;
            m_alpha += dt * 5.0f * m_fade;
            if (m_alpha <= 0.0f) {
                m_alpha = 0.0f;
                m_fade = 1.0f;
                if (m_showing)
                    Place();
                else if (window)
                    window->GetOwner().HideWindow(window->GetName());
            }
            if (m_alpha >= 1.0f)
                m_alpha = 1.0f;
            if (m_timer > 0.0f) {
                m_timer -= dt;
                if (m_timer <= 0.0f) {
                    m_timer = 0.0f;
                    cObject* own = m_resume;
                    Hide();
                    if (own != nullptr)
                        Show(own->GetHint(), own, true);
                }
            }
            break;
        }
        default:
            break;
    }
    return cWindowFunction::OnEvent(window, code, wparam, lparam);
}
