-- The level editor's name of the level (it keys the level's rule row): N opens it over the
-- scene, Enter or "ok" renames, Escape leaves the name. A developer's window, in English only.
function FillWindow(wnd)
    setWndActive(wnd, true)
    local r = skin.rect(312, 300, 400, 210)
    skin.panel(wnd, r, "Level name")
    skin.edit(wnd, "name", skin.rect(342, 400, 340, 44))
    skin.button(wnd, "ok", "Ok", skin.rect(427, 320, 170, 56))
end
