-- The language choice: each button is named by the locale it switches to.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, false)
    local r = skin.rect(352, 200, 320, 360)
    skin.panel(wnd, r, "[LocaleTitle]")
    -- The window function marks nothing: each locale's own text names it.
    skin.label(wnd, "current", "[LocaleCurrent]", "tmpCalibriRegular18", skin.rect(372, 486, 280, 32),
        align.Center + align.Middle)
    skin.button(wnd, "en", "[LangEnglish]", skin.rect(392, 420, 240, 56))
    skin.button(wnd, "ru", "[LangRussian]", skin.rect(392, 350, 240, 56))
    skin.button(wnd, "btBack", "[Back]", skin.rect(392, 240, 240, 56))
end
