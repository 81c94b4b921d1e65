-- The skin of the game's windows, shared by every window script: this script is the first
-- window the program builds (the loading screen, before the menus), so the helpers are in place
-- when the menu windows are built. Design space 1024 x 768, origin bottom left.
skin = {}

skin.ink = { 0.29, 0.23, 0.16 }

function skin.rect(x, y, w, h) return { x = x, y = y, w = w, h = h } end
function skin.border(x, y) return { x = x, y = y } end

function skin.skinFrame(ctrl, texture, r, b, uv, texW, texH)
    setCtrlTexture(ctrl, texture, 0)
    setCtrlFrame(ctrl, r, skin.border(b, b), 0)
    setCtrlUVFrame(ctrl, uv, skin.border(b / texW, b / texH), 0)
end

function skin.panel(wnd, r, titleKey)
    local p = createFrameCtrl(wnd, "panel")
    skin.skinFrame(p, "gui_window", r, 24, skin.rect(0, 0, 1, 1), 128, 128)
    drawFrameCtrlInnerRect(p, true)
    ignoreCtrl(p, true)
    local plateW = 320
    local px = r.x + (r.w - plateW) / 2
    local plate = createFrameCtrl(wnd, "titlePlate")
    skin.skinFrame(plate, "gui_title", skin.rect(px, r.y + r.h - 28, plateW, 48), 14, skin.rect(0, 0, 1, 1), 128, 32)
    ignoreCtrl(plate, true)
    local t = createLabelCtrl(wnd, "title")
    setCtrlFont(t, "tmpCalibriBold25", 0)
    setCtrlColor(t, 1, 1, 1, 0)
    setCtrlRect(t, skin.rect(px, r.y + r.h - 28, plateW, 48), 0)
    setCtrlAlign(t, align.Center + align.Middle, 0)
    setCtrlText(t, titleKey, 0)
    ignoreCtrl(t, true)
    return p
end

function skin.label(wnd, name, key, font, r, flags)
    local l = createLabelCtrl(wnd, name)
    setCtrlFont(l, font or "tmpCalibriBold20", 0)
    setCtrlColor(l, skin.ink[1], skin.ink[2], skin.ink[3], 0)
    setCtrlRect(l, r, 0)
    setCtrlAlign(l, flags or (align.Left + align.Middle), 0)
    setCtrlText(l, key, 0)
    ignoreCtrl(l, true)
    return l
end

function skin.button(wnd, name, key, r)
    local b = createButtonSysCtrl(wnd, name)
    setCtrlTexture(b, "gui_button", 0)
    setCtrlFrame(b, r, skin.border(14, 14), 0)
    setCtrlUVFrame(b, skin.rect(0, 0.6875, 1, 0.3125), skin.border(14 / 128, 14 / 128), 0)
    setButtonSingleFrame(b, false)
    setCtrlFont(b, "tmpCalibriBold20", 0)
    setCtrlColor(b, 1, 1, 1, 0)
    setCtrlText(b, key, 0)
    return b
end

function skin.checkBox(wnd, name, key, x, y)
    local c = createCheckBoxSysCtrl(wnd, name)
    setCtrlTexture(c, "gui_checkbox", 0)
    setCtrlUVRect(c, skin.rect(0, 0.5, 0.5, 0.5), 0)
    setCtrlRect(c, skin.rect(x, y, 360, 32), 0)
    setCtrlFont(c, "tmpCalibriRegular18", 0)
    setCtrlColor(c, skin.ink[1], skin.ink[2], skin.ink[3], 0)
    setCtrlText(c, key, 0)
    return c
end

function skin.slider(wnd, name, x, y, w, lo, hi)
    local s = createSliderSysCtrl(wnd, name)
    setCtrlTexture(s, "gui_slider", 0)
    setCtrlFrame(s, skin.rect(x, y, w, 16), skin.border(8, 0), 0)
    setCtrlUVFrame(s, skin.rect(0, 0.875, 0.75, 0.125), skin.border(8 / 128, 0), 0)
    setCtrlRect(s, skin.rect(x, y - 6, 28, 28), 0)
    setCtrlUVRect(s, skin.rect(0, 0.5, 0.25, 0.25), 0)
    setSliderCtrlMinMax(s, lo, hi)
    return s
end

function skin.edit(wnd, name, r)
    local e = createEditSysCtrl(wnd, name)
    skin.skinFrame(e, "gui_edit", r, 10, skin.rect(0, 0, 1, 1), 64, 64)
    setCtrlFont(e, "tmpCalibriRegular18", 0)
    setCtrlColor(e, skin.ink[1], skin.ink[2], skin.ink[3], 0)
    setEditCtrlMaxLength(e, 20)
    return e
end

-- The loading screen: the picture over the whole design space, a caption in both languages
-- (the locale comes at the end of loading), the bar filling across it and the path of what is
-- loading in small, dim letters beneath.
function FillWindow(wnd)
    -- The fonts come with the locale at the end of loading; the label needs its one font now,
    -- which font\\loading holds alone (the locale's folder takes it over with the rest).
    updateTextures("{StaticPath}\\font\\loading\\")
    setWndActive(wnd, false)
    setWndModal(wnd, false)
    local back = createImageCtrl(wnd, "back")
    setCtrlTexture(back, "gui_loading", 0)
    setCtrlRect(back, skin.rect(0, 0, 1024, 768), 0)
    setCtrlUVRect(back, skin.rect(0, 0, 1, 1), 0)
    local bar = createProgressBarSysCtrl(wnd, "progress")
    setCtrlTexture(bar, "gui_loading_progress", 0)
    setCtrlRect(bar, skin.rect(212, 120, 600, 24), 0)
    setCtrlUVRect(bar, skin.rect(0, 0, 1, 1), 0)
    local caption = createLabelCtrl(wnd, "caption")
    setCtrlFont(caption, "tmpCalibriBold20", 0)
    setCtrlColor(caption, 1, 0.97, 0.9, 0)
    setCtrlRect(caption, skin.rect(212, 145, 600, 32), 0)
    setCtrlAlign(caption, align.Center + align.Middle, 0)
    setCtrlText(caption, "Loading…   Загрузка…", 0)
    local l = createLabelCtrl(wnd, "label")
    setCtrlFont(l, "a_fontsystem14", 0)
    setCtrlColor(l, 0.6, 0.7, 0.68, 0)
    setCtrlRect(l, skin.rect(212, 86, 600, 24), 0)
    setCtrlAlign(l, align.Center + align.Middle, 0)
end
