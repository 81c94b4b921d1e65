-- Over the comics: the next page and the way out, small in the top right corner so that the
-- pictures and their captions keep the screen.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, false)
    skin.button(wnd, "skip", "[ComicsSkip]", skin.rect(664, 704, 176, 48))
    skin.button(wnd, "next", "[ComicsNext]", skin.rect(856, 704, 150, 48))
end
