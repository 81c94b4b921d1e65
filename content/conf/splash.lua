-- The slides before loading: the studio's card, then the game's title card, on a deep teal
-- background. Rectangles are in the splash's 800 x 600 space, origin bottom left.

function FillSplash(splash)
    setSplashBackColor(splash, 0.06, 0.16, 0.17)
    local studio = addSplashNode(splash, 2.5)
    addSplashNodeImage(studio, "splash00", 0, 0, 800, 600)
    local title = addSplashNode(splash, 3)
    addSplashNodeImage(title, "splash01", 0, 0, 800, 600)
end
