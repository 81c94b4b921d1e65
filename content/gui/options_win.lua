-- The options: volumes, pointer speed, full screen, hints and the language.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, false)
    local r = skin.rect(262, 130, 500, 500)
    skin.panel(wnd, r, "[OptionsTitle]")
    -- The names take the room up to the sliders' knobs at their lowest (14 units left of the
    -- track), with a gap the longest locale's name keeps.
    skin.label(wnd, "lbSound", "[OptSound]", nil, skin.rect(302, 540, 250, 30))
    skin.slider(wnd, "slSound", 582, 548, 140, 0, 1)
    skin.label(wnd, "lbMusic", "[OptMusic]", nil, skin.rect(302, 490, 250, 30))
    skin.slider(wnd, "slMusic", 582, 498, 140, 0, 1)
    skin.label(wnd, "lbMouse", "[OptMouse]", nil, skin.rect(302, 440, 250, 30))
    skin.slider(wnd, "slMouseSpeed", 582, 448, 140, 0, 1)
    skin.checkBox(wnd, "cbWindowed", "[OptFullscreen]", 302, 380)
    skin.checkBox(wnd, "cbHints", "[OptHints]", 302, 336)
    skin.button(wnd, "btLanguage", "[OptLanguage]", skin.rect(382, 250, 260, 56))
    skin.button(wnd, "btBack", "[Back]", skin.rect(382, 170, 260, 56))
end
