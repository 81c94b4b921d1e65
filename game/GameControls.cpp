/*
 * Draws and animates the game's own controls: text area, tileset animation, pie sector, the three
 * notifications and the editor palette. The notifications share a pattern: Show sets up the state
 * and makes the control visible, update events move the timers on and set the colour, and Draw
 * only reads the result. The achievement and the bonus run on cFadeCycle through StepFadeColour,
 * while the medal counts down its own time. Sounds, bursts, the pointer and the active scene are
 * reached through one shared set of hooks, each tested for null before it is called.
 */
#include "game/GameControls.h"

#include "game/SceneLinks.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// One instance for the whole program, built on first use with its pointers null, so controls work
// before SetGameControlHooks has run.
GameControlHooks& Hooks() {
    static GameControlHooks hooks;
    return hooks;
}

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Only the alpha varies, so a fade changes a sprite's opacity and leaves its own colours as they
// are.
uint32_t White(float alpha) {
    return PackARGB(1, 1, 1, alpha);
}

float Seconds(int32_t milliseconds) {
    return static_cast<float>(milliseconds) / 1000.0f;
}

// A sprite's first frame at (scale x) its frame size, centred on (cx, cy). No texture: nothing.
void DrawSpriteCentred(const SpriteInfo& sprite, float cx, float cy, uint32_t argb, float scale = 1.0f) {
    const FrameRect* f = sprite.Frame(0);
    if (!sprite.texture || !f)
        return;
    // The size is scaled before centring, so the sprite grows evenly around (cx, cy): a 100 x 60
    // frame at scale 1.5 becomes 150 x 90 and starts at cx - 75, cy - 45.
    const float w = sprite.frameWidth * scale, h = sprite.frameHeight * scale;
    gui::DrawQuadFloored(gui::GuiRect{cx - w / 2, cy - h / 2, w, h}, sprite.texture,
                         gui::GuiRect{f->u, f->v, f->w, f->h}, argb);
}

// A pie sector from twelve o'clock clockwise over fraction of the circle.
void DrawPie(const gui::TextureRef& texture, float cx, float cy, float radius, float fraction,
             const oxa::Rect& uv, uint32_t argb) {
    // The segment count follows the arc, with 16 as the floor: a half circle gets 32, a full one
    // 64, and anything below a quarter still gets 16.
    const unsigned segments = static_cast<unsigned>(std::max(16, oxa::TruncToInt(fraction * 64.0f)));
    // With y up, angles grow anticlockwise and pi/2 points to twelve o'clock. The end stays there
    // and the start moves back, which makes the sector grow clockwise: a fraction of 0.25 spans 0
    // to pi/2, the upper right quarter.
    gui::DrawSector(texture, cx, cy, radius, kPi / 2 - fraction * 2 * kPi, kPi / 2, segments, uv, argb);
}

SpriteInfo Sprite(const char16_t* atlas, const cString& area) {
    return GetSpriteInfo(cString(atlas), area);
}

// One step of a control's fade cycle with its colour kept: white at the cycle's alpha while it
// fades, opaque once shown, hidden at the end. Answers the step, for what else the control does.
template <typename HoldOver, typename Colour, typename Hide>
cFadeCycle::eStep StepFadeColour(cFadeCycle& fade, float seconds, HoldOver holdOver, Colour colour,
                                 Hide hide) {
    const cFadeCycle::eStep step = fade.Step(seconds, holdOver);
    switch (step) {
        case cFadeCycle::eStep::Fade:
            colour(White(fade.Alpha()));
            break;
        case cFadeCycle::eStep::Shown:
            colour(kWhite);
            break;
        case cFadeCycle::eStep::Ended:
            hide();
            break;
        // Neither step touches the colour, so the opaque white set by Shown lasts through the hold
        // until the fade-out begins.
        case cFadeCycle::eStep::Nothing:
        case cFadeCycle::eStep::HoldOver:
            break;
    }
    return step;
}

} // namespace

// Replaces the whole set: a pointer left null in the new hooks also drops the one installed
// before.
void SetGameControlHooks(const GameControlHooks& hooks) {
    Hooks() = hooks;
}

// --- text area ----------------------------------------------------------------------------

void cTextAreaCtrl::UpdateLayout() {
    // The test of the last character below needs at least one character to index.
    if (m_text.IsEmpty())
        return;
    // The loop below cuts a line only where it finds a newline, so without a final one the last
    // line would be lost: "a\nb" becomes "a\nb\n" and gives two lines. A repeated layout adds
    // nothing more.
    if (m_text[m_text.Length() - 1] != u'\n')
        m_text += u"\n";
    m_lines.clear();
    std::vector<float> widths;
    float widest = 0;
    size_t start = 0;
    // The view points into m_text, which must not change until the loop is done.
    const std::u16string_view all(m_text.c_str(), m_text.Length());
    for (size_t nl = all.find(u'\n'); nl != std::u16string_view::npos; nl = all.find(u'\n', start)) {
        Line line;
        // The piece of the view has no terminator of its own, so a temporary string supplies one
        // for c_str().
        line.text = cString(std::u16string(all.substr(start, nl - start)).c_str());
        float w = 0, h = 0;
        gui::MeasureColoredText(line.text, m_font, w, h);
        widths.push_back(w);
        widest = std::max(widest, w);
        m_lines.push_back(std::move(line));
        start = nl + 1;
    }
    const float lineHeight = gui::FontLineHeight(m_font);
    const float spacing = gui::FontSpacing(m_font);
    // Only the size is taken from the text; x and y stay as the anchor. Three lines of height 20
    // make the control 60 high.
    m_rect.w = widest;
    m_rect.h = static_cast<float>(m_lines.size()) * lineHeight;
    m_textRect = m_rect;
    float y = m_rect.y;
    // Runs from the last line to the first because y points up: the last line lands on the
    // rectangle's y and earlier ones stack above it. Testing before the decrement ends the
    // unsigned loop at index 0.
    for (size_t i = m_lines.size(); i-- > 0; y += lineHeight) {
        // Offsets are measured against the widest line, with the font spacing taken off the line's
        // own width. For a widest line of 100, a line of 60 and a spacing of 2, right alignment
        // gives 42 and centring 21; left alignment stays at 0.
        float offset = 0;
        if (m_align & oxa::Align::Right)
            offset = widest - (widths[i] - spacing);
        else if (m_align & oxa::Align::Center)
            offset = (widest - (widths[i] - spacing)) / 2;
        m_lines[i].x = m_rect.x + offset;
        m_lines[i].y = y;
    }
}

void cTextAreaCtrl::Draw() {
    // A local copy is handed to the lines by address, so a colour change inside one line reaches
    // the next without altering m_color for the next Draw.
    uint32_t colour = m_color;
    for (const Line& line : m_lines)
        gui::DrawColoredText(m_font, line.text, line.x, line.y, &colour);
}

// Lines store absolute positions, so they have to be shifted together with both rectangles.
void cTextAreaCtrl::Move(float dx, float dy, int32_t) {
    m_rect.x += dx;
    m_rect.y += dy;
    m_textRect.x += dx;
    m_textRect.y += dy;
    for (Line& line : m_lines) {
        line.x += dx;
        line.y += dy;
    }
}

bool cTextAreaCtrl::HitTest(float x, float y) const {
    return oxa::StrictlyInside(m_rect, x, y);
}

// --- animation ----------------------------------------------------------------------------

cAnimationCtrl::cAnimationCtrl(oxa::cWindow* window, const cString& name) : cImageCtrl(window, name) {
    // A grid of one frame at 30 fps, which stands until SetTileset gives the real one.
    m_stepper.Start(cFrameStepper::LoopForward, 1, 30.0f);
}

void cAnimationCtrl::SetTileset(int32_t columns, int32_t rows, float fps) {
    m_columns = std::max(columns, 1);
    m_rows = std::max(rows, 1);
    // Multiplied in 64 bits so that a huge grid, say 100000 x 100000, cannot overflow before the
    // cap applies. Cells beyond the cap are not played.
    const int64_t frames = std::min<int64_t>(int64_t{m_columns} * m_rows, cTextureInfo::kMaxFrames);
    m_stepper.Start(cFrameStepper::LoopForward, static_cast<int32_t>(frames), fps > 0 ? fps : 30.0f);
}

int32_t cAnimationCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    // The stepper is advanced by update events alone, and the UV rectangle is rewritten only when
    // Step answers more than zero.
    if (code == evUpdate && m_stepper.Step(Seconds(wparam)) > 0) {
        const int32_t f = m_stepper.frame;
        const float cw = 1.0f / static_cast<float>(m_columns), ch = 1.0f / static_cast<float>(m_rows);
        // Frames count from the top row while v counts from the bottom, hence the subtraction. In
        // a 4 x 2 grid frame 0 gets u 0, v 0.5, and frame 5 (column 1, row 1) gets u 0.25, v 0.
        SetUVRect(static_cast<float>(f % m_columns) * cw, 1.0f - static_cast<float>(f / m_columns + 1) * ch,
                  cw, ch, 0);
    }
    return cImageCtrl::OnEvent(code, wparam, lparam);
}

// --- sector -------------------------------------------------------------------------------

void cSectorCtrl::Draw() {
    const oxa::Rect r = GetRect();
    // The radius is half the longer side, so an 80 x 40 control draws a sector of radius 40.
    DrawPie(GetTexture(), r.x + r.w / 2, r.y + r.h / 2, std::max(r.w, r.h) / 2, progress, GetUVRect(),
            GetColor());
}

// --- rectangle of the notification controls ------------------------------------------------

void cRectCtrl::Move(float dx, float dy, int32_t) {
    // The layout runs again after the shift because a derived control may hold parts placed from
    // m_rect, as the achievement does with its text box.
    m_rect.x += dx;
    m_rect.y += dy;
    UpdateLayout();
}

void cRectCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_rect = oxa::Rect{x, y, w, h};
    UpdateLayout();
}

// Goes through the virtual SetRect, so a derived override of that method also takes effect here.
void cRectCtrl::SetFrame(float x, float y, float w, float h, float, float, int32_t parts) {
    SetRect(x, y, w, h, parts);
}

bool cRectCtrl::HitTest(float x, float y) const {
    return oxa::StrictlyInside(m_rect, x, y);
}

// --- achievement --------------------------------------------------------------------------

cAchieveCtrl::cAchieveCtrl(oxa::cWindow* window, const cString& name)
    : cRectCtrl(window, name), m_back(Sprite(u"gui_main", cString(u"ach_back"))),
      m_top(Sprite(u"gui_main", cString(u"ach_top"))), m_text(nullptr, cString(u"text")) {
    // The text box is created without a window, so this control has to place, colour and draw it
    // itself.
    m_text.SetAlign(oxa::Align::Left | oxa::Align::Middle, 0);
    m_text.SetFont(cString(u"tmpCalibriRegular18"), 0);
    m_text.SetColorWord(m_colour);
    cCtrl::Show(false);
}

void cAchieveCtrl::UpdateLayout() {
    // Keeps 64 units on the left free for the icon, which Draw centres 33 units in: a control 300
    // wide leaves 236 for the text.
    m_text.SetRect(m_rect.x + 64, m_rect.y, m_rect.w - 64, m_rect.h, 0);
}

// The sprites take m_colour at each Draw but the text box keeps a colour of its own; setting both
// here keeps them fading together.
void cAchieveCtrl::SetColours(uint32_t argb) {
    m_colour = argb;
    m_text.SetColorWord(argb);
}

// Calling this while a notification is still up replaces its icon and text and restarts the
// fade-in. The colour itself changes only with the next update.
void cAchieveCtrl::Show(const cString& icon, const cString& text) {
    m_icon = Sprite(u"gui_cup", icon);
    m_text.SetText(text, 0);
    m_fade.Start();
    cCtrl::Show(true);
    if (Hooks().playSound)
        Hooks().playSound(eGameSound::Achieve);
}

// Also the end of the cycle. Without the reset the cycle would stay in its fade-out state and
// report Ended on every update; the zero alpha keeps the next Show invisible until its first
// update.
void cAchieveCtrl::Hide() {
    SetColours(0x00FFFFFFu);
    m_fade.Reset();
    cCtrl::Show(false);
}

int32_t cAchieveCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    if (code == evUpdate) {
        // The held time starts from zero once the fade-in is complete, so the five seconds do not
        // include it.
        StepFadeColour(
            m_fade, Seconds(wparam), [](float held) { return held >= 5.0f; },
            [this](uint32_t argb) { SetColours(argb); }, [this] { Hide(); });
    }
    return cCtrl::OnEvent(code, wparam, lparam);
}

// The order is the layering: the text and the icon lie between the back and the top sprite.
void cAchieveCtrl::Draw() {
    const float cx = m_rect.x + m_rect.w / 2, cy = m_rect.y + m_rect.h / 2;
    DrawSpriteCentred(m_back, cx, cy, m_colour);
    m_text.Draw();
    DrawSpriteCentred(m_icon, m_rect.x + 33, cy - 1, m_colour);
    DrawSpriteCentred(m_top, cx, cy, m_colour);
}

// --- bonus timer --------------------------------------------------------------------------

cBonusCtrl::cBonusCtrl(oxa::cWindow* window, const cString& name)
    : cRectCtrl(window, name), m_back(Sprite(u"gui_main", cString(u"bonus_back"))),
      m_timer(Sprite(u"gui_main", cString(u"bonus_timer"))),
      m_glass(Sprite(u"gui_main", cString(u"bonus_glass"))) {
    cCtrl::Show(false);
}

// The total is kept beside the remaining time because Draw needs their ratio. With zero seconds no
// pie is drawn and the hold ends at the first update after the fade-in.
void cBonusCtrl::Show(const cString& icon, float seconds) {
    m_iconName = icon;
    m_icon = Sprite(u"gui_cup", icon);
    m_remaining = m_total = seconds;
    m_fade.Start();
    cCtrl::Show(true);
}

void cBonusCtrl::Hide() {
    m_fade.Reset();
    m_colour = 0x00FFFFFFu;
    cCtrl::Show(false);
}

int32_t cBonusCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    if (code == evUpdate) {
        const float d = Seconds(wparam);
        // Lowered before the step so that the hold test sees this update's value. The time also
        // runs during the fade-in, so a bonus of 10 s ends its hold about 10 s after Show. The
        // floor at zero keeps the pie from passing a full circle.
        m_remaining = std::max(m_remaining - d, 0.0f);
        const cFadeCycle::eStep step = StepFadeColour(
            m_fade, d, [this](float) { return m_remaining <= 0.0f; },
            [this](uint32_t argb) { m_colour = argb; }, [this] { Hide(); });
        // The cycle leaves the hold in the same step that reports HoldOver, so the burst comes
        // once per Show.
        if (step == cFadeCycle::eStep::HoldOver && Hooks().emitBurst)
            Hooks().emitBurst(20, 5.0f, kWhite, m_rect.x + m_rect.w / 2, m_rect.y + m_rect.h / 2);
    }
    return cCtrl::OnEvent(code, wparam, lparam);
}

void cBonusCtrl::Draw() {
    const float cx = m_rect.x + m_rect.w / 2, cy = m_rect.y + m_rect.h / 2;
    DrawSpriteCentred(m_back, cx, cy, m_colour);
    const FrameRect* f = m_timer.Frame(0);
    // A total of zero would divide by zero below. With 5 s left of 20 the sector covers 1 - 5/20,
    // or 0.75 of the circle.
    if (m_total > 0 && m_timer.texture && f) {
        DrawPie(m_timer.texture, cx, cy, std::max(m_timer.frameWidth, m_timer.frameHeight) / 2,
                1.0f - m_remaining / m_total, oxa::Rect{f->u, f->v, f->w, f->h}, m_colour);
    }
    DrawSpriteCentred(m_icon, cx, cy, m_colour);
    DrawSpriteCentred(m_glass, cx, cy, m_colour);
}

// --- medal --------------------------------------------------------------------------------

cCupCtrl::cCupCtrl(oxa::cWindow* window, const cString& name)
    : cRectCtrl(window, name), m_gold(Sprite(u"gui_cup", cString(u"gold"))),
      m_silver(Sprite(u"gui_cup", cString(u"silver"))), m_bronze(Sprite(u"gui_cup", cString(u"bronze"))) {
    cCtrl::Show(false);
}

void cCupCtrl::Show(int32_t medal) {
    m_time = 0.7f;
    m_medal = medal;
    cCtrl::Show(true);
}

// The medal number goes back to 0, which is also gold, so GetMedal alone cannot tell a hidden
// control from a gold medal.
void cCupCtrl::Hide() {
    m_time = 0;
    m_medal = 0;
    cCtrl::Show(false);
}

int32_t cCupCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    // Stops at zero, where the medal rests at full opacity and normal size until Hide.
    if (code == evUpdate)
        m_time = std::max(m_time - Seconds(wparam), 0.0f);
    return cCtrl::OnEvent(code, wparam, lparam);
}

void cCupCtrl::Draw() {
    const SpriteInfo* medal = m_medal == 0   ? &m_gold
                              : m_medal == 1 ? &m_silver
                              : m_medal == 2 ? &m_bronze
                                             : nullptr;
    if (!medal)
        return;
    // k falls from 1 to 0: halfway, with 0.35 s left, it is 0.5, giving alpha 0.5 and scale 1.5.
    const float k = m_time / 0.7f;
    DrawSpriteCentred(*medal, m_rect.x + m_rect.w / 2, m_rect.y + m_rect.h / 2, White(1.0f - k), 1.0f + k);
}

// --- editor palette ------------------------------------------------------------------------

cEditorToolbarItemCtrl::cEditorToolbarItemCtrl()
    : cImageCtrl(nullptr, cString()), m_button(Sprite(u"editor", cString(u"_button"))) {}

void cEditorToolbarItemCtrl::Draw() {
    const oxa::Rect r = GetRect();
    if (const FrameRect* f = m_button.Frame(0); m_button.texture && f)
        gui::DrawQuad(m_button.texture, r, oxa::Rect{f->u, f->v, f->w, f->h}, kWhite);
    const uint32_t flags = GetFlags();
    // Disabled is tested first and wins when both flags are set.
    const uint32_t tint = (flags & oxa::CtrlDisabled)   ? 0xFFFFC0C0u
                          : (flags & oxa::CtrlSelected) ? 0xFFC0C0FFu
                                                        : kWhite;
    gui::DrawQuad(GetTexture(), r, GetUVRect(), tint);
}

void cEditorToolbarCtrl::SetRect(float x, float y, float w, float h, int32_t) {
    m_rect = oxa::Rect{x, y, w, h};
    // The item size must be set before the layout, which reads it. A rectangle of 400 x 50 gives
    // entries of 50 x 50.
    m_itemW = h;
    m_itemH = h;
    UpdateLayout();
}

uint32_t cEditorToolbarCtrl::GetVisibleCount() const {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(m_itemW > 0) || !(m_itemH > 0))
        return 0;
    const double columns = std::floor(static_cast<double>(m_rect.w) / m_itemW);
    const double rows = std::floor(static_cast<double>(m_rect.h) / m_itemH);
    if (!(columns > 0) || !(rows > 0))
        return 0;
    // Computed in double and capped at the largest uint32_t, since converting a larger value would
    // be undefined. A 410 x 50 rectangle with entries of 50 gives 8 x 1.
    return static_cast<uint32_t>(std::min(columns * rows, 4294967295.0));
}

void cEditorToolbarCtrl::UpdateLayout() {
    float px = 0, py = 0;
    const bool havePointer = Hooks().pointer && Hooks().pointer(px, py);
    const uint32_t end = ShownEnd();
    int32_t under = -1;
    // With y up, the first row starts one entry height below the rectangle's top edge.
    float x = m_rect.x, y = m_rect.y + m_rect.h - m_itemH;
    for (uint32_t i = m_first; i < end; ++i) {
        // Wraps only after the row has an entry, so one wider than the rectangle still gets a
        // place. In a width of 120, entries of 50 sit at 0 and 50; the third would reach 150 and
        // starts the next row.
        if (x > m_rect.x && x + m_itemW > m_rect.x + m_rect.w) {
            x = m_rect.x;
            y -= m_itemH;
        }
        oxa::cCtrl& item = *m_items[i].ctrl;
        // Placed before the hit test, which must see the new position. The first entry hit wins,
        // and without a pointer none is hovered.
        item.SetRect(x, y, m_itemW, m_itemH, 0);
        if (under < 0 && havePointer && item.HitTest(px, py))
            under = static_cast<int32_t>(i);
        x += m_itemW;
    }
    // Enter and leave events are sent only when the hovered index changes.
    if (under == m_hovered)
        return;
    // The old index may lie past the end if the list has shrunk since it was stored.
    if (m_hovered >= 0 && static_cast<uint32_t>(m_hovered) < m_items.size())
        m_items[static_cast<size_t>(m_hovered)].ctrl->OnEvent(evMouseLeave, 0, 0);
    m_hovered = under;
    if (under >= 0)
        m_items[static_cast<size_t>(under)].ctrl->OnEvent(evMouseEnter, 0, 0);
}

int32_t cEditorToolbarCtrl::OnEvent(int32_t code, int32_t wparam, int32_t lparam) {
    // The hovered index comes from the last layout, so it is checked against the range shown now;
    // presses outside it and other events go to the base list.
    if (code != evLButtonDown || m_hovered < 0 || static_cast<uint32_t>(m_hovered) >= ShownEnd() ||
        static_cast<uint32_t>(m_hovered) < m_first)
        return cListCtrl::OnEvent(code, wparam, lparam);
    // An entry of another class yields null here, and then no command is sent.
    const auto* item =
        dynamic_cast<const cEditorToolbarItemCtrl*>(m_items[static_cast<size_t>(m_hovered)].ctrl.get());
    cObjectSceneLink* scene = Hooks().activeScene ? Hooks().activeScene() : nullptr;
    if (item && scene)
        scene->EditorCommand(item->value, item->itemName, m_hovered);
    // The press counts as handled even when there was no scene to receive it.
    return 0;
}

void cEditorToolbarCtrl::AddItem(const cString& atlas, const cString& area, int32_t value,
                                 const cString& itemName) {
    const SpriteInfo sprite = atlas.IsEmpty() ? GetSpriteInfoEx(area) : GetSpriteInfo(atlas, area);
    const FrameRect* f = sprite.Frame(0);
    if (!sprite.texture)
        return;
    auto item = std::make_unique<cEditorToolbarItemCtrl>();
    item->SetTexture(sprite.texture->GetName(), 0);
    // Without a frame the image keeps the UV rectangle it was created with.
    if (f)
        item->SetUVRect(f->u, f->v, f->w, f->h, 0);
    item->value = value;
    item->itemName = itemName;
    InsertItem(GetCount(), item.release(), 0); // appended; the list owns it and lays out
}
