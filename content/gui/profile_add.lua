-- A new profile beside the others.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, false)
    local r = skin.rect(302, 250, 420, 280)
    skin.panel(wnd, r, "[ProfileAddTitle]")
    skin.label(wnd, "lbName", "[ProfileName]", nil, skin.rect(342, 420, 340, 30))
    skin.edit(wnd, "name", skin.rect(342, 370, 340, 44))
    skin.button(wnd, "ok", "[Ok]", skin.rect(332, 280, 170, 56))
    skin.button(wnd, "cancel", "[Cancel]", skin.rect(522, 280, 170, 56))
end
