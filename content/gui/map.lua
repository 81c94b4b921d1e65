-- The buttons over the map of levels: play the selected level, back to the menu, the garden, and
-- the bank along the bottom edge.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, false)
    local bar = createFrameCtrl(wnd, "panel")
    skin.skinFrame(bar, "gui_window", skin.rect(12, 8, 1000, 84), 24, skin.rect(0, 0, 1, 1), 128, 128)
    drawFrameCtrlInnerRect(bar, true)
    ignoreCtrl(bar, true)
    skin.label(wnd, "bankTitle", "[MapBank]", "tmpCalibriBold20", skin.rect(40, 22, 110, 56))
    skin.label(wnd, "bank", "", "tmpCalibriBold20", skin.rect(150, 22, 160, 56))
    skin.button(wnd, "back", "[MapBack]", skin.rect(392, 22, 180, 56))
    skin.button(wnd, "achieve", "[MapAchieve]", skin.rect(592, 22, 180, 56))
    skin.button(wnd, "play", "[MapPlay]", skin.rect(800, 22, 190, 56))
end
