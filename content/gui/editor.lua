-- The level editor's toolbar over the scene in editor mode, along the top, where neither the
-- map's nor the garden's buttons lie: the commands ("first") right of the info line, the
-- palette ("second") below them. Built the first time a scene enters the mode; in the level,
-- whose panel takes the top, the editor moves both to the bottom left.
function FillWindow(wnd)
    setWndActive(wnd, true)
    local first = createEditorToolbarCtrl(wnd, "first")
    setCtrlRect(first, skin.rect(330, 732, 694, 36), 0)
    -- Road mode and the info display are ticked each on its own.
    setListSysCtrlMultiselect(first, true)
    local second = createEditorToolbarCtrl(wnd, "second")
    setCtrlRect(second, skin.rect(0, 694, 1024, 36), 0)
end
