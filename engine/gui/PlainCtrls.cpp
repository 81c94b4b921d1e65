#include "engine/gui/PlainCtrls.h"

namespace oxa {

// --- image ----------------------------------------------------------------------------------

cImageCtrl::cImageCtrl(cWindow* window, const cString& name) : cCtrl(window, name) {}
cImageCtrl::~cImageCtrl() {
    m_texture.reset();
}

void cImageCtrl::Draw() {
    gui::DrawQuad(m_texture, m_rect, m_uv, m_color);
}

void cImageCtrl::Move(float dx, float dy, int32_t) {
    m_rect.x += dx;
    m_rect.y += dy;
    UpdateLayout();
}

void cImageCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_rect = Rect{x, y, w, h};
    UpdateLayout();
}

void cImageCtrl::SetUVRect(float u, float v, float w, float h, int32_t) {
    m_uv = Rect{u, v, w, h};
}
bool cImageCtrl::HitTest(float x, float y) const {
    return StrictlyInside(m_rect, x, y);
}
Rect cImageCtrl::GetRect() const {
    return m_rect;
}
void cImageCtrl::SetTexture(cString name, int32_t) {
    m_texture = gui::FindTexture(name);
}
void cImageCtrl::SetColor(float r, float g, float b, int32_t) {
    m_color = PackColor(r, g, b);
}
const char16_t* cImageCtrl::GetClassName() const {
    return u"cImageCtrl";
}

// --- label ----------------------------------------------------------------------------------

cLabelCtrl::cLabelCtrl(cWindow* window, const cString& name) : cCtrl(window, name) {}
cLabelCtrl::~cLabelCtrl() {
    m_font.reset();
    m_text.Clear();
}

void cLabelCtrl::Draw() {
    uint32_t colour = m_color;
    gui::DrawColoredText(m_font, m_text, m_textRect.x, m_textRect.y, &colour);
}

void cLabelCtrl::UpdateLayout() {
    float w = 0, h = 0;
    gui::MeasureColoredText(m_text, m_font, w, h);
    m_textRect.w = w;
    m_textRect.h = h;
    AlignInRect(m_rect, m_textRect, m_align);
    // Whole units keep glyphs sharp.
    m_textRect.x = static_cast<float>(TruncToInt(m_textRect.x));
    m_textRect.y = static_cast<float>(TruncToInt(m_textRect.y));
}

void cLabelCtrl::Move(float dx, float dy, int32_t) {
    m_rect.x += dx;
    m_rect.y += dy;
    UpdateLayout();
}

void cLabelCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_rect = Rect{x, y, w, h};
    UpdateLayout();
}

bool cLabelCtrl::HitTest(float x, float y) const {
    return StrictlyInside(m_textRect, x, y);
}
Rect cLabelCtrl::GetRect() const {
    return m_rect;
}
void cLabelCtrl::SetColor(float r, float g, float b, int32_t) {
    m_color = PackColor(r, g, b);
}

void cLabelCtrl::SetText(cString text, int32_t parts) {
    m_text = text;
    cCtrl::SetText(std::move(text), parts);
}

void cLabelCtrl::SetFont(cString name, int32_t) {
    m_font = gui::FindFont(name);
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

cFrameCtrl::cFrameCtrl(cWindow* window, const cString& name) : cCtrl(window, name) {}
cFrameCtrl::~cFrameCtrl() {
    m_texture.reset();
}

void cFrameCtrl::Draw() {
    DrawWith(m_uv, m_drawCentre, m_color);
}

void cFrameCtrl::DrawWith(const Rect& uv, bool drawCentre, uint32_t argb) const {
    gui::DrawFrame(m_texture, m_rect, uv, m_bx, m_by, m_bu, m_bv, drawCentre, argb);
}

void cFrameCtrl::Move(float dx, float dy, int32_t) {
    m_rect.x += dx;
    m_rect.y += dy;
    UpdateLayout();
}

void cFrameCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_rect = Rect{x, y, w, h};
    UpdateLayout();
}

void cFrameCtrl::SetUVRect(float u, float v, float w, float h, int32_t) {
    m_uv = Rect{u, v, w, h};
}

void cFrameCtrl::SetFrame(float x, float y, float w, float h, float bx, float by, int32_t) {
    m_rect = Rect{x, y, w, h};
    m_bx = bx;
    m_by = by;
    UpdateLayout();
}

void cFrameCtrl::SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t) {
    m_uv = Rect{u, v, w, h};
    m_bu = bu;
    m_bv = bv;
}

bool cFrameCtrl::HitTest(float x, float y) const {
    return StrictlyInside(m_rect, x, y);
}
Rect cFrameCtrl::GetRect() const {
    return m_rect;
}
void cFrameCtrl::SetTexture(cString name, int32_t) {
    m_texture = gui::FindTexture(name);
}
void cFrameCtrl::SetColor(float r, float g, float b, int32_t) {
    m_color = PackColor(r, g, b);
}
const char16_t* cFrameCtrl::GetClassName() const {
    return u"cFrameCtrl";
}
void cFrameCtrl::SetDrawInnerRect(bool on) {
    m_drawCentre = on;
}

} // namespace oxa
