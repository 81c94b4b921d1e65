-- The message box: a picture, a text and one or two buttons. Most boxes come without a title
-- (the game's questions and errors leave it empty), so the title is a line of ink inside the
-- panel rather than a plate on its edge, which would stand empty over the window beneath.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, true)
    -- Low enough to leave the title plate of the window beneath it in view.
    local r = skin.rect(252, 194, 520, 300)
    local p = createFrameCtrl(wnd, "panel")
    skin.skinFrame(p, "gui_window", r, 24, skin.rect(0, 0, 1, 1), 128, 128)
    drawFrameCtrlInnerRect(p, true)
    ignoreCtrl(p, true)
    skin.label(wnd, "title", "[MessageTitle]", "tmpCalibriBold25", skin.rect(282, 450, 460, 32),
        align.Center + align.Middle)
    local image = createImageCtrl(wnd, "image")
    setCtrlRect(image, skin.rect(282, 330, 96, 96), 0)
    setCtrlUVRect(image, skin.rect(0, 0, 1, 1), 0)
    ignoreCtrl(image, true)
    local text = createTextBoxSysCtrl(wnd, "text")
    setCtrlFont(text, "tmpCalibriRegular18", 0)
    setCtrlColor(text, skin.ink[1], skin.ink[2], skin.ink[3], 0)
    setCtrlRect(text, skin.rect(398, 300, 344, 150), 0)
    setCtrlAlign(text, align.Left + align.Middle, 0)
    ignoreCtrl(text, true)
    skin.button(wnd, "ok", "[Ok]", skin.rect(302, 220, 190, 56))
    skin.button(wnd, "cancel", "[Cancel]", skin.rect(532, 220, 190, 56))
end
