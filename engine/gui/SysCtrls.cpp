/*
 * Builds skinned controls by steering plain member controls: a setter that changes place or size
 * writes to a member, then lays the control out so that the other parts follow. OnEvent turns
 * mouse events into a small state such as hovered, pressed or checked, plays samples and sends
 * notifications. Draw turns that state into a shifted texture rectangle, so a new look needs no
 * new layout. Two controls differ: the link swaps its text colour instead, and the progress bar
 * cuts its picture to a stored fraction.
 */
#include "engine/gui/SysCtrls.h"

#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"

#include <algorithm>
#include <cmath>

namespace oxa {
namespace {

// The answers that the button, check box and link share.
int32_t CommonAnswer(int32_t code) {
    // An answer of 1 leaves the event for the windows below, so these controls let typing through;
    // other codes are answered with 0.
    return code == evKeyDown || code == evChar ? 1 : 0;
}

// Takes its own copy of the rectangle, so a member's stored texture rectangle stays the base cell
// and shifts do not add up from one Draw to the next.
Rect Shifted(Rect r, float du, float dv) {
    r.x += du;
    r.y += dv;
    return r;
}

} // namespace

// --- face and caption -----------------------------------------------------------------------

template <class Base, class Face>
cCaptionedCtrl<Base, Face>::cCaptionedCtrl(cWindow* window, const cString& name, uint32_t captionAlign)
    : Base(window, name), m_caption(nullptr, cString()), m_face(nullptr, cString()) {
    // Calls the member rather than this class's SetAlign, which would run UpdateLayout while the
    // derived control is not yet built and its override cannot be reached.
    m_caption.SetAlign(captionAlign, 0);
}

template <class Base, class Face> void cCaptionedCtrl<Base, Face>::Move(float dx, float dy, int32_t parts) {
    m_caption.Move(dx, dy, parts);
    m_face.Move(dx, dy, parts);
    // Sets the caption's rectangle again from the moved face, so the face stays the one source of
    // the geometry. The this-> is needed because Base is a template parameter and the name is not
    // looked up in it otherwise.
    this->UpdateLayout();
}

// The rectangle goes to the face alone; the derived UpdateLayout decides what share of it the
// caption gets.
template <class Base, class Face>
void cCaptionedCtrl<Base, Face>::SetRect(float x, float y, float w, float h, int32_t) {
    m_face.SetRect(x, y, w, h, 0);
    this->UpdateLayout();
}

template <class Base, class Face>
void cCaptionedCtrl<Base, Face>::SetUVRect(float u, float v, float w, float h, int32_t parts) {
    m_face.SetUVRect(u, v, w, h, parts);
}

template <class Base, class Face>
void cCaptionedCtrl<Base, Face>::SetFrame(float x, float y, float w, float h, float bx, float by, int32_t) {
    m_face.SetFrame(x, y, w, h, bx, by, 0);
    this->UpdateLayout();
}

// Texture coordinates do not affect where the caption sits, so no layout follows, unlike SetFrame.
template <class Base, class Face>
void cCaptionedCtrl<Base, Face>::SetUVFrame(float u, float v, float w, float h, float bu, float bv,
                                            int32_t parts) {
    m_face.SetUVFrame(u, v, w, h, bu, bv, parts);
}

// Only the face reacts to the pointer here; a control whose caption should react too has to
// override this, as the check box does.
template <class Base, class Face> bool cCaptionedCtrl<Base, Face>::HitTest(float x, float y) const {
    return m_face.HitTest(x, y);
}
template <class Base, class Face> Rect cCaptionedCtrl<Base, Face>::GetRect() const {
    return m_face.GetRect();
}
template <class Base, class Face> void cCaptionedCtrl<Base, Face>::SetTexture(cString name, int32_t parts) {
    m_face.SetTexture(std::move(name), parts);
}
// Colours the text only. The button and check box draw their faces in plain white whatever is set
// here.
template <class Base, class Face>
void cCaptionedCtrl<Base, Face>::SetColor(float r, float g, float b, int32_t which) {
    m_caption.SetColor(r, g, b, which);
}

template <class Base, class Face> void cCaptionedCtrl<Base, Face>::SetFont(cString name, int32_t parts) {
    m_caption.SetFont(std::move(name), parts);
    this->UpdateLayout();
}

template <class Base, class Face> void cCaptionedCtrl<Base, Face>::SetAlign(uint32_t flags, int32_t extra) {
    m_caption.SetAlign(flags, extra);
    this->UpdateLayout();
}

// The member bodies above exist only in this source file and the header declares these pairs
// extern, so a new pair of Base and Face needs a line here and one there, or it will not link.
template class cCaptionedCtrl<cEditCtrl, cFrameCtrl>;
template class cCaptionedCtrl<cCtrl, cFrameCtrl>;
template class cCaptionedCtrl<cCtrl, cImageCtrl>;

// --- progress bar ---------------------------------------------------------------------------

cProgressBarSysCtrl::cProgressBarSysCtrl(cWindow* window, const cString& name)
    : cPlacedCtrl(window, name), m_bar(nullptr, cString()) {}

void cProgressBarSysCtrl::Draw() {
    m_bar.Draw();
}

// Scales the quad and its texture rectangle by the same fraction, so the picture is uncovered from
// the left rather than squeezed. With a width of 200, a texture width of 0.5 and a fraction of
// 0.25, the bar is 50 wide and shows 0.125 of the texture.
void cProgressBarSysCtrl::UpdateLayout() {
    m_bar.SetRect(m_rect.x, m_rect.y, m_rect.w * m_fraction, m_rect.h, 0);
    m_bar.SetUVRect(m_uv.x, m_uv.y, m_uv.w * m_fraction, m_uv.h, 0);
}

// Keeps the rectangle for a full bar. The bar itself receives its share at the next layout, for
// example from SetProgress.
void cProgressBarSysCtrl::SetUVRect(float u, float v, float w, float h, int32_t) {
    m_uv = Rect{u, v, w, h};
}
void cProgressBarSysCtrl::SetTexture(cString name, int32_t parts) {
    m_bar.SetTexture(std::move(name), parts);
}
const char16_t* cProgressBarSysCtrl::GetClassName() const {
    return u"cProgressBarSysCtrl";
}

void cProgressBarSysCtrl::SetProgress(float fraction) {
    // Comparisons with NaN are false, so without the isnan test a NaN would slip past both limits
    // and reach the bar's widths.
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
        // The track's hover look lies one cell to the right for a vertical slider and one cell
        // lower in v for a horizontal one. A horizontal track at v 0.5 with height 0.25 is drawn
        // from v 0.25 while hovered.
        trackUV = IsVertical() ? Shifted(tuv, tuv.w, 0) : Shifted(tuv, 0, -tuv.h);
    }
    m_track.DrawWith(trackUV, m_track.GetDrawInnerRect(), m_track.GetColor());
    const Rect uv = m_thumb.GetUVRect();
    // Drawn after the track so that it lies on top. The thumb's hover cell is to the right in both
    // directions.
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
    // The base class sees the enter and leave events too, and its answer is the one returned.
    return cSliderCtrl::OnEvent(code, wparam, lparam);
}

void cSliderSysCtrl::Move(float dx, float dy, int32_t parts) {
    m_thumb.Move(dx, dy, parts);
    m_track.Move(dx, dy, parts);
    UpdateLayout();
}

// The plain rectangle belongs to the thumb, while SetFrame below places the track; both end in a
// layout because the two parts depend on each other's geometry.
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
    // The name is passed on as a copy, not moved, because with parts 6 both members need it. A
    // value with neither bit, such as 1, changes nothing.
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
    : cCaptionedCtrl(window, name, Align::Left | Align::Middle) {}

// The tests run from left to right, so a box without a GUI or a window shows no caret and no null
// pointer is followed.
bool cEditSysCtrl::CaretShown() const {
    const cGUI* owner = GetGUI();
    return owner && owner->GetCaretBlink() && GetWindow() && GetWindow()->GetFocus() == this;
}

void cEditSysCtrl::Draw() {
    m_face.Draw();
    m_caption.Draw();
    if (CaretShown()) {
        const Rect t = m_caption.GetTextRect();
        // The caret is an underscore glyph at the right edge of the laid-out text, so it follows
        // the text's end under any alignment.
        gui::DrawGlyph(m_caption.GetFont(), u'_', t.x + t.w, t.y, m_caption.GetColor());
    }
}

int32_t cEditSysCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    if (code == evChar) {
        const gui::FontRef font = m_caption.GetFont();
        // Only the low 16 bits are looked up, as one UTF-16 unit, while the base class receives
        // wparam unchanged.
        const char16_t unit = static_cast<char16_t>(static_cast<uint32_t>(wparam) & 0xFFFFu);
        // Only characters the font can show are typed; the rest pass to the windows below.
        if (!font || gui::FontGlyph(font, unit).isDefault) {
            return 1;
        }
    }
    return cEditCtrl::OnEvent(code, wparam, lparam);
}

// Keeps the text inside the frame's border: a face of 200 by 30 with borders of 4 leaves 192 by 22
// for the caption.
void cEditSysCtrl::UpdateLayout() {
    const Rect b = m_face.GetRect();
    const float bx = m_face.GetBorderX(), by = m_face.GetBorderY();
    m_caption.SetRect(b.x + bx, b.y + by, b.w - 2 * bx, b.h - 2 * by, 0);
}

// The caption holds the typed text, and GetText reads it back from there.
void cEditSysCtrl::SetText(cString text, int32_t parts) {
    m_caption.SetText(std::move(text), parts);
}

const char16_t* cEditSysCtrl::GetClassName() const {
    return u"cEditSysCtrl";
}
cString cEditSysCtrl::GetText() const {
    return m_caption.GetText();
}

// --- button ---------------------------------------------------------------------------------

cButtonSysCtrl::cButtonSysCtrl(cWindow* window, const cString& name)
    : cCaptionedCtrl(window, name, Align::Center | Align::Middle) {}

// The state's number is the row of the skin, counted towards lower v, so the values of eState are
// tied to the texture's layout. With v 0.75 and height 0.25, Normal shows 0.75, Pressed 0.5 and
// Hovered 0.25. A single-frame button keeps the base row.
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
            // A click needs the press and the release without a leave or enter between them, since
            // both overwrite Pressed. Dragging off the button and letting go sends nothing.
            if (m_state == Pressed) {
                NotifyQueued(evClick);
            }
            // The look goes back to Normal even with the pointer still over the button; Hovered
            // returns with the next enter event.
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

// The caption covers the whole face, borders included, so that it is centred on the button.
void cButtonSysCtrl::UpdateLayout() {
    const Rect f = m_face.GetRect();
    m_caption.SetRect(f.x, f.y, f.w, f.h, 0);
}

void cButtonSysCtrl::SetText(cString text, int32_t parts) {
    // The caption gets a copy first and the base class the moved string; the other order would
    // hand the caption a moved-from text.
    m_caption.SetText(text, parts);
    cCtrl::SetText(std::move(text), parts);
}

const char16_t* cButtonSysCtrl::GetClassName() const {
    return u"cButtonSysCtrl";
}
void cButtonSysCtrl::SetSingleFrame(bool on) {
    m_single = on;
}

// --- check box ------------------------------------------------------------------------------

cCheckBoxSysCtrl::cCheckBoxSysCtrl(cWindow* window, const cString& name)
    : cCaptionedCtrl(window, name, Align::Left | Align::Middle) {}

// Hover picks the column and the check mark the row. From a base cell at 0, 0.5 sized 0.5 by 0.5,
// a checked and hovered box uses the cell at 0.5, 0.
Rect cCheckBoxSysCtrl::BoxUV() const {
    const Rect uv = m_face.GetUVRect();
    return Shifted(uv, m_hovered ? uv.w : 0.0f, -static_cast<float>(m_checked) * uv.h);
}

void cCheckBoxSysCtrl::Draw() {
    gui::DrawQuad(m_face.GetTexture(), m_face.GetRect(), BoxUV(), 0xFFFFFFFFu);
    m_caption.Draw();
}

int32_t cCheckBoxSysCtrl::OnEvent(int32_t code, int32_t, int32_t) {
    switch (code) {
        case evLButtonDown:
            // Toggles on the press, not the release. The change comes before the notification so
            // that the new value is the one sent.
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
    const Rect b = m_face.GetRect();
    // b was copied before the face is cut to a square, so the caption still gets the rest of the
    // width. A face of 100 by 20 becomes a 20 by 20 box with a caption 80 wide beside it.
    m_face.SetRect(b.x, b.y, b.h, b.h, 0);
    m_caption.SetRect(b.x + b.h, b.y, b.w - b.h, b.h, 0);
}

// Tests the text's own rectangle, so the blank part of the caption's area beyond a short text does
// not react.
bool cCheckBoxSysCtrl::HitTest(float x, float y) const {
    return m_face.HitTest(x, y) || StrictlyInside(m_caption.GetTextRect(), x, y);
}

void cCheckBoxSysCtrl::SetText(cString text, int32_t parts) {
    m_caption.SetText(text, parts);
    cCtrl::SetText(std::move(text), parts);
}

const char16_t* cCheckBoxSysCtrl::GetClassName() const {
    return u"cCheckBoxSysCtrl";
}
// Sends no notification; only a press by the user does, so a caller that sets the mark gets no
// evCheckChanged back.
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
            // Keeps no pressed state, unlike the button: a release that reaches the link queues
            // the click.
            NotifyQueued(evClick);
            break;
        case evMouseEnter:
            gui::PlaySample(u"mouse_in");
            // Writes the shown colour only. Going through SetColor would overwrite one of the two
            // stored colours that enter and leave switch between.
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
    // A new hover colour waits for the next enter event. A new normal colour replaces the shown
    // one at once, even while the link is hovered.
    if (which == 0) {
        SetColorWord(PackColor(r, g, b));
    }
}

const char16_t* cLinkSysCtrl::GetClassName() const {
    return u"cLinkSysCtrl";
}

} // namespace oxa
