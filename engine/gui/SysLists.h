#pragma once
// The skinned list family that window scripts create: text list with its rows, image list,
// toolbar and text box. Built like the skinned controls (SysCtrls.h) from plain member controls
// and a skin texture; the `parts` argument of the setters picks the member a call applies to
// where a class says so.

#include "engine/gui/InputCtrls.h"
#include "engine/gui/PlainCtrls.h"

#include <vector>

namespace oxa {

class cListSysCtrl;

class cListItemSysCtrl : public cLabelCtrl {
public:
    cListItemSysCtrl();

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    const char16_t* GetClassName() const override;

    virtual void CopyStyle(const cListItemSysCtrl& templateRow);
    virtual void SetOwnerList(cListSysCtrl* list);

private:
    cListSysCtrl* m_owner = nullptr;
};

class cListSysCtrl : public cListCtrl {
public:
    cListSysCtrl(cWindow* window, const cString& name);

    void SetFrame(float x, float y, float w, float h, float bx, float by, int32_t parts) override;
    void SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts) override;
    void SetTexture(cString name, int32_t parts) override;
    // which bit 0x01: normal colour; otherwise the hover colour.
    void SetColor(float r, float g, float b, int32_t which) override;
    void SetFont(cString name, int32_t parts) override;
    void SetAlign(uint32_t flags, int32_t extra) override;
    const char16_t* GetClassName() const override;

    virtual void UpdateItemStyles();
    virtual void AddItem(uint32_t index, const cString& text, uint32_t data);
    virtual void SetItemText(uint32_t index, const cString& text);
    virtual cString GetItemText(uint32_t index) const;

    cFrameCtrl& GetHighlight() { return m_highlight; }
    const cListItemSysCtrl& GetTemplate() const { return m_template; }
    uint32_t GetNormalColor() const { return m_normal; }
    uint32_t GetHoverColor() const { return m_hover; }

private:
    cFrameCtrl m_highlight;
    cListItemSysCtrl m_template;
    uint32_t m_normal = 0xFFFFFFFFu;
    uint32_t m_hover = 0xFFFFFFFFu;
};

class cImageListSysCtrl : public cListCtrl {
public:
    cImageListSysCtrl(cWindow* window, const cString& name);

    void UpdateLayout() override;
    const char16_t* GetClassName() const override;
    // Whole cells in the grid; 0 when an item side is not positive.
    uint32_t GetVisibleCount() const override;

    virtual void AddItem(uint32_t index, const cString& textureName, const Rect& uv, uint32_t data);
};

class cToolbarSysCtrl : public cImageListSysCtrl {
public:
    cToolbarSysCtrl(cWindow* window, const cString& name);

    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    const char16_t* GetClassName() const override;
};

class cTextBoxSysCtrl : public cLabelCtrl {
public:
    cTextBoxSysCtrl(cWindow* window, const cString& name);

    void Draw() override;
    // Word wrap; nothing is laid out (no lines) when the font's line height is not positive.
    void UpdateLayout() override;
    void Move(float dx, float dy, int32_t parts) override;
    const char16_t* GetClassName() const override;

    virtual Rect GetLineRect(uint32_t line) const;
    virtual void SetLineStrike(uint32_t line, int32_t value);

    const std::vector<cString>& GetLines() const { return m_lines; }
    const std::vector<Rect>& GetLineRects() const { return m_lineRects; }

private:
    std::vector<cString> m_lines;
    std::vector<Rect> m_lineRects;
    std::vector<int32_t> m_strikes;
};

} // namespace oxa
