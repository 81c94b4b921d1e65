#include "engine/gui/SysCtrls.h"

#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"

#include <algorithm>
#include <cmath>

namespace oxa {
namespace {

// The answers that the button, check box and link share.
int32_t CommonAnswer(int32_t code) {
    return code == evKeyDown || code == evChar ? 1 : 0;
}

Rect Shifted(Rect r, float du, float dv) {
    r.x += du;
    r.y += dv;
    return r;
}

} // namespace

// --- progress bar ---------------------------------------------------------------------------

cProgressBarSysCtrl::cProgressBarSysCtrl(cWindow* window, const cString& name)
    : cCtrl(window, name), m_bar(nullptr, cString()) {}

void cProgressBarSysCtrl::Draw() {
    m_bar.Draw();
}

void cProgressBarSysCtrl::UpdateLayout() {
    m_bar.SetRect(m_rect.x, m_rect.y, m_rect.w * m_fraction, m_rect.h, 0);
    m_bar.SetUVRect(m_uv.x, m_uv.y, m_uv.w * m_fraction, m_uv.h, 0);
}

void cProgressBarSysCtrl::Move(float dx, float dy, int32_t) {
    m_rect.x += dx;
    m_rect.y += dy;
    UpdateLayout();
}

void cProgressBarSysCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_rect = Rect{x, y, w, h};
    UpdateLayout();
}

void cProgressBarSysCtrl::SetUVRect(float u, float v, float w, float h, int32_t) {
    m_uv = Rect{u, v, w, h};
}
bool cProgressBarSysCtrl::HitTest(float x, float y) const {
    return StrictlyInside(m_rect, x, y);
}
Rect cProgressBarSysCtrl::GetRect() const {
    return m_rect;
}
void cProgressBarSysCtrl::SetTexture(cString name, int32_t parts) {
    m_bar.SetTexture(std::move(name), parts);
}
const char16_t* cProgressBarSysCtrl::GetClassName() const {
    return u"cProgressBarSysCtrl";
}

void cProgressBarSysCtrl::SetProgress(float fraction) {
    if (std::isnan(fraction) || fraction < 0.0f) {
        fraction = 0.0f;
    }
    m_fraction = fraction > 1.0f ? 1.0f : fraction;
    UpdateLayout();
}

float cProgressBarSysCtrl::GetProgress() const {
    return m_fraction;
}

// --- slider ---------------------------------------------------------------------------------

cSliderSysCtrl::cSliderSysCtrl(cWindow* window, const cString& name)
    : cSliderCtrl(window, name), m_thumb(nullptr, cString()), m_track(nullptr, cString()) {}

void cSliderSysCtrl::Draw() {
    const Rect tuv = m_track.GetUVRect();
    Rect trackUV = tuv;
    if (m_hovered) {
        trackUV = IsVertical() ? Shifted(tuv, tuv.w, 0) : Shifted(tuv, 0, -tuv.h);
    }
    m_track.DrawWith(trackUV, m_track.GetDrawInnerRect(), m_track.GetColor());
    const Rect uv = m_thumb.GetUVRect();
    gui::DrawQuad(m_thumb.GetTexture(), m_thumb.GetRect(), m_hovered ? Shifted(uv, uv.w, 0) : uv,
                  0xFFFFFFFFu);
}

int32_t cSliderSysCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    if (code == evMouseEnter) {
        m_hovered = true;
        gui::PlaySample(u"mouse_in");
    } else if (code == evMouseLeave) {
        m_hovered = false;
    }
    return cSliderCtrl::OnEvent(code, wparam, lparam);
}

void cSliderSysCtrl::Move(float dx, float dy, int32_t parts) {
    m_thumb.Move(dx, dy, parts);
    m_track.Move(dx, dy, parts);
    UpdateLayout();
}

void cSliderSysCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_thumb.SetRect(x, y, w, h, 0);
    UpdateLayout();
}

void cSliderSysCtrl::SetUVRect(float u, float v, float w, float h, int32_t parts) {
    m_thumb.SetUVRect(u, v, w, h, parts);
}

void cSliderSysCtrl::SetFrame(float x, float y, float w, float h, float bx, float by, int32_t) {
    m_track.SetFrame(x, y, w, h, bx, by, 0);
    UpdateLayout();
}

void cSliderSysCtrl::SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts) {
    m_track.SetUVFrame(u, v, w, h, bu, bv, parts);
}

void cSliderSysCtrl::SetTexture(cString name, int32_t parts) {
    if (parts == 0) {
        parts = 6;
    }
    if (parts & 4) {
        m_track.SetTexture(name, parts);
    }
    if (parts & 2) {
        m_thumb.SetTexture(name, parts);
    }
}

const char16_t* cSliderSysCtrl::GetClassName() const {
    return u"cSliderSysCtrl";
}
Rect cSliderSysCtrl::GetTrackRect() const {
    return m_track.GetRect();
}
Rect cSliderSysCtrl::GetThumbRect() const {
    return m_thumb.GetRect();
}

// --- edit box -------------------------------------------------------------------------------

cEditSysCtrl::cEditSysCtrl(cWindow* window, const cString& name)
    : cEditCtrl(window, name), m_label(nullptr, cString()), m_box(nullptr, cString()) {
    m_label.SetAlign(Align::Left | Align::Middle, 0);
}

bool cEditSysCtrl::CaretShown() const {
    const cGUI* owner = GetGUI();
    return owner && owner->GetCaretBlink() && GetWindow() && GetWindow()->GetFocus() == this;
}

void cEditSysCtrl::Draw() {
    m_box.Draw();
    m_label.Draw();
    if (CaretShown()) {
        const Rect t = m_label.GetTextRect();
        gui::DrawGlyph(m_label.GetFont(), u'_', t.x + t.w, t.y, m_label.GetColor());
    }
}

int32_t cEditSysCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    if (code == evChar) {
        const gui::FontRef font = m_label.GetFont();
        const char16_t unit = static_cast<char16_t>(static_cast<uint32_t>(wparam) & 0xFFFFu);
        // Only characters the font can show are typed; the rest pass to the windows below.
        if (!font || gui::FontGlyph(font, unit).isDefault) {
            return 1;
        }
    }
    return cEditCtrl::OnEvent(code, wparam, lparam);
}

void cEditSysCtrl::UpdateLayout() {
    const Rect b = m_box.GetRect();
    const float bx = m_box.GetBorderX(), by = m_box.GetBorderY();
    m_label.SetRect(b.x + bx, b.y + by, b.w - 2 * bx, b.h - 2 * by, 0);
}

void cEditSysCtrl::Move(float dx, float dy, int32_t parts) {
    m_label.Move(dx, dy, parts);
    m_box.Move(dx, dy, parts);
    UpdateLayout();
}

void cEditSysCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_box.SetRect(x, y, w, h, 0);
    UpdateLayout();
}

void cEditSysCtrl::SetUVRect(float u, float v, float w, float h, int32_t parts) {
    m_box.SetUVRect(u, v, w, h, parts);
}

void cEditSysCtrl::SetFrame(float x, float y, float w, float h, float bx, float by, int32_t) {
    m_box.SetFrame(x, y, w, h, bx, by, 0);
    UpdateLayout();
}

void cEditSysCtrl::SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts) {
    m_box.SetUVFrame(u, v, w, h, bu, bv, parts);
}

bool cEditSysCtrl::HitTest(float x, float y) const {
    return m_box.HitTest(x, y);
}
Rect cEditSysCtrl::GetRect() const {
    return m_box.GetRect();
}
void cEditSysCtrl::SetTexture(cString name, int32_t parts) {
    m_box.SetTexture(std::move(name), parts);
}
void cEditSysCtrl::SetColor(float r, float g, float b, int32_t which) {
    m_label.SetColor(r, g, b, which);
}
void cEditSysCtrl::SetText(cString text, int32_t parts) {
    m_label.SetText(std::move(text), parts);
}

void cEditSysCtrl::SetFont(cString name, int32_t parts) {
    m_label.SetFont(std::move(name), parts);
    UpdateLayout();
}

void cEditSysCtrl::SetAlign(uint32_t flags, int32_t extra) {
    m_label.SetAlign(flags, extra);
    UpdateLayout();
}

const char16_t* cEditSysCtrl::GetClassName() const {
    return u"cEditSysCtrl";
}
cString cEditSysCtrl::GetText() const {
    return m_label.GetText();
}

// --- button ---------------------------------------------------------------------------------

cButtonSysCtrl::cButtonSysCtrl(cWindow* window, const cString& name)
    : cCtrl(window, name), m_caption(nullptr, cString()), m_face(nullptr, cString()) {
    m_caption.SetAlign(Align::Center | Align::Middle, 0);
}

Rect cButtonSysCtrl::FaceUV() const {
    const Rect uv = m_face.GetUVRect();
    return m_single ? uv : Shifted(uv, 0, -static_cast<float>(m_state) * uv.h);
}

void cButtonSysCtrl::Draw() {
    m_face.DrawWith(FaceUV(), true, 0xFFFFFFFFu);
    m_caption.Draw();
}

int32_t cButtonSysCtrl::OnEvent(int32_t code, int32_t, int32_t) {
    switch (code) {
        case evLButtonDown:
            gui::PlaySample(u"click");
            m_state = Pressed;
            break;
        case evLButtonUp:
            if (m_state == Pressed) {
                NotifyQueued(evClick);
            }
            m_state = Normal;
            break;
        case evMouseEnter:
            gui::PlaySample(u"mouse_in");
            m_state = Hovered;
            NotifyNow(code);
            break;
        case evMouseLeave:
            m_state = Normal;
            NotifyNow(code);
            break;
        default:
            break;
    }
    return CommonAnswer(code);
}

void cButtonSysCtrl::UpdateLayout() {
    const Rect f = m_face.GetRect();
    m_caption.SetRect(f.x, f.y, f.w, f.h, 0);
}

void cButtonSysCtrl::Move(float dx, float dy, int32_t parts) {
    m_caption.Move(dx, dy, parts);
    m_face.Move(dx, dy, parts);
    UpdateLayout();
}

void cButtonSysCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_face.SetRect(x, y, w, h, 0);
    UpdateLayout();
}

void cButtonSysCtrl::SetUVRect(float u, float v, float w, float h, int32_t parts) {
    m_face.SetUVRect(u, v, w, h, parts);
}

void cButtonSysCtrl::SetFrame(float x, float y, float w, float h, float bx, float by, int32_t) {
    m_face.SetFrame(x, y, w, h, bx, by, 0);
    UpdateLayout();
}

void cButtonSysCtrl::SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts) {
    m_face.SetUVFrame(u, v, w, h, bu, bv, parts);
}

bool cButtonSysCtrl::HitTest(float x, float y) const {
    return m_face.HitTest(x, y);
}
Rect cButtonSysCtrl::GetRect() const {
    return m_face.GetRect();
}
void cButtonSysCtrl::SetTexture(cString name, int32_t parts) {
    m_face.SetTexture(std::move(name), parts);
}
void cButtonSysCtrl::SetColor(float r, float g, float b, int32_t which) {
    m_caption.SetColor(r, g, b, which);
}

void cButtonSysCtrl::SetText(cString text, int32_t parts) {
    m_caption.SetText(text, parts);
    cCtrl::SetText(std::move(text), parts);
}

void cButtonSysCtrl::SetFont(cString name, int32_t parts) {
    m_caption.SetFont(std::move(name), parts);
    UpdateLayout();
}

void cButtonSysCtrl::SetAlign(uint32_t flags, int32_t extra) {
    m_caption.SetAlign(flags, extra);
    UpdateLayout();
}

const char16_t* cButtonSysCtrl::GetClassName() const {
    return u"cButtonSysCtrl";
}
void cButtonSysCtrl::SetSingleFrame(bool on) {
    m_single = on;
}

// --- check box ------------------------------------------------------------------------------

cCheckBoxSysCtrl::cCheckBoxSysCtrl(cWindow* window, const cString& name)
    : cCtrl(window, name), m_caption(nullptr, cString()), m_box(nullptr, cString()) {
    m_caption.SetAlign(Align::Left | Align::Middle, 0);
}

Rect cCheckBoxSysCtrl::BoxUV() const {
    const Rect uv = m_box.GetUVRect();
    return Shifted(uv, m_hovered ? uv.w : 0.0f, -static_cast<float>(m_checked) * uv.h);
}

void cCheckBoxSysCtrl::Draw() {
    gui::DrawQuad(m_box.GetTexture(), m_box.GetRect(), BoxUV(), 0xFFFFFFFFu);
    m_caption.Draw();
}

int32_t cCheckBoxSysCtrl::OnEvent(int32_t code, int32_t, int32_t) {
    switch (code) {
        case evLButtonDown:
            SetCheck(m_checked == 0);
            NotifyQueued(evCheckChanged, m_checked);
            gui::PlaySample(u"click");
            break;
        case evMouseEnter:
            gui::PlaySample(u"mouse_in");
            m_hovered = true;
            NotifyNow(code);
            break;
        case evMouseLeave:
            m_hovered = false;
            NotifyNow(code);
            break;
        default:
            break;
    }
    return CommonAnswer(code);
}

void cCheckBoxSysCtrl::UpdateLayout() {
    const Rect b = m_box.GetRect();
    m_box.SetRect(b.x, b.y, b.h, b.h, 0);
    m_caption.SetRect(b.x + b.h, b.y, b.w - b.h, b.h, 0);
}

void cCheckBoxSysCtrl::Move(float dx, float dy, int32_t parts) {
    m_box.Move(dx, dy, parts);
    m_caption.Move(dx, dy, parts);
    UpdateLayout();
}

void cCheckBoxSysCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_box.SetRect(x, y, w, h, 0);
    UpdateLayout();
}

void cCheckBoxSysCtrl::SetUVRect(float u, float v, float w, float h, int32_t parts) {
    m_box.SetUVRect(u, v, w, h, parts);
}

bool cCheckBoxSysCtrl::HitTest(float x, float y) const {
    return m_box.HitTest(x, y) || StrictlyInside(m_caption.GetTextRect(), x, y);
}

Rect cCheckBoxSysCtrl::GetRect() const {
    return m_box.GetRect();
}
void cCheckBoxSysCtrl::SetTexture(cString name, int32_t parts) {
    m_box.SetTexture(std::move(name), parts);
}
void cCheckBoxSysCtrl::SetColor(float r, float g, float b, int32_t which) {
    m_caption.SetColor(r, g, b, which);
}

void cCheckBoxSysCtrl::SetText(cString text, int32_t parts) {
    m_caption.SetText(text, parts);
    cCtrl::SetText(std::move(text), parts);
}

void cCheckBoxSysCtrl::SetFont(cString name, int32_t parts) {
    m_caption.SetFont(std::move(name), parts);
    UpdateLayout();
}

void cCheckBoxSysCtrl::SetAlign(uint32_t flags, int32_t extra) {
    m_caption.SetAlign(flags, extra);
    UpdateLayout();
}

const char16_t* cCheckBoxSysCtrl::GetClassName() const {
    return u"cCheckBoxSysCtrl";
}
void cCheckBoxSysCtrl::SetCheck(bool on) {
    m_checked = on ? 1 : 0;
}
bool cCheckBoxSysCtrl::GetCheck() const {
    return m_checked != 0;
}

// --- link -----------------------------------------------------------------------------------

cLinkSysCtrl::cLinkSysCtrl(cWindow* window, const cString& name) : cLabelCtrl(window, name) {}
cLinkSysCtrl::~cLinkSysCtrl() = default;

int32_t cLinkSysCtrl::OnEvent(int32_t code, int32_t, int32_t) {
    switch (code) {
        case evLButtonDown:
            gui::PlaySample(u"click");
            break;
        case evLButtonUp:
            NotifyQueued(evClick);
            break;
        case evMouseEnter:
            gui::PlaySample(u"mouse_in");
            SetColorWord(PackColor(m_hover[0], m_hover[1], m_hover[2]));
            NotifyNow(code);
            break;
        case evMouseLeave:
            SetColorWord(PackColor(m_normal[0], m_normal[1], m_normal[2]));
            NotifyNow(code);
            break;
        default:
            break;
    }
    return CommonAnswer(code);
}

void cLinkSysCtrl::SetColor(float r, float g, float b, int32_t which) {
    float* target = which != 0 ? m_hover : m_normal;
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = 1;
    if (which == 0) {
        SetColorWord(PackColor(r, g, b));
    }
}

const char16_t* cLinkSysCtrl::GetClassName() const {
    return u"cLinkSysCtrl";
}

} // namespace oxa
