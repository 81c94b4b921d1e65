#pragma once
// The game's own controls, beside the toolkit's: a multi-line text area, a sprite-sheet
// animation, a pie-sector progress display, the achievement notification, the bonus timer, the
// medal of a finished level and the level editor's palette. Window scripts create them through the
// game-control Lua functions; the window owns each control. Animated controls advance on the window update
// event (code 2, wparam the elapsed milliseconds). Positions are design units, y up.
// Main thread only.

#include "world/GameCodes.h"

#include "app/TextureInfo.h"

#include "engine/base/Animation.h"
#include "engine/gui/InputCtrls.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"

#include <cstdint>
#include <vector>

// A label whose text is cut into lines at "\n"; the control takes the size of its text, the
// last line at the control's y and each earlier line one line height higher.
class cTextAreaCtrl : public oxa::cLabelCtrl {
public:
    using cLabelCtrl::cLabelCtrl;
    ~cTextAreaCtrl() override = default;

    // The colour in force at a line's end carries into the next line.
    void Draw() override;
    // Appends the missing final "\n" to the text, measures the lines, sizes the control.
    void UpdateLayout() override;
    // Shifts everything without laying out again.
    void Move(float dx, float dy, int32_t parts) override;
    // Strictly inside the control's rectangle (which the layout sizes to the text).
    bool HitTest(float x, float y) const override;
    const char16_t* GetClassName() const override { return u"cTextAreaCtrl"; }

    struct Line {
        cString text;
        float x = 0, y = 0;
    };
    const std::vector<Line>& GetLines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
};

// Plays its texture as a grid of columns x rows frames, left to right and rows from the top.
class cAnimationCtrl : public oxa::cImageCtrl {
public:
    cAnimationCtrl(oxa::cWindow* window, const cString& name);
    ~cAnimationCtrl() override = default;

    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    const char16_t* GetClassName() const override { return u"cAnimationCtrl"; }
    // Columns and rows below 1 count as 1 (the grid is never divided by zero), an fps of 0 or
    // less as 30; restarts the loop at frame 0. The picture changes at the next frame advance.
    virtual void SetTileset(int32_t columns, int32_t rows, float fps);

    const cFrameStepper& GetStepper() const { return m_stepper; }

private:
    int32_t m_columns = 1;
    int32_t m_rows = 1;
    cFrameStepper m_stepper;
};

// Draws its texture as a pie sector growing clockwise from twelve o'clock with progress.
class cSectorCtrl : public oxa::cImageCtrl {
public:
    using cImageCtrl::cImageCtrl;
    void Draw() override;

    float progress = 0; // 0..1, written by the owner
};

// The three notification controls keep their own rectangle and answer HitTest strictly inside
// it; SetFrame ignores the border sizes.
class cRectCtrl : public oxa::cCtrl {
public:
    using cCtrl::cCtrl;
    void Move(float dx, float dy, int32_t parts) override;
    void SetRect(float x, float y, float w, float h, int32_t parts) override;
    void SetFrame(float x, float y, float w, float h, float bx, float by, int32_t parts) override;
    bool HitTest(float x, float y) const override;
    oxa::Rect GetRect() const override { return m_rect; }

protected:
    oxa::Rect m_rect;
};

// The notifications' cycle: fade in over 1 s (half that when fast), hold until the owner's
// condition says the hold is over, fade out over 1 s, end. The state is the number the
// controls answer: 0 idle, 1 fading in, 2 holding, 3 fading out.
class cFadeCycle {
public:
    enum eState : int32_t { Idle = 0, FadingIn = 1, Holding = 2, FadingOut = 3 };
    // What a step asks of the control.
    enum class eStep { Nothing, Fade, Shown, HoldOver, Ended };

    explicit cFadeCycle(bool fastIn) : m_fastIn(fastIn) {}
    void Start() {
        m_state = FadingIn;
        m_time = 0;
    }
    void Reset() {
        m_time = 0;
        m_state = Idle;
    }
    // seconds of the window's update; holdOver(seconds held) is asked while holding. On Fade
    // the control takes Alpha(); on Shown full opacity; on Ended it hides (Reset).
    template <typename HoldOver> eStep Step(float seconds, HoldOver holdOver) {
        m_time += seconds;
        switch (m_state) {
            case Idle:
                m_time = 0;
                return eStep::Nothing;
            case FadingIn:
                if (m_fastIn)
                    m_time += seconds;
                if (m_time < 1.0f)
                    return eStep::Fade;
                m_state = Holding;
                m_time = 0;
                return eStep::Shown;
            case Holding:
                if (!holdOver(m_time))
                    return eStep::Nothing;
                m_state = FadingOut;
                m_time = 0;
                return eStep::HoldOver;
            case FadingOut:
                return m_time < 1.0f ? eStep::Fade : eStep::Ended;
            default:
                return eStep::Nothing;
        }
    }
    float Alpha() const { return m_state == FadingIn ? m_time : 1.0f - m_time; }
    int32_t GetState() const { return m_state; }

private:
    bool m_fastIn;
    int32_t m_state = Idle;
    float m_time = 0;
};

// The achievement notification: fades in over 1 s, stays 5 s, fades out over 1 s.
class cAchieveCtrl : public cRectCtrl {
public:
    using cCtrl::Show;
    cAchieveCtrl(oxa::cWindow* window, const cString& name);
    ~cAchieveCtrl() override = default;

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    void UpdateLayout() override;
    const char16_t* GetClassName() const override { return u"cAchieveCtrl"; }

    // The icon is the area of "gui_cup"; plays the game sound "achieve".
    virtual void Show(const cString& icon, const cString& text);
    virtual void Hide();
    virtual bool IsIdle() const { return m_fade.GetState() == cFadeCycle::Idle; }

    int32_t GetState() const { return m_fade.GetState(); }
    uint32_t GetColour() const { return m_colour; }
    const oxa::cTextBoxSysCtrl& GetTextBox() const { return m_text; }

private:
    void SetColours(uint32_t argb);

    SpriteInfo m_back, m_top, m_icon;
    oxa::cTextBoxSysCtrl m_text;
    cFadeCycle m_fade{false};
    uint32_t m_colour = 0x00FFFFFFu;
};

// The timer of a running bonus: fades in over 0.5 s, runs its seconds, bursts and fades out.
class cBonusCtrl : public cRectCtrl {
public:
    using cCtrl::Show;
    cBonusCtrl(oxa::cWindow* window, const cString& name);
    ~cBonusCtrl() override = default;

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    const char16_t* GetClassName() const override { return u"cBonusCtrl"; }

    virtual void Show(const cString& icon, float seconds);
    virtual bool IsIdle() const { return m_fade.GetState() == cFadeCycle::Idle; }
    virtual void Hide();

    int32_t GetState() const { return m_fade.GetState(); }
    float GetRemaining() const { return m_remaining; }
    uint32_t GetColour() const { return m_colour; }
    const cString& GetIconName() const { return m_iconName; }

private:
    SpriteInfo m_back, m_timer, m_glass, m_icon;
    float m_remaining = 0, m_total = 0;
    cString m_iconName;
    cFadeCycle m_fade{true}; // the fade-in runs at double speed
    uint32_t m_colour = 0x00FFFFFFu;
};

// The medal of a finished level: shrinks from twice its size while fading in, over 0.7 s.
class cCupCtrl : public cRectCtrl {
public:
    using cCtrl::Show;
    cCupCtrl(oxa::cWindow* window, const cString& name);
    ~cCupCtrl() override = default;

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    const char16_t* GetClassName() const override { return u"cCupCtrl"; }

    // 0 gold, 1 silver, 2 bronze; another value draws nothing.
    virtual void Show(int32_t medal);
    virtual void Hide();

    int32_t GetMedal() const { return m_medal; }
    float GetTime() const { return m_time; }

private:
    SpriteInfo m_gold, m_silver, m_bronze;
    int32_t m_medal = 0;
    float m_time = 0;
};

// One entry of the level editor's palette, created without window.
class cEditorToolbarItemCtrl : public oxa::cImageCtrl {
public:
    cEditorToolbarItemCtrl();
    ~cEditorToolbarItemCtrl() override = default;

    // The button over the whole control, then the entry's image tinted by its state.
    void Draw() override;
    const char16_t* GetClassName() const override { return u"cEditorToolbarItemCtrl"; }

    int32_t value = 0;
    cString itemName;

private:
    SpriteInfo m_button;
};

// The level editor's palette: entries of h x h laid out left to right in rows from the top.
class cEditorToolbarCtrl : public oxa::cListCtrl {
public:
    using cListCtrl::cListCtrl;

    // A press on the hovered entry goes to the active scene as an editor command.
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    // Places the visible entries and follows the pointer: the entry under it is hovered.
    void UpdateLayout() override;
    // The item size becomes h x h.
    void SetRect(float x, float y, float w, float h, int32_t parts) override;
    const char16_t* GetClassName() const override { return u"cEditorToolbarCtrl"; }
    // The entries that fit in the rectangle, whole rows of whole entries (the list's count of
    // rows alone would show one entry, its rectangle being one entry high).
    uint32_t GetVisibleCount() const override;
    // An empty atlas looks the area up among the extended sprites; a sprite without texture
    // adds nothing.
    virtual void AddItem(const cString& atlas, const cString& area, int32_t value, const cString& itemName);
};

class cObjectSceneLink;

// What the controls ask of the game object (sounds by id, particle bursts, the pointer and the
// active scene); the game object installs them when it starts. Without them the achievement is
// silent, the bonus ends without a burst and the palette neither hovers nor sends commands.
struct GameControlHooks {
    void (*playSound)(eGameSound id) = nullptr;
    void (*emitBurst)(int32_t count, float spread, uint32_t colour, float x, float y) = nullptr;
    // The pointer in design units; false when there is none.
    bool (*pointer)(float& x, float& y) = nullptr;
    cObjectSceneLink* (*activeScene)() = nullptr;
};
void SetGameControlHooks(const GameControlHooks& hooks);
