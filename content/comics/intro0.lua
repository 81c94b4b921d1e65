-- The intro's captions: when each shows (steps of 1/30 s; the last one stays on the final
-- picture, which a click holds) and where (negative: the default,
-- centred along the bottom).
function SetSlideText(comic)
    addSlideText(comic, "ComicIntro1", 10, 140, {x = -1, y = -1})
    addSlideText(comic, "ComicIntro2", 140, 260, {x = -1, y = -1})
    addSlideText(comic, "ComicIntro3", 260, 390, {x = -1, y = -1})
    addSlideText(comic, "ComicIntro4", 390, 470, {x = -1, y = -1})
    addSlideText(comic, "ComicIntro5", 470, 600, {x = -1, y = -1})
end
