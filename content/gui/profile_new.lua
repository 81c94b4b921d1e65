-- The first start: the player names the first profile.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, true)
    local r = skin.rect(302, 250, 420, 280)
    skin.panel(wnd, r, "[ProfileNewTitle]")
    skin.label(wnd, "lbName", "[ProfileName]", nil, skin.rect(342, 420, 340, 30))
    skin.edit(wnd, "name", skin.rect(342, 370, 340, 44))
    skin.button(wnd, "ok", "[Ok]", skin.rect(427, 280, 170, 56))
end
