-- The pause window over a running level.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, true)
    local r = skin.rect(352, 150, 320, 460)
    skin.panel(wnd, r, "[EscapeTitle]")
    skin.button(wnd, "btResume", "[EscapeResume]", skin.rect(392, 470, 240, 56))
    skin.button(wnd, "btRestart", "[EscapeRestart]", skin.rect(392, 400, 240, 56))
    skin.button(wnd, "btOptions", "[EscapeOptions]", skin.rect(392, 330, 240, 56))
    skin.button(wnd, "btEnd", "[EscapeEnd]", skin.rect(392, 260, 240, 56))
    skin.button(wnd, "btExit", "[EscapeExit]", skin.rect(392, 180, 240, 56))
end
