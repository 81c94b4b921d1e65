/*
 * Provides the simple visible controls: images, labels and frames, built on a shared rectangle and
 * texture. Setters store state, and those that affect placement call the virtual UpdateLayout.
 * Draw then only passes the stored state to the gui drawing calls, so a change shows at the next
 * draw.
 */
#include "engine/gui/PlainCtrls.h"

namespace oxa {

// --- placed and textured -------------------------------------------------------------------

cPlacedCtrl::cPlacedCtrl(cWindow* window, const cString& name) : cCtrl(window, name) {}

// UpdateLayout is virtual, so derived controls follow the move: a label aligns its text again and
// a list places its rows again.
void cPlacedCtrl::Move(float dx, float dy, int32_t) {
    m_rect.x += dx;
    m_rect.y += dy;
    UpdateLayout();
}

void cPlacedCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    // Stored before UpdateLayout, which reads m_rect in the derived controls.
    m_rect = Rect{x, y, w, h};
    UpdateLayout();
}

bool cPlacedCtrl::HitTest(float x, float y) const {
    return StrictlyInside(m_rect, x, y);
}
Rect cPlacedCtrl::GetRect() const {
    return m_rect;
}

cTexturedCtrl::cTexturedCtrl(cWindow* window, const cString& name) : cPlacedCtrl(window, name) {}
cTexturedCtrl::~cTexturedCtrl() {
    m_texture.reset();
}

// No layout pass is needed, as texture coordinates do not affect where the control sits.
void cTexturedCtrl::SetUVRect(float u, float v, float w, float h, int32_t) {
    m_uv = Rect{u, v, w, h};
}
void cTexturedCtrl::SetTexture(cString name, int32_t) {
    // The name is looked up once, here; drawing uses the stored result and does no search.
    m_texture = gui::FindTexture(name);
}
void cTexturedCtrl::SetColor(float r, float g, float b, int32_t) {
    m_color = PackColor(r, g, b);
}

// --- image ----------------------------------------------------------------------------------

cImageCtrl::cImageCtrl(cWindow* window, const cString& name) : cTexturedCtrl(window, name) {}
cImageCtrl::~cImageCtrl() = default;

void cImageCtrl::Draw() {
    gui::DrawQuad(m_texture, m_rect, m_uv, m_color);
}

const char16_t* cImageCtrl::GetClassName() const {
    return u"cImageCtrl";
}

// --- label ----------------------------------------------------------------------------------

cLabelCtrl::cLabelCtrl(cWindow* window, const cString& name) : cPlacedCtrl(window, name) {}
cLabelCtrl::~cLabelCtrl() {
    m_font.reset();
    m_text.Clear();
}

void cLabelCtrl::Draw() {
    // The call gets the address of a copy, so nothing it writes there can change the label's own
    // colour.
    uint32_t colour = m_color;
    gui::DrawColoredText(m_font, m_text, m_textRect.x, m_textRect.y, &colour);
}

// Runs whenever the rectangle, font or alignment changes, so that Draw need not measure the text.
void cLabelCtrl::UpdateLayout() {
    float w = 0, h = 0;
    gui::MeasureColoredText(m_text, m_font, w, h);
    m_textRect.w = w;
    m_textRect.h = h;
    // Alignment needs the measured size, and truncation has to follow it: centring a text 41 wide
    // in 100 gives an offset of 29.5, which becomes 29.
    AlignInRect(m_rect, m_textRect, m_align);
    // Whole units keep glyphs sharp.
    m_textRect.x = static_cast<float>(TruncToInt(m_textRect.x));
    m_textRect.y = static_cast<float>(TruncToInt(m_textRect.y));
}

bool cLabelCtrl::HitTest(float x, float y) const {
    // Only the text itself reacts to the pointer; the empty part of the label's rectangle does
    // not, though GetRect still returns all of it.
    return StrictlyInside(m_textRect, x, y);
}
void cLabelCtrl::SetColor(float r, float g, float b, int32_t) {
    m_color = PackColor(r, g, b);
}

void cLabelCtrl::SetText(cString text, int32_t parts) {
    // The copy has to come first, because the next line moves the text away.
    m_text = text;
    cCtrl::SetText(std::move(text), parts);
}

void cLabelCtrl::SetFont(cString name, int32_t) {
    m_font = gui::FindFont(name);
    // A new font changes the measured size, so the text has to be aligned again.
    UpdateLayout();
}

void cLabelCtrl::SetAlign(uint32_t flags, int32_t) {
    m_align = flags;
    UpdateLayout();
}

const char16_t* cLabelCtrl::GetClassName() const {
    return u"cLabelCtrl";
}
cString cLabelCtrl::GetText() const {
    return m_text;
}
Rect cLabelCtrl::GetTextRect() const {
    return m_textRect;
}
gui::FontRef cLabelCtrl::GetFont() const {
    return m_font;
}
uint32_t cLabelCtrl::GetColor() const {
    return m_color;
}

// --- frame ----------------------------------------------------------------------------------

cFrameCtrl::cFrameCtrl(cWindow* window, const cString& name) : cTexturedCtrl(window, name) {}
cFrameCtrl::~cFrameCtrl() = default;

void cFrameCtrl::Draw() {
    DrawWith(m_uv, m_drawCentre, m_color);
}

// Takes the look as arguments, so a caller can draw the same rectangle and borders with another
// texture area or colour and leave the stored values alone.
void cFrameCtrl::DrawWith(const Rect& uv, bool drawCentre, uint32_t argb) const {
    gui::DrawFrame(m_texture, m_rect, uv, m_bx, m_by, m_bu, m_bv, drawCentre, argb);
}

void cFrameCtrl::SetFrame(float x, float y, float w, float h, float bx, float by, int32_t) {
    m_rect = Rect{x, y, w, h};
    m_bx = bx;
    m_by = by;
    // Called last, so an override sees the new rectangle and the new borders together.
    UpdateLayout();
}

// These values are read only when drawing, so no layout pass follows.
void cFrameCtrl::SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t) {
    m_uv = Rect{u, v, w, h};
    m_bu = bu;
    m_bv = bv;
}

const char16_t* cFrameCtrl::GetClassName() const {
    return u"cFrameCtrl";
}
void cFrameCtrl::SetDrawInnerRect(bool on) {
    m_drawCentre = on;
}

} // namespace oxa
