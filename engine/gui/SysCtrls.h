#pragma once
// The skinned controls that window scripts create: progress bar, slider, edit box, button,
// check box and link (the list family is in SysLists.h). Each is built from plain member
// controls (no window, empty name: they get no window events and send nothing) and a skin
// texture whose rows or columns hold the looks of its states. The `parts` argument of the
// setters picks the member a call applies to where a class says so.

#include "engine/gui/InputCtrls.h"
#include "engine/gui/PlainCtrls.h"

#include <vector>

namespace oxa {

// A skinned control built of a face (the member that takes the geometry and the skin) and a
// caption (the label that takes the colour, the font and the alignment). The setters they share
// forward to the member, the control laying itself out again where its geometry changes.
template <class Base, class Face> class cCaptionedCtrl : public Base {
public:
    cCaptionedCtrl(cWindow* window, const cString& name, uint32_t captionAlign);

    void Move(float dx, float dy, int32_t parts) override;
    void SetRect(float x, float y, float w, float h, int32_t parts) override;
    void SetUVRect(float u, float v, float w, float h, int32_t parts) override;
    void SetFrame(float x, float y, float w, float h, float bx, float by, int32_t parts) override;
    void SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts) override;
    bool HitTest(float x, float y) const override;
    Rect GetRect() const override;
    void SetTexture(cString name, int32_t parts) override;
    void SetColor(float r, float g, float b, int32_t which) override;
    void SetFont(cString name, int32_t parts) override;
    void SetAlign(uint32_t flags, int32_t extra) override;

protected:
    cLabelCtrl m_caption;
    Face m_face;
};

extern template class cCaptionedCtrl<cEditCtrl, cFrameCtrl>;
extern template class cCaptionedCtrl<cCtrl, cFrameCtrl>;
extern template class cCaptionedCtrl<cCtrl, cImageCtrl>;

class cProgressBarSysCtrl : public cPlacedCtrl {
public:
    cProgressBarSysCtrl(cWindow* window, const cString& name);

    void Draw() override;
    void UpdateLayout() override;
    void SetUVRect(float u, float v, float w, float h, int32_t parts) override;
    void SetTexture(cString name, int32_t parts) override;
    const char16_t* GetClassName() const override;

    // Clamped to 0..1 (NaN counts as 0).
    virtual void SetProgress(float fraction);
    virtual float GetProgress() const;

    const cImageCtrl& GetBar() const { return m_bar; }

private:
    cImageCtrl m_bar;
    float m_fraction = 0;
    Rect m_uv{0, 0, 0, 0};
};

class cSliderSysCtrl : public cSliderCtrl {
public:
    cSliderSysCtrl(cWindow* window, const cString& name);

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    void Move(float dx, float dy, int32_t parts) override;
    void SetRect(float x, float y, float w, float h, int32_t parts) override;
    void SetUVRect(float u, float v, float w, float h, int32_t parts) override;
    void SetFrame(float x, float y, float w, float h, float bx, float by, int32_t parts) override;
    void SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts) override;
    // parts 0 means 6; bit 4: track, bit 2: thumb.
    void SetTexture(cString name, int32_t parts) override;
    const char16_t* GetClassName() const override;
    Rect GetTrackRect() const override;
    Rect GetThumbRect() const override;

    bool IsHovered() const { return m_hovered; }
    const cImageCtrl& GetThumb() const { return m_thumb; }
    const cFrameCtrl& GetTrack() const { return m_track; }

private:
    cImageCtrl m_thumb;
    cFrameCtrl m_track;
    bool m_hovered = false;
};

// The face is the box, the caption the text typed.
class cEditSysCtrl : public cCaptionedCtrl<cEditCtrl, cFrameCtrl> {
public:
    cEditSysCtrl(cWindow* window, const cString& name);

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    void UpdateLayout() override;
    void SetText(cString text, int32_t parts) override;
    const char16_t* GetClassName() const override;
    cString GetText() const override;

    const cLabelCtrl& GetLabel() const { return m_caption; }
    // Whether Draw shows the caret now (focused in its window and the blink flag set).
    bool CaretShown() const;
};

class cButtonSysCtrl : public cCaptionedCtrl<cCtrl, cFrameCtrl> {
public:
    enum eState : int32_t { Normal = 0, Pressed = 1, Hovered = 2 };

    cButtonSysCtrl(cWindow* window, const cString& name);

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    void UpdateLayout() override;
    void SetText(cString text, int32_t parts) override;
    const char16_t* GetClassName() const override;

    virtual void SetSingleFrame(bool on);

    int32_t GetState() const { return m_state; }
    const cLabelCtrl& GetCaption() const { return m_caption; }
    // The face's texture rectangle for the current state.
    Rect FaceUV() const;

private:
    int32_t m_state = Normal;
    bool m_single = false;
};

// The face is the box, the caption the text beside it.
class cCheckBoxSysCtrl : public cCaptionedCtrl<cCtrl, cImageCtrl> {
public:
    cCheckBoxSysCtrl(cWindow* window, const cString& name);

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    void UpdateLayout() override;
    // The box, or the caption's text.
    bool HitTest(float x, float y) const override;
    void SetText(cString text, int32_t parts) override;
    const char16_t* GetClassName() const override;

    virtual void SetCheck(bool on);
    virtual bool GetCheck() const;

    const cLabelCtrl& GetCaption() const { return m_caption; }
    const cImageCtrl& GetBox() const { return m_face; }
    Rect BoxUV() const;

private:
    int32_t m_checked = 0;
    bool m_hovered = false;
};

class cLinkSysCtrl : public cLabelCtrl {
public:
    cLinkSysCtrl(cWindow* window, const cString& name);
    ~cLinkSysCtrl() override;

    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    // which 0: normal colour (shown at once); otherwise the hover colour.
    void SetColor(float r, float g, float b, int32_t which) override;
    const char16_t* GetClassName() const override;

private:
    float m_normal[4] = {1, 1, 1, 1};
    float m_hover[4] = {1, 1, 1, 1};
};

} // namespace oxa
