/*
 * Turns pointer, key and character events into slider values, text edits and list selections. The
 * slider and the edit keep only the rules: their rectangles and text come from overrides of
 * GetTrackRect, GetThumbRect, GetText and SetText. In the list, a pointer move sets m_hovered and
 * a later press acts on that row, so a move has to come before a click. Changing the rows, the
 * scroll position or the row size runs UpdateLayout again. The slider and the edit queue their
 * notifications, while the list sends its own at once, so a handler can change the list in the
 * middle of a method.
 */
#include "engine/gui/InputCtrls.h"

#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"

#include <algorithm>
#include <cmath>

namespace oxa {

// --- slider ---------------------------------------------------------------------------------

cSliderCtrl::cSliderCtrl(cWindow* window, const cString& name) : cCtrl(window, name) {}

// A drag needs evFocusGained first, then a press; moves then set the value until evLButtonUp
// arrives. Event codes without a case here go to cCtrl.
int32_t cSliderCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    switch (code) {
        case evFocusGained:
            m_focused = true;
            return 0;
        case evFocusLost:
            m_focused = false;
            return 0;
        case evLButtonUp:
            m_held = false;
            return 0;
        case evLButtonDown:
            // The press falls through to the move code, so the value jumps to the pointer at once,
            // before any movement.
            m_held = true;
            [[fallthrough]];
        case evMouseMove: {
            // Both flags are required: a pointer that merely passes over the track changes
            // nothing, and neither does a press on a slider without focus.
            if (!m_focused || !m_held) {
                return 0;
            }
            const Rect track = GetTrackRect();
            float x = 0, y = 0;
            UnpackPosition(lparam, x, y);
            const float extent = m_vertical ? track.h : track.w;
            // A track without extent (or a broken one) cannot be dragged.
            if (!(extent > 0.0f) || !std::isfinite(extent)) {
                return 0;
            }
            // With a track at x 10, 200 wide, and a range of 0 to 100, a pointer at x 60 gives
            // 0.25 and so the value 25. A pointer beyond the end gives more than 1, which SetValue
            // clamps.
            const float fraction = m_vertical ? (y - track.y) / track.h : (x - track.x) / track.w;
            SetValue(fraction * (m_max - m_min) + m_min);
            // Sent after SetValue, so it carries the clamped value without its fraction: 49.9 is
            // reported as 49. Listeners that need the exact value call GetValue.
            NotifyQueued(evSliderChanged, TruncToInt(m_value));
            return 0;
        }
        default:
            return cCtrl::OnEvent(code, wparam, lparam);
    }
}

// Centres the thumb on the point of the track that matches the value, then keeps it within the
// track's ends. SetRect may lead back here; the second pass finds the thumb already in place and
// stops.
void cSliderCtrl::UpdateLayout() {
    const Rect t = GetTrackRect();
    const Rect b = GetThumbRect();
    // An empty range (minimum equal to maximum) would divide by zero, so the thumb goes to the
    // start.
    const float f = m_min < m_max ? (m_value - m_min) / (m_max - m_min) : 0.0f;
    float x = 0, y = 0;
    if (!m_vertical) {
        // For a track at x 10, 100 wide, with a thumb 20 wide, a fraction of 0.5 gives 50. A
        // fraction of 1 gives 100, which the second clamp pulls back to 90 so that the thumb ends
        // flush with the track.
        x = t.x + f * t.w - b.w * 0.5f;
        x = std::max(x, t.x);
        x = std::min(x, t.x + t.w - b.w);
        y = t.y + (t.h - b.h) * 0.5f;
    } else {
        y = t.y + f * t.h - b.h * 0.5f;
        y = std::max(y, t.y);
        y = std::min(y, t.y + t.h - b.h);
        x = t.x + (t.w - b.w) * 0.5f;
    }
    // NaN positions never compare equal: placing them would recurse without end.
    if ((x == b.x && y == b.y) || std::isnan(x) || std::isnan(y)) {
        return;
    }
    SetRect(x, y, b.w, b.h, 0);
}

// The thumb is tested as well because it can be larger than the track across the direction of
// travel.
bool cSliderCtrl::HitTest(float x, float y) const {
    return StrictlyInside(GetTrackRect(), x, y) || StrictlyInside(GetThumbRect(), x, y);
}

Rect cSliderCtrl::GetRect() const {
    return GetTrackRect();
}
const char16_t* cSliderCtrl::GetClassName() const {
    return u"cSliderCtrl";
}
// The empty default makes OnEvent ignore drags, as its extent check fails. A derived class returns
// the real track here.
Rect cSliderCtrl::GetTrackRect() const {
    return Rect{};
}
Rect cSliderCtrl::GetThumbRect() const {
    return Rect{};
}

// Every change of the value passes through here, which keeps it between m_min and m_max and moves
// the thumb to match.
void cSliderCtrl::SetValue(float value) {
    // NaN (a script's 0/0) takes the minimum.
    if (std::isnan(value) || value < m_min) {
        value = m_min;
    }
    if (value > m_max) {
        value = m_max;
    }
    m_value = value;
    UpdateLayout();
}

float cSliderCtrl::GetValue() const {
    return m_value;
}

// The limits are put in order before the value is clamped again: 10 and 5 become 10 to 10. A value
// of 50 under a new range of 0 to 20 drops to 20. No evSliderChanged is sent, since that comes
// only from dragging.
void cSliderCtrl::SetRange(float minimum, float maximum) {
    m_min = std::isnan(minimum) ? 0.0f : minimum;
    m_max = std::isnan(maximum) ? m_min : maximum;
    if (m_max < m_min) {
        m_max = m_min;
    }
    SetValue(m_value);
}

float cSliderCtrl::GetMin() const {
    return m_min;
}
float cSliderCtrl::GetMax() const {
    return m_max;
}
// Only the flag changes here; the thumb is placed along the new axis at the next UpdateLayout, for
// instance through SetValue.
void cSliderCtrl::SetVertical(bool on) {
    m_vertical = on;
}
bool cSliderCtrl::IsVertical() const {
    return m_vertical;
}

// --- edit -----------------------------------------------------------------------------------

cEditCtrl::cEditCtrl(cWindow* window, const cString& name) : cCtrl(window, name) {}

// Edits go through GetText and SetText, so the text itself lives in the derived class. Each edit
// reads the whole text, builds a changed copy and stores that before it queues evEditChanged.
int32_t cEditCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    switch (code) {
        case evKeyDown:
            if (wparam == 8) {
                const cString text = GetText();
                // On an empty text the key does nothing and no change is reported; the check also
                // keeps Length() - 1 from going below zero.
                if (!text.IsEmpty()) {
                    SetText(text.Left(text.Length() - 1), 0);
                    NotifyQueued(evEditChanged);
                }
            } else if (wparam == 13) {
                NotifyQueued(evEditEnter);
            }
            return 0;
        case evChar: {
            // Just the low 16 bits hold the character: 0x10041 is read as 0x0041.
            const char16_t unit = static_cast<char16_t>(static_cast<uint32_t>(wparam) & 0xFFFFu);
            // These four units are never inserted, but the typing sound below still plays for
            // them, as it does when the text is full.
            if (unit != 96 && unit != 126 && unit != 168 && unit != 184) {
                const cString text = GetText();
                // With the default limit of 256, a text of 255 units takes one more and a text of
                // 256 takes none. A limit of 0 blocks typing altogether.
                if (static_cast<uint32_t>(text.Length()) < m_maxLength) {
                    cString longer = text;
                    longer += unit;
                    SetText(longer, 0);
                    NotifyQueued(evEditChanged);
                }
            }
            gui::PlaySample(u"typing");
            return 0;
        }
        case evFocusLost:
            NotifyQueued(evEditFocusLost);
            return 0;
        default:
            return cCtrl::OnEvent(code, wparam, lparam);
    }
}

void cEditCtrl::SetText(cString, int32_t) {}
const char16_t* cEditCtrl::GetClassName() const {
    return u"cEditCtrl";
}
cString cEditCtrl::GetText() const {
    return cString();
}
// The limit is checked only when a character is typed. A longer text that is already there is not
// cut.
void cEditCtrl::SetMaxLength(uint32_t count) {
    m_maxLength = count;
}
uint32_t cEditCtrl::GetMaxLength() const {
    return m_maxLength;
}

// --- list -----------------------------------------------------------------------------------

cListCtrl::cListCtrl(cWindow* window, const cString& name) : cPlacedCtrl(window, name) {
    // Room for 30 rows up front saves reallocations while a list is filled; it is not a limit.
    m_items.reserve(30);
}

cListCtrl::~cListCtrl() {
    m_hovered = -1;
    m_items.clear();
}

uint32_t cListCtrl::ShownEnd() const {
    // The sum is made in 64 bits because a large first index plus the visible count could wrap in
    // 32. With first 8, 5 visible rows and 10 items, the end is 10.
    const uint64_t end = static_cast<uint64_t>(m_first) + GetVisibleCount();
    return static_cast<uint32_t>(std::min<uint64_t>(end, m_items.size()));
}

// The list keeps ownership. The pointer is good only until the row is removed or the list is
// cleared, and an index past the end gives null.
cCtrl* cListCtrl::GetItem(uint32_t index) const {
    return index < m_items.size() ? m_items[index].ctrl.get() : nullptr;
}

void cListCtrl::Draw() {
    // ShownEnd is asked again on each round, so the loop stays in bounds even if the number of
    // items changes while it runs.
    for (uint32_t i = m_first; i < ShownEnd(); ++i) {
        m_items[i].ctrl->Draw();
    }
}

int32_t cListCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    switch (code) {
        case evMouseMove: {
            float x = 0, y = 0;
            UnpackPosition(lparam, x, y);
            int32_t hit = -1;
            // The loop does not stop at the first match, so where rows overlap the last one wins.
            for (uint32_t i = m_first; i < ShownEnd(); ++i) {
                if (m_items[i].ctrl->HitTest(x, y)) {
                    hit = static_cast<int32_t>(i);
                }
            }
            if (hit != m_hovered) {
                cCtrl* old = m_hovered >= 0 ? GetItem(static_cast<uint32_t>(m_hovered)) : nullptr;
                // The new index is stored before the events go out, so code that runs during them
                // already sees the new hover. Each row is then looked up by index, which gives
                // null if it no longer exists.
                m_hovered = hit;
                if (old) {
                    old->OnEvent(evMouseLeave, 0, 0);
                }
                if (cCtrl* now = hit >= 0 ? GetItem(static_cast<uint32_t>(hit)) : nullptr) {
                    now->OnEvent(evMouseEnter, 0, 0);
                }
            }
            // m_hovered is read again instead of reusing hit, since the enter and leave events may
            // have led to a change in the list.
            if (cCtrl* now = m_hovered >= 0 ? GetItem(static_cast<uint32_t>(m_hovered)) : nullptr) {
                now->OnEvent(evMouseMove, wparam, lparam);
            }
            return 0;
        }
        case evLButtonDown: {
            // The press position is not used: the row under the last move counts. The row may have
            // been scrolled out since then, hence the check against ShownEnd.
            if (m_hovered >= 0 && static_cast<uint32_t>(m_hovered) < ShownEnd()) {
                const uint32_t i = static_cast<uint32_t>(m_hovered);
                // With multiselect a click toggles the row. Without it a click on the selected row
                // does nothing, so clicking cannot leave the list without a selection.
                if (m_multi || !IsItemSelected(i)) {
                    SelectItem(i, !IsItemSelected(i), true);
                }
            }
            return 0;
        }
        case evMouseLeave: {
            if (cCtrl* now = m_hovered >= 0 ? GetItem(static_cast<uint32_t>(m_hovered)) : nullptr) {
                now->OnEvent(evMouseLeave, 0, 0);
            }
            m_hovered = -1;
            NotifyNow(code);
            return 0;
        }
        default:
            return cCtrl::OnEvent(code, wparam, lparam);
    }
}

void cListCtrl::UpdateLayout() {
    // Rows run from the high y end downwards. For a list at y 100 with height 48 and rows of 16,
    // they land at 132, 116 and 100. Rows outside the shown range keep their old rectangles, which
    // is harmless as they are neither drawn nor hit-tested.
    float y = m_rect.y + m_rect.h - m_itemH;
    for (uint32_t i = m_first; i < ShownEnd(); ++i) {
        m_items[i].ctrl->SetRect(m_rect.x, y, m_rect.w, m_itemH, 0);
        y -= m_itemH;
    }
}

void cListCtrl::SetRect(float x, float y, float w, float h, int32_t parts) {
    // With this bit, x and y are ignored and the list stays where it is. Only the height affects
    // the layout, as rows take the full width of the list.
    if (parts & 0x08) {
        m_itemW = w;
        m_itemH = h;
        UpdateLayout();
    } else {
        cPlacedCtrl::SetRect(x, y, w, h, parts);
    }
}
const char16_t* cListCtrl::GetClassName() const {
    return u"cListCtrl";
}

// An index at or past the end appends. The caller must not delete the item afterwards.
void cListCtrl::InsertItem(uint32_t index, cCtrl* item, uint32_t data) {
    if (!item) {
        return;
    }
    Item entry;
    // The item is owned before the vector grows, so it is freed if the growth throws.
    entry.ctrl.reset(item);
    entry.data = data;
    if (index >= m_items.size()) {
        m_items.push_back(std::move(entry));
    } else {
        m_items.insert(m_items.begin() + index, std::move(entry));
        // The hovered row moved down with everything from the insertion point on.
        if (m_hovered >= 0 && index <= static_cast<uint32_t>(m_hovered)) {
            ++m_hovered;
        }
    }
    UpdateLayout();
}

void cListCtrl::RemoveItem(uint32_t index) {
    if (index >= m_items.size()) {
        return;
    }
    // The row indices shift after the removal, so the hover is dropped; the next pointer move
    // finds it again.
    m_hovered = -1;
    m_items.erase(m_items.begin() + index);
    // Keeps m_first on an existing row: with 10 items and first 9, removing one leaves 9 items and
    // first becomes 8.
    if (m_first >= m_items.size()) {
        m_first = m_items.empty() ? 0 : static_cast<uint32_t>(m_items.size() - 1);
    }
    UpdateLayout();
}

void cListCtrl::Clear() {
    m_hovered = -1;
    m_items.clear();
    m_first = 0;
    UpdateLayout();
}

uint32_t cListCtrl::GetCount() const {
    return static_cast<uint32_t>(m_items.size());
}

void cListCtrl::SetItemData(uint32_t index, uint32_t data) {
    if (index < m_items.size()) {
        m_items[index].data = data;
    }
}

// An index past the end also gives 0, so a stored 0 cannot be told apart from a missing row.
uint32_t cListCtrl::GetItemData(uint32_t index) const {
    return index < m_items.size() ? m_items[index].data : 0;
}

// Returns the item count when nothing is selected from that index on. To walk a multiple
// selection, pass the last result plus one.
uint32_t cListCtrl::FindSelected(uint32_t from) const {
    for (uint32_t i = from; i < m_items.size(); ++i) {
        if (m_items[i].ctrl->TestFlags(CtrlSelected)) {
            return i;
        }
    }
    return GetCount();
}

bool cListCtrl::IsItemSelected(uint32_t index) const {
    return index < m_items.size() && m_items[index].ctrl->TestFlags(CtrlSelected);
}

// Does nothing, and sends nothing, for a disabled row or one already in the wanted state. Moving a
// single selection from row 2 to row 5 with notify on sends evItemSelected for 2 and then for 5.
void cListCtrl::SelectItem(uint32_t index, bool on, bool notify) {
    if (index >= m_items.size() || IsItemDisabled(index)) {
        return;
    }
    cCtrl* item = m_items[index].ctrl.get();
    if (m_multi) {
        if (item->TestFlags(CtrlSelected) == on) {
            return;
        }
        item->SetSelected(on);
    } else if (on) {
        const uint32_t s = FindSelected(0);
        if (s == index) {
            return;
        }
        // An index equal to the count means that no row was selected before.
        if (s < m_items.size()) {
            m_items[s].ctrl->SetSelected(false);
            if (notify) {
                NotifyNow(evItemSelected, static_cast<int32_t>(s));
            }
        }
        // A handler of the event above may have changed the list.
        if (index >= m_items.size()) {
            return;
        }
        // The row is fetched again because the handler may have replaced it, which would leave the
        // pointer in item dangling.
        m_items[index].ctrl->SetSelected(true);
    } else {
        if (!item->TestFlags(CtrlSelected)) {
            return;
        }
        item->SetSelected(false);
    }
    if (notify) {
        NotifyNow(evItemSelected, static_cast<int32_t>(index));
    }
}

void cListCtrl::SetMultiselect(bool on) {
    m_multi = on;
}
bool cListCtrl::IsMultiselect() const {
    return m_multi;
}

uint32_t cListCtrl::GetVisibleCount() const {
    // Written as a negated test so that a NaN height also counts as not positive.
    if (!(m_itemH > 0.0f)) {
        return 0;
    }
    // A list 100 high with rows of 16 holds 6.25 rows and so shows 6. A negative list height ends
    // up as 0.
    const int32_t rows = TruncToInt(static_cast<double>(m_rect.h / m_itemH));
    return rows > 0 ? static_cast<uint32_t>(rows) : 0;
}

void cListCtrl::SetFirstVisible(uint32_t index) {
    if (index >= m_items.size()) {
        return;
    }
    m_first = index;
    UpdateLayout();
}

uint32_t cListCtrl::GetFirstVisible() const {
    return m_first;
}

// Scrolls no further than needed. With first 0 and 5 visible rows, index 7 makes row 3 the first,
// so 3 to 7 show; with first 4, index 2 makes row 2 the first.
void cListCtrl::EnsureVisible(uint32_t index) {
    if (index >= m_items.size()) {
        return;
    }
    const uint32_t visible = GetVisibleCount();
    if (index < m_first) {
        SetFirstVisible(index);
    } else if (static_cast<uint64_t>(index) >= static_cast<uint64_t>(m_first) + visible) {
        // With no whole row visible, the item itself goes to the top.
        SetFirstVisible(visible == 0 ? index : index - visible + 1);
    }
}

bool cListCtrl::IsItemVisible(uint32_t index) const {
    return m_first <= index &&
           static_cast<uint64_t>(index) < static_cast<uint64_t>(m_first) + GetVisibleCount();
}

bool cListCtrl::IsItemEnabled(uint32_t index) const {
    return !IsItemDisabled(index);
}

bool cListCtrl::IsItemDisabled(uint32_t index) const {
    // A missing row counts as disabled, so SelectItem refuses it and IsItemEnabled answers false.
    return index >= m_items.size() || m_items[index].ctrl->TestFlags(CtrlDisabled);
}

void cListCtrl::EnableItem(uint32_t index, bool on) {
    if (index < m_items.size()) {
        m_items[index].ctrl->Enable(on);
    }
}

} // namespace oxa
