// The editor's toolbar window function: the ticks of the commands that are on, and the tip of
// the entry under the pointer.

#include "scenes/editor/EditorWindows.h"

#include "world/Object.h"

#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/InputCtrls.h"
#include "engine/gui/Window.h"
#include "game/GameControls.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The class words of the level sources (content/level/README.md), by type-mask bit; a class
// that has none there (the road, map points, garden items, ...) is named after its class.
constexpr std::array<const char16_t*, 26> kClassWords{u"road",
                                                      u"worker",
                                                      u"barrier",
                                                      u"build",
                                                      u"decor",
                                                      u"item",
                                                      u"base",
                                                      u"node",
                                                      u"barrier_dyn",
                                                      u"point",
                                                      u"helicopter",
                                                      u"heliport",
                                                      u"helicopter_item",
                                                      u"person",
                                                      u"back",
                                                      u"achieve",
                                                      u"boat",
                                                      u"seaport",
                                                      u"boat_item",
                                                      u"boat_node",
                                                      u"decor_ex",
                                                      u"tunnel_build",
                                                      u"finish_man",
                                                      u"medic",
                                                      u"hospital",
                                                      u"medic_item"};

// The position in kClassWords is the bit number: 1 << 4 = 16 gives "decor". The mask must equal a
// single bit; zero, a combination of bits or a bit past the table gives an empty word.
const char16_t* ClassWord(uint32_t mask) {
    for (size_t bit = 0; bit < kClassWords.size(); ++bit) {
        if (mask == (1u << bit))
            return kClassWords[bit];
    }
    return u"";
}

// A command's or category's tip is the locale text of this and its name.
constexpr const char16_t* kTipKeyPrefix = u"EditorTip:";
constexpr const char16_t* kTipFont = u"tmpCalibriRegular18";
constexpr uint32_t kTipBack = 0xE0182830u, kTipInk = 0xFFFFF4D0u;
// The pad is the space between the text and the edge of its box, the gap the space between the box
// and the entry.
constexpr float kTipPad = 6.0f, kTipGap = 4.0f;

} // namespace

// A zero value looks up a text such as "EditorTip:_save". Any other value gives the title if there
// is one, the class word and the full name: ";build00;house00_sh" as an untitled decor reads
// "decor ;build00;house00_sh".
cString EditorTip(int32_t value, const cString& name) {
    if (value == 0)
        return GetLocaleText(cString(kTipKeyPrefix) + name);
    // A ";atlas;sprite" kind is titled by its sprite, where the locale has a title.
    const std::u16string kind(name.c_str());
    // The last semicolon counts, so ";;snowman" is looked up as "snowman"; a name without
    // semicolons is its own key.
    const size_t last = kind.rfind(u';');
    const cString titleKey(last == std::u16string::npos ? kind.c_str() : kind.substr(last + 1).c_str());
    cString tip;
    // An empty name is not looked up, and a title that exists but is empty is passed over, as it
    // would leave a bare " - " in front.
    if (!titleKey.IsEmpty() && HasLocaleText(titleKey) && !GetLocaleText(titleKey).IsEmpty())
        tip = GetLocaleText(titleKey) + cString(u" - ");
    tip = tip + cString(ClassWord(static_cast<uint32_t>(value)));
    if (!name.IsEmpty())
        tip = tip + cString(u" ") + name;
    return tip;
}

int32_t cEditorToolbarWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    // Key events end here, before the base window function can act on them.
    if (IsKeyEvent(code))
        return 0;
    if (code == evUpdate) {
        const Under under = EntryUnderPointer(window);
        // The count restarts whenever the entry changes, so the tip waits until the pointer has
        // stayed on one entry for kTipDelay further updates.
        m_underUpdates = under == m_under ? m_underUpdates + 1 : 0;
        m_under = under;
    }
    // The base function draws the controls, so the ticks and the tip have to come after it to lie
    // on top; the tip comes last and covers the ticks.
    const int32_t answer = oxa::cWindowFunction::OnEvent(window, code, wparam, lparam);
    if (code == evDraw) {
        DrawTicks(window);
        DrawTip(window);
    }
    return answer;
}

// Asks the lists in the order "first", "second" and skips hidden ones. The name is stored along
// with the index because a refilled palette can hold a different entry at the same place.
cEditorToolbarWF::Under cEditorToolbarWF::EntryUnderPointer(const oxa::cWindow* window) {
    for (const char16_t* name : {u"first", u"second"}) {
        const auto* list = dynamic_cast<const oxa::cListCtrl*>(GetCtrl(window, cString(name)));
        if (list == nullptr || !list->TestFlags(oxa::CtrlVisible))
            continue;
        const int32_t hovered = list->GetHovered();
        // Negative means that nothing is hovered; the upper test guards GetItem against an index
        // left from a longer list.
        if (hovered < 0 || static_cast<uint32_t>(hovered) >= list->GetCount())
            continue;
        const auto* entry =
            dynamic_cast<const cEditorToolbarItemCtrl*>(list->GetItem(static_cast<uint32_t>(hovered)));
        if (entry != nullptr)
            return Under{list, static_cast<uint32_t>(hovered), entry->itemName};
    }
    return Under{};
}

cString cEditorToolbarWF::GetShownTip(const oxa::cWindow* window) const {
    // The pointer is asked again because the lists may have changed since the last update. Only
    // when the fresh result equals m_under is the stored list used, so the comparison must stay
    // ahead of the cast below.
    if (m_under.list == nullptr || m_underUpdates < kTipDelay || !(EntryUnderPointer(window) == m_under))
        return cString();
    const auto* list = static_cast<const oxa::cListCtrl*>(m_under.list);
    const auto* entry = dynamic_cast<const cEditorToolbarItemCtrl*>(list->GetItem(m_under.index));
    return entry != nullptr ? EditorTip(entry->value, entry->itemName) : cString();
}

void cEditorToolbarWF::DrawTip(const oxa::cWindow* window) const {
    // A tip that is not empty means GetShownTip has just confirmed m_under, which is why its list
    // and item are used below without tests.
    const cString tip = GetShownTip(window);
    const gui::FontRef font = gui::FindFont(cString(kTipFont));
    if (tip.IsEmpty() || !font)
        return;
    const cGUI* gui = gui::AppGui();
    const float screenW = gui ? gui->GetDesignWidth() : 1024.0f,
                screenH = gui ? gui->GetDesignHeight() : 768.0f;
    float w = 0, h = 0;
    gui::MeasureColoredText(tip, font, w, h);
    const oxa::Rect entry =
        static_cast<const oxa::cListCtrl*>(m_under.list)->GetItem(m_under.index)->GetRect();
    // The pad counts on both sides, so a text 100 wide gets a box of 112. At x = 1000 on a width
    // of 1024 that box is moved to 912. Should it be wider than the screen, the inner max keeps
    // the upper bound at 0, since std::clamp needs bounds in order.
    const float boxW = w + 2 * kTipPad, boxH = h + 2 * kTipPad;
    // Below an entry in the upper half of the screen (y grows upwards), else above it; kept on
    // the screen.
    const float x = std::clamp(entry.x, 0.0f, std::max(0.0f, screenW - boxW));
    // This is the lower edge of the box. On a height of 768, an entry at y = 700 with height 40
    // has its middle at 720, above 384, so a box 30 high goes to 700 - 4 - 30 = 666.
    const float y =
        entry.y + entry.h / 2 > screenH / 2 ? entry.y - kTipGap - boxH : entry.y + entry.h + kTipGap;
    gui::BatchReset();
    gui::DrawQuad(gui::TextureRef{}, oxa::Rect{x, y, boxW, boxH}, oxa::Rect{0, 0, 1, 1}, kTipBack);
    // A local copy, because the call takes the colour by a pointer that is not const.
    uint32_t ink = kTipInk;
    gui::DrawColoredText(font, tip, x + kTipPad, y + kTipPad, &ink);
    gui::BatchFlush();
}

void cEditorToolbarWF::DrawTicks(const oxa::cWindow* window) {
    const auto* commands = dynamic_cast<const oxa::cListCtrl*>(GetCtrl(window, cString(u"first")));
    if (commands == nullptr || !commands->TestFlags(oxa::CtrlVisible))
        return;
    // Looked up at the first draw and kept; as long as the texture is missing, each draw tries
    // again.
    if (!m_tick.texture)
        m_tick = GetSpriteInfo(cString(u"editor"), cString(u"tick"));
    const FrameRect* f = m_tick.Frame(0);
    if (!m_tick.texture || f == nullptr)
        return;
    gui::BatchReset();
    for (uint32_t i = 0; i < commands->GetCount(); ++i) {
        const oxa::cCtrl* item = commands->GetItem(i);
        // The tick is stretched over the item's whole rectangle. Only the list "first" gets ticks,
        // so a selected palette entry shows none.
        if (item->TestFlags(oxa::CtrlSelected))
            gui::DrawQuad(m_tick.texture, item->GetRect(), oxa::Rect{f->u, f->v, f->w, f->h}, 0xFFFFFFFFu);
    }
    gui::BatchFlush();
}
