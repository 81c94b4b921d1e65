-- The finale's captions: when each shows (steps of 1/30 s) and where (negative: the default,
-- centred along the bottom).
function SetSlideText(comic)
    addSlideText(comic, "ComicFinish1", 10, 130, {x = -1, y = -1})
    addSlideText(comic, "ComicFinish2", 130, 260, {x = -1, y = -1})
    addSlideText(comic, "ComicFinish3", 260, 380, {x = -1, y = -1})
    addSlideText(comic, "ComicFinish4", 380, 540, {x = -1, y = -1})
end
