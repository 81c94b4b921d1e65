/*
 * Lays out and draws lists of text rows, grids of images and wrapped text. A text list keeps one
 * template row, whose style is copied into the real rows, and one highlight frame that selected
 * rows borrow while drawing. The image grid finds the hovered cell during layout, and the toolbar
 * relies on that index when it is pressed. The text box does its work in UpdateLayout, which
 * stores lines, rectangles and strike marks under the same line numbers for Draw to read.
 */
#include "engine/gui/SysLists.h"

#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"

#include <algorithm>
#include <cmath>

namespace oxa {

// --- list rows and text list ----------------------------------------------------------------

cListItemSysCtrl::cListItemSysCtrl() : cLabelCtrl(nullptr, cString()) {
    m_align = Align::Left | Align::Middle;
}

// The highlight belongs to the list and is shared, so it is moved to this row just before it is
// drawn, and its rectangle means nothing between draws. It comes first to lie behind the text.
void cListItemSysCtrl::Draw() {
    if (TestFlags(CtrlSelected) && m_owner) {
        cFrameCtrl& highlight = m_owner->GetHighlight();
        highlight.SetRect(m_rect.x, m_rect.y, m_rect.w, m_rect.h, 0);
        highlight.Draw();
    }
    cLabelCtrl::Draw();
}

// Reads the colours from the owner at the moment of the event, so a row picks up a changed list
// colour when the pointer next enters or leaves it.
int32_t cListItemSysCtrl::OnEvent(int32_t code, int32_t, int32_t) {
    if (code == evMouseEnter && m_owner) {
        m_color = m_owner->GetHoverColor();
    } else if (code == evMouseLeave && m_owner) {
        m_color = m_owner->GetNormalColor();
    }
    return code == evKeyDown || code == evChar ? 1 : 0;
}

const char16_t* cListItemSysCtrl::GetClassName() const {
    return u"cListItemSysCtrl";
}

// Takes the size but not the position, and leaves text and owner alone. The colour is overwritten
// as well, so a hovered row looks normal until the next enter event.
void cListItemSysCtrl::CopyStyle(const cListItemSysCtrl& templateRow) {
    m_rect.w = templateRow.m_rect.w;
    m_rect.h = templateRow.m_rect.h;
    m_font = templateRow.m_font;
    m_color = templateRow.m_color;
    m_align = templateRow.m_align;
    UpdateLayout();
}

void cListItemSysCtrl::SetOwnerList(cListSysCtrl* list) {
    // Null is ignored: the row keeps the owner and colour it has.
    if (list) {
        m_owner = list;
        m_color = list->GetNormalColor();
    }
}

cListSysCtrl::cListSysCtrl(cWindow* window, const cString& name)
    : cListCtrl(window, name), m_highlight(nullptr, cString()) {
    // The list's own colours are already initialised when this body runs, so the template can read
    // the normal colour from it.
    m_template.SetOwnerList(this);
}

// The width and height describe one row, not the list. They are stored before the layout, which
// needs them to place the rows.
void cListSysCtrl::SetFrame(float x, float y, float w, float h, float bx, float by, int32_t parts) {
    m_highlight.SetFrame(x, y, w, h, bx, by, parts);
    m_itemW = w;
    m_itemH = h;
    UpdateLayout();
}

void cListSysCtrl::SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts) {
    m_highlight.SetUVFrame(u, v, w, h, bu, bv, parts);
}

void cListSysCtrl::SetTexture(cString name, int32_t parts) {
    m_highlight.SetTexture(std::move(name), parts);
}

void cListSysCtrl::SetColor(float r, float g, float b, int32_t which) {
    // Bit 1 selects the normal colour and anything without it, 0 included, the hover colour, the
    // reverse of the link control. Existing rows are not restyled here; they change at the next
    // restyling or leave event.
    if (which & 0x01) {
        m_normal = PackColor(r, g, b);
        m_template.SetColor(r, g, b, 0);
    } else {
        m_hover = PackColor(r, g, b);
    }
}

// The template is changed first and then copied to the rows, so rows added later match the old
// ones.
void cListSysCtrl::SetFont(cString name, int32_t) {
    m_template.SetFont(std::move(name), 0);
    UpdateItemStyles();
}

void cListSysCtrl::SetAlign(uint32_t flags, int32_t) {
    m_template.SetAlign(flags, 0);
    UpdateItemStyles();
}

const char16_t* cListSysCtrl::GetClassName() const {
    return u"cListSysCtrl";
}

void cListSysCtrl::UpdateItemStyles() {
    for (auto& item : m_items) {
        // An item of another class gives null from the cast and is passed over.
        if (auto* row = dynamic_cast<cListItemSysCtrl*>(item.ctrl.get())) {
            row->CopyStyle(m_template);
        }
    }
    // Restyling takes the template's (empty) size; give the shown rows their places back.
    UpdateLayout();
}

// The template's style follows the owner's colour and replaces it, and the font is in place before
// the text arrives. The finished row is handed to InsertItem; nothing here deletes it.
void cListSysCtrl::AddItem(uint32_t index, const cString& text, uint32_t data) {
    auto* row = new cListItemSysCtrl();
    row->SetOwnerList(this);
    row->CopyStyle(m_template);
    row->SetText(text, 0);
    InsertItem(index, row, data);
}

void cListSysCtrl::SetItemText(uint32_t index, const cString& text) {
    if (cCtrl* row = GetItem(index)) {
        row->SetText(text, 0);
    }
}

cString cListSysCtrl::GetItemText(uint32_t index) const {
    // The cast gives null both for a missing row and for one that is not a label, and either way
    // the result is an empty string.
    if (auto* row = dynamic_cast<const cLabelCtrl*>(GetItem(index))) {
        return row->GetText();
    }
    return cString();
}

// --- image list and toolbar -----------------------------------------------------------------

cImageListSysCtrl::cImageListSysCtrl(cWindow* window, const cString& name) : cListCtrl(window, name) {}

uint32_t cImageListSysCtrl::GetVisibleCount() const {
    // Written as a negated test so that NaN is refused along with zero and negative sizes, before
    // the divisions below.
    if (!(m_itemH > 0.0f) || !(m_itemW > 0.0f)) {
        return 0;
    }
    // Only whole cells count: an area of 100 by 70 with cells of 32 by 32 holds 3 columns and 2
    // rows, so 6 cells.
    const int32_t rows = TruncToInt(static_cast<double>(m_rect.h / m_itemH));
    const int32_t cols = TruncToInt(static_cast<double>(m_rect.w / m_itemW));
    if (rows <= 0 || cols <= 0) {
        return 0;
    }
    // Two 32-bit counts can multiply past 32 bits, so the product is formed in 64 bits and then
    // capped.
    const uint64_t cells = static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols);
    return static_cast<uint32_t>(std::min<uint64_t>(cells, UINT32_MAX));
}

// Places the shown cells and updates the hover state in the same pass, so a cell that slides under
// a resting cursor also gets its enter event. The cursor is converted to design coordinates first
// because the cell rectangles use them.
void cImageListSysCtrl::UpdateLayout() {
    int32_t px = 0, py = 0;
    gui::CursorClientPos(px, py);
    cGUI* owner = GetGUI();
    if (owner) {
        owner->ScreenToDesign(px, py);
    }
    const float mx = static_cast<float>(px), my = static_cast<float>(py);
    // y grows upwards, so the first row starts one cell height below the top edge and later rows
    // subtract.
    float x = m_rect.x, y = m_rect.y + m_rect.h - m_itemH;
    for (uint32_t i = m_first; i < ShownEnd(); ++i) {
        cCtrl* cell = m_items[i].ctrl.get();
        cell->SetRect(x, y, m_itemW, m_itemH, 0);
        x += m_itemW;
        // Wraps when the next cell would cross the right edge. At x 0 with width 100 and cells of
        // 32, the third cell leaves x at 96, and 128 is past 100, so the fourth starts a new row.
        if (m_rect.x + m_rect.w < x + m_itemW) {
            y -= m_itemH;
            x = m_rect.x;
        }
        const int32_t index = static_cast<int32_t>(i);
        if (owner && cell->HitTest(mx, my)) {
            if (m_hovered != index) {
                // Needed when the pointer goes to a lower index, from cell 5 to cell 2 say: cell 2
                // is visited first and must send cell 5 its leave event. In the other direction
                // the old cell's own turn below has already done so.
                if (cCtrl* old = m_hovered >= 0 ? GetItem(static_cast<uint32_t>(m_hovered)) : nullptr) {
                    old->OnEvent(evMouseLeave, 0, 0);
                }
                cell->OnEvent(evMouseEnter, 0, 0);
                m_hovered = index;
            }
        } else if (m_hovered == index) {
            cell->OnEvent(evMouseLeave, 0, 0);
            m_hovered = -1;
        }
    }
}

const char16_t* cImageListSysCtrl::GetClassName() const {
    return u"cImageListSysCtrl";
}

// The cell is a plain image without a window; its events come from the list's layout pass, and it
// is handed over to InsertItem.
void cImageListSysCtrl::AddItem(uint32_t index, const cString& textureName, const Rect& uv, uint32_t data) {
    auto* cell = new cImageCtrl(nullptr, cString());
    cell->SetTexture(textureName, 0);
    cell->SetUVRect(uv.x, uv.y, uv.w, uv.h, 0);
    InsertItem(index, cell, data);
}

cToolbarSysCtrl::cToolbarSysCtrl(cWindow* window, const cString& name) : cImageListSysCtrl(window, name) {}

int32_t cToolbarSysCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    // Uses the cell found by the last layout, not the coordinates in the event. A press on a
    // disabled cell or beside the cells goes to the general list handling instead.
    if (code == evLButtonDown && m_hovered >= 0 && static_cast<uint32_t>(m_hovered) < ShownEnd() &&
        !IsItemDisabled(static_cast<uint32_t>(m_hovered))) {
        NotifyNow(evItemSelected, m_hovered);
        return 0;
    }
    return cListCtrl::OnEvent(code, wparam, lparam);
}

const char16_t* cToolbarSysCtrl::GetClassName() const {
    return u"cToolbarSysCtrl";
}

// --- text box -------------------------------------------------------------------------------

cTextBoxSysCtrl::cTextBoxSysCtrl(cWindow* window, const cString& name) : cLabelCtrl(window, name) {}

void cTextBoxSysCtrl::Draw() {
    // One variable is lent to the drawing of successive lines, so the colour one line leaves in it
    // is where the next begins, and the strike line uses it too.
    uint32_t colour = m_color;
    for (size_t i = 0; i < m_lines.size() && i < m_lineRects.size(); ++i) {
        const Rect& r = m_lineRects[i];
        gui::DrawColoredText(m_font, m_lines[i], r.x, r.y, &colour);
        if (i < m_strikes.size() && m_strikes[i] == 1) {
            // Two units high and centred on the line: for y 100 and height 20 it covers 109 to
            // 111.
            gui::DrawQuadFloored(Rect{r.x, r.y + r.h * 0.5f - 1.0f, r.w, 2.0f}, gui::TextureRef(),
                                 Rect{0, 0, 1, 1}, colour);
        }
    }
}

namespace {

// The text broken into lines at spaces and line breaks, each with its width while it was built.
struct WrappedText {
    // Both vectors start with one entry and grow together, so back() is valid from the start and
    // running[k] belongs to lines[k].
    std::vector<cString> lines = std::vector<cString>(1);
    std::vector<float> running = std::vector<float>(1, 0.0f);
};

// Words go onto the line while they fit in width w (colour codes "^" + 8 characters and "^^" are
// part of their word and take no width); a word that does not fit starts a new line, up to
// maxLines, after which the rest is dropped. s is the font's spacing, space a space's advance.
WrappedText WrapWords(const cString& text, const gui::FontRef& font, float w, size_t maxLines, float s,
                      float space) {
    WrappedText out;
    std::vector<cString>& lines = out.lines;
    std::vector<float>& running = out.running;
    cString word;
    float wordW = 0;
    const int n = text.Length();
    for (int i = 0; i < n;) {
        const char16_t c = text[static_cast<size_t>(i)];
        // Must be tested before the colour code, or "^^" followed by seven more characters would
        // be taken for one.
        if (c == u'^' && i + 1 < n && text[static_cast<size_t>(i + 1)] == u'^') {
            word += u'^';
            word += u'^';
            i += 2;
            continue;
        }
        // The eight characters are copied unchecked. A caret with fewer than eight after it falls
        // through and is measured like a normal character.
        if (c == u'^' && i + 8 < n) {
            for (int k = 0; k < 9; ++k) {
                word += text[static_cast<size_t>(i + k)];
            }
            i += 9;
            continue;
        }
        // A word is placed only when a space or line break follows it; UpdateLayout makes sure
        // that the last one is followed too.
        if (c == u' ' || c == u'\n') {
            cString& line = lines.back();
            const float sp = line.IsEmpty() ? 0.0f : space;
            bool stop = false;
            if (running.back() + wordW + sp < w) {
                // A repeated space arrives with an empty word and still adds a space, so gaps
                // inside a line are kept, while spaces at the start of an empty line vanish.
                if (!line.IsEmpty()) {
                    line += u' ';
                    running.back() += space;
                }
                line += word;
                running.back() += wordW - s;
            } else if (lines.size() >= maxLines) {
                stop = true;
            } else {
                // Words are not split: one wider than w is put on a line whole.
                lines.push_back(word);
                running.push_back(wordW);
            }
            if (!stop && c == u'\n') {
                if (lines.size() >= maxLines) {
                    stop = true;
                } else {
                    lines.emplace_back();
                    running.push_back(0.0f);
                }
            }
            word.Clear();
            wordW = 0;
            if (stop) {
                break;
            }
            ++i;
            continue;
        }
        word += c;
        wordW += gui::FontGlyph(font, c).advance + s;
        ++i;
    }
    return out;
}

} // namespace

void cTextBoxSysCtrl::UpdateLayout() {
    // Without a font nothing can be measured, so the earlier layout stays as it is.
    if (!m_font) {
        return;
    }
    const float lh = gui::FontLineHeight(m_font);
    if (!(lh > 0.0f) || !std::isfinite(lh)) {
        // No line height, no lines: nothing to show and nothing to divide by.
        m_lines.clear();
        m_lineRects.clear();
        m_strikes.clear();
        m_textRect = Rect{m_rect.x, m_rect.y, 0, 0};
        return;
    }
    const int n0 = m_text.Length();
    if (n0 > 0) {
        const char16_t last = m_text[static_cast<size_t>(n0 - 1)];
        // Closes the last word for WrapWords. The text itself is changed, and the test keeps
        // further layouts from adding more spaces.
        if (last != u' ' && last != u'\n') {
            m_text += u' ';
        }
    }
    const float s = gui::FontSpacing(m_font);
    const float space = gui::FontGlyph(m_font, u' ').advance + s;
    const float w = m_rect.w;
    const int32_t maxLinesSigned = TruncToInt(static_cast<double>(m_rect.h / lh));
    // A box lower than one line gives 0, yet WrapWords begins with one line and can still fill it.
    const size_t maxLines = maxLinesSigned > 0 ? static_cast<size_t>(maxLinesSigned) : 0;

    WrappedText wrapped = WrapWords(m_text, m_font, w, maxLines, s, space);
    std::vector<cString>& lines = wrapped.lines;
    const std::vector<float>& running = wrapped.running;

    const size_t count = lines.size();
    const float totalH = static_cast<float>(count) * lh;
    // Bottom is the default at 0, as y grows upwards. In a box 100 high, three lines of 20 take
    // 60, so Middle lifts them by 20 and Top by 40; Top wins if both are set.
    float dy = 0;
    if (m_align & Align::Middle) {
        dy = (m_rect.h - totalH) * 0.5f;
    }
    if (m_align & Align::Top) {
        dy = m_rect.h - totalH;
    }
    m_textRect.y = m_rect.y + dy;
    m_textRect.h = totalH;

    m_lineRects.assign(count, Rect{});
    float cy = m_textRect.y;
    float left = 0, right = 0;
    // Runs from the last line to the first because cy climbs from the bottom of the block. The
    // test comes before the decrement since k is unsigned and cannot go below 0.
    for (size_t k = count; k-- > 0;) {
        const float lw = running[k] - s;
        float dx = 0;
        if (m_align & Align::Center) {
            dx = (w - lw) * 0.5f;
        }
        if (m_align & Align::Right) {
            dx = w - lw;
        }
        m_lineRects[k] = Rect{m_rect.x + dx, cy, lw, lh};
        cy += lh;
        const float l = m_lineRects[k].x, r = l + lw;
        // The first line visited sets the bounds, and the others widen them to cover the longest
        // extent on either side.
        if (k == count - 1) {
            left = l;
            right = r;
        } else {
            left = std::min(left, l);
            right = std::max(right, r);
        }
    }
    m_textRect.x = left;
    m_textRect.w = right - left;
    m_lines = std::move(lines);
    // Existing marks survive and new lines start without one, so a strike stays with its line
    // number even when the text is wrapped differently.
    m_strikes.resize(count, 0);
}

// Wrapping depends on the size and not on the place, so shifting the stored rectangles is enough
// and no new layout is needed.
void cTextBoxSysCtrl::Move(float dx, float dy, int32_t) {
    m_rect.x += dx;
    m_rect.y += dy;
    m_textRect.x += dx;
    m_textRect.y += dy;
    for (Rect& r : m_lineRects) {
        r.x += dx;
        r.y += dy;
    }
}

const char16_t* cTextBoxSysCtrl::GetClassName() const {
    return u"cTextBoxSysCtrl";
}

Rect cTextBoxSysCtrl::GetLineRect(uint32_t line) const {
    if (line >= m_lines.size() || line >= m_lineRects.size()) {
        return Rect{};
    }
    float w = 0, h = 0;
    // Takes the position from the layout but measures the size anew from the stored line.
    gui::MeasureColoredText(m_lines[line], m_font, w, h);
    return Rect{m_lineRects[line].x, m_lineRects[line].y, w, h};
}

// Marks exist only for lines already laid out, so a call for a later line is dropped. Draw strikes
// a line only for the value 1.
void cTextBoxSysCtrl::SetLineStrike(uint32_t line, int32_t value) {
    if (line < m_strikes.size()) {
        m_strikes[line] = value;
    }
}

} // namespace oxa
