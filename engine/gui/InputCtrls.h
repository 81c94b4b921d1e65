#pragma once
// The behaviour controls that draw nothing of their own: oxa::cSliderCtrl (a value in a range
// that follows the pointer while dragged), oxa::cEditCtrl (keys and characters into text edits)
// and oxa::cListCtrl (a scrolling column of owned item controls with hover and selection).
// The skinned controls derive from them and supply the pictures.

#include "engine/gui/Ctrl.h"
#include "engine/gui/PlainCtrls.h"

#include <memory>
#include <vector>

namespace oxa {

class cSliderCtrl : public cCtrl {
public:
    cSliderCtrl(cWindow* window, const cString& name);

    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    void UpdateLayout() override;
    bool HitTest(float x, float y) const override;
    Rect GetRect() const override;
    const char16_t* GetClassName() const override;

    virtual Rect GetTrackRect() const;
    virtual Rect GetThumbRect() const;
    virtual void SetValue(float value);
    virtual float GetValue() const;
    virtual void SetRange(float minimum, float maximum);
    virtual float GetMin() const;
    virtual float GetMax() const;
    virtual void SetVertical(bool on);
    virtual bool IsVertical() const;

    bool IsHeld() const { return m_held; }
    bool IsFocused() const { return m_focused; }

private:
    float m_min = 0, m_max = 100, m_value = 50;
    bool m_vertical = false, m_focused = false, m_held = false;
};

class cEditCtrl : public cCtrl {
public:
    cEditCtrl(cWindow* window, const cString& name);

    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    void SetText(cString text, int32_t parts) override;
    const char16_t* GetClassName() const override;

    virtual cString GetText() const;
    virtual void SetMaxLength(uint32_t count);
    virtual uint32_t GetMaxLength() const;

private:
    uint32_t m_maxLength = 256;
};

class cListCtrl : public cPlacedCtrl {
public:
    cListCtrl(cWindow* window, const cString& name);
    ~cListCtrl() override;

    void Draw() override;
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override;
    void UpdateLayout() override;
    // parts bit 0x08: item width and height only.
    void SetRect(float x, float y, float w, float h, int32_t parts) override;
    const char16_t* GetClassName() const override;

    // The list takes ownership of item (a control created without a window).
    virtual void InsertItem(uint32_t index, cCtrl* item, uint32_t data);
    virtual void RemoveItem(uint32_t index);
    virtual void Clear();
    virtual uint32_t GetCount() const;
    virtual void SetItemData(uint32_t index, uint32_t data);
    virtual uint32_t GetItemData(uint32_t index) const;
    virtual uint32_t FindSelected(uint32_t from) const;
    virtual bool IsItemSelected(uint32_t index) const;
    virtual void SelectItem(uint32_t index, bool on, bool notify);
    virtual void SetMultiselect(bool on);
    virtual bool IsMultiselect() const;
    // Whole rows in the rectangle; 0 when the item height is not positive.
    virtual uint32_t GetVisibleCount() const;
    virtual void SetFirstVisible(uint32_t index);
    virtual uint32_t GetFirstVisible() const;
    virtual void EnsureVisible(uint32_t index);
    virtual bool IsItemVisible(uint32_t index) const;
    virtual bool IsItemEnabled(uint32_t index) const;
    virtual bool IsItemDisabled(uint32_t index) const;
    virtual void EnableItem(uint32_t index, bool on);

    cCtrl* GetItem(uint32_t index) const;
    int32_t GetHovered() const { return m_hovered; }
    float GetItemWidth() const { return m_itemW; }
    float GetItemHeight() const { return m_itemH; }

protected:
    // The end of the shown range: min(first visible + visible count, count).
    uint32_t ShownEnd() const;

    struct Item {
        std::unique_ptr<cCtrl> ctrl;
        uint32_t data = 0;
    };
    float m_itemW = 16, m_itemH = 16;
    std::vector<Item> m_items;
    int32_t m_hovered = -1;
    bool m_multi = false;
    uint32_t m_first = 0;
};

} // namespace oxa
