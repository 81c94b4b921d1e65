-- The level editor's toolbar over the scene in editor mode: the commands ("first") along the
-- bottom and the palette ("second") above them, clear of the info line at the top. Built the first time a scene enters the mode.
function FillWindow(wnd)
    setWndActive(wnd, true)
    local first = createEditorToolbarCtrl(wnd, "first")
    setCtrlRect(first, skin.rect(0, 0, 1024, 44), 0)
    local second = createEditorToolbarCtrl(wnd, "second")
    setCtrlRect(second, skin.rect(0, 48, 1024, 44), 0)
end
