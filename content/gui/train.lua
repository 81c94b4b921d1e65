-- The lesson balloon: a framed text at the top left of the screen, under the stock, and an arrow
-- that the lesson points at what it explains (the window function moves and mirrors only the
-- arrow). The frame keeps clear of the panel's controls that lessons point at and of their
-- arrows (the wood to its left, the time bar to its right, the goals beyond), of the garden's
-- items, which stand below the sky, and of the pause button; the tutorial levels keep what their
-- lessons point at out of it.
function FillWindow(wnd)
    setWndActive(wnd, true)
    local arrow = createImageCtrl(wnd, "arrow")
    setCtrlTexture(arrow, "gui_arrow", 0)
    setCtrlRect(arrow, skin.rect(0, 0, 64, 64), 0)
    setCtrlUVRect(arrow, skin.rect(0, 0, 1, 1), 0)
    ignoreCtrl(arrow, true)
    local frame = createFrameCtrl(wnd, "frame")
    skin.skinFrame(frame, "gui_window", skin.rect(64, 568, 376, 132), 24, skin.rect(0, 0, 1, 1), 128, 128)
    drawFrameCtrlInnerRect(frame, true)
    ignoreCtrl(frame, true)
    local text = createTextBoxSysCtrl(wnd, "text")
    setCtrlFont(text, "tmpCalibriRegular18", 0)
    setCtrlColor(text, skin.ink[1], skin.ink[2], skin.ink[3], 0)
    setCtrlRect(text, skin.rect(82, 578, 340, 112), 0)
    setCtrlAlign(text, align.Left + align.Middle, 0)
    ignoreCtrl(text, true)
end
