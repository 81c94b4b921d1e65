-- The hint: a small box of text beside a world object. The window function sizes the frame to
-- the text (keeping the margins laid out here) and moves the window beside its object.
function FillWindow(wnd)
    setWndActive(wnd, false)
    local frame = createFrameCtrl(wnd, "frame")
    skin.skinFrame(frame, "gui_window", skin.rect(0, 0, 224, 134), 12, skin.rect(0, 0, 1, 1), 128, 128)
    drawFrameCtrlInnerRect(frame, true)
    ignoreCtrl(frame, true)
    -- A text box: the hint's lines (a title, the price, the profit) wrap at its width and are laid
    -- out from its bottom; the frame is fitted to them.
    local text = createTextBoxSysCtrl(wnd, "text")
    setCtrlFont(text, "tmpCalibriRegular18", 0)
    setCtrlColor(text, skin.ink[1], skin.ink[2], skin.ink[3], 0)
    setCtrlRect(text, skin.rect(12, 12, 200, 110), 0)
    setCtrlAlign(text, align.Left + align.Bottom, 0)
    ignoreCtrl(text, true)
end
