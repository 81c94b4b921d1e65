-- Everything the game loads between the splash and the main menu, in the order the loading
-- screen shows it. Fonts come with the locale, after loading. The comics' pictures are not
-- here: nobody sees a comic before the menu, so the comics scene loads them when it first
-- shows one.

loadTextures("{StaticPath}\\texture\\gui\\")
loadTextures("{StaticPath}\\texture\\level\\")
loadTextures("{StaticPath}\\texture\\map\\")
loadTextures("{StaticPath}\\texture\\achieve\\")
loadTextures("{StaticPath}\\texture\\particle\\")

loadSounds("{StaticPath}\\sound\\gui\\")
loadSounds("{StaticPath}\\sound\\game\\")

for i = 0, 3 do
    loadStream("{StaticPath}\\sound\\music\\music" .. i .. ".ogg")
end
