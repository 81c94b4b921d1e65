#pragma once
// The plain controls: oxa::cImageCtrl (a textured quad), oxa::cLabelCtrl (one text laid out in
// a rectangle) and oxa::cFrameCtrl (a nine-part frame). They draw into the sprite batch of the
// window pass that is open while their Draw runs.

#include "engine/gui/Ctrl.h"

namespace oxa {

// A control placed by one rectangle of its own: moving or setting it lays the control out again,
// and a point strictly inside it hits.
class cPlacedCtrl : public cCtrl {
public:
    cPlacedCtrl(cWindow* window, const cString& name);

    void Move(float dx, float dy, int32_t parts) override;
    void SetRect(float x, float y, float w, float h, int32_t parts) override;
    bool HitTest(float x, float y) const override;
    Rect GetRect() const override;

protected:
    Rect m_rect;
};

// A placed control drawn with one texture, texture rectangle and colour (image and frame).
class cTexturedCtrl : public cPlacedCtrl {
public:
    cTexturedCtrl(cWindow* window, const cString& name);
    ~cTexturedCtrl() override;

    void SetUVRect(float u, float v, float w, float h, int32_t parts) override;
    void SetTexture(cString name, int32_t parts) override;
    void SetColor(float r, float g, float b, int32_t which) override;

    const Rect& GetUVRect() const { return m_uv; }
    const gui::TextureRef& GetTexture() const { return m_texture; }
    uint32_t GetColor() const { return m_color; }

protected:
    gui::TextureRef m_texture;
    Rect m_uv{0, 0, 1, 1};
    uint32_t m_color = 0xFFFFFFFFu;
};

class cImageCtrl : public cTexturedCtrl {
public:
    cImageCtrl(cWindow* window, const cString& name);
    ~cImageCtrl() override;

    void Draw() override;
    const char16_t* GetClassName() const override;
};

class cLabelCtrl : public cPlacedCtrl {
public:
    cLabelCtrl(cWindow* window, const cString& name);
    ~cLabelCtrl() override;

    void Draw() override;
    void UpdateLayout() override;
    // Inside the text rectangle, not the control's rectangle.
    bool HitTest(float x, float y) const override;
    void SetColor(float r, float g, float b, int32_t which) override;
    void SetText(cString text, int32_t parts) override;
    void SetFont(cString name, int32_t parts) override;
    void SetAlign(uint32_t flags, int32_t extra) override;
    const char16_t* GetClassName() const override;

    virtual cString GetText() const;
    virtual Rect GetTextRect() const;
    virtual gui::FontRef GetFont() const;
    virtual uint32_t GetColor() const;

    uint32_t GetAlign() const { return m_align; }
    void SetColorWord(uint32_t argb) { m_color = argb; }

protected:
    cString m_text;
    gui::FontRef m_font;
    uint32_t m_color = 0xFFFFFFFFu;
    uint32_t m_align = Align::Left | Align::Bottom;
    Rect m_textRect;
};

class cFrameCtrl : public cTexturedCtrl {
public:
    cFrameCtrl(cWindow* window, const cString& name);
    ~cFrameCtrl() override;

    void Draw() override;
    void SetFrame(float x, float y, float w, float h, float bx, float by, int32_t parts) override;
    void SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts) override;
    const char16_t* GetClassName() const override;

    virtual void SetDrawInnerRect(bool on);

    // Draws with another texture rectangle (skins pick a state's cell this way).
    void DrawWith(const Rect& uv, bool drawCentre, uint32_t argb) const;
    float GetBorderX() const { return m_bx; }
    float GetBorderY() const { return m_by; }
    bool GetDrawInnerRect() const { return m_drawCentre; }

private:
    bool m_drawCentre = true;
    float m_bx = 0, m_by = 0, m_bu = 0, m_bv = 0;
};

} // namespace oxa
