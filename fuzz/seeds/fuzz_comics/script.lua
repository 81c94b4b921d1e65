function SetSlideText(c) end
addSlideText(C, "k", 1, 9, {x = -1, y = -1})
addSlideText(OLD, "k", 1, 2, {})
addSlideText(FAKE, "k", 1, 2, {})
addSlideText(nil, "k", 1, 2, {})
addSlideText(C, nil, "a", {}, 5)
