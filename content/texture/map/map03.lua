-- The map's extended entries over the texture "map03": the point looks (48 x 48 cells on the top
-- row, centred on the point; the last one, smaller, a locked level) and the four frames of the
-- flag over the selected point (32 x 40 cells below, the pole in the middle). The map draws the
-- flag 20 units above the top of the point's cell, less dy: dy 30 plants the pole's foot in the
-- top of the disc. v counts from the bottom of the 512 x 128 texture.
-- Only the program publishes the resource functions; elsewhere the script does nothing.
if not createTextureInfoEx then return end
addTextureInfoExNodes(createTextureInfoEx("map03_start"), "map03", { { dx = 24, dy = 24, u = 0.0, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map03_bronze"), "map03", { { dx = 24, dy = 24, u = 0.09375, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map03_silver"), "map03", { { dx = 24, dy = 24, u = 0.1875, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map03_gold"), "map03", { { dx = 24, dy = 24, u = 0.28125, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map03_starth"), "map03", { { dx = 24, dy = 24, u = 0.375, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map03_bronzeh"), "map03", { { dx = 24, dy = 24, u = 0.46875, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map03_silverh"), "map03", { { dx = 24, dy = 24, u = 0.5625, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map03_goldh"), "map03", { { dx = 24, dy = 24, u = 0.65625, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map03_locked"), "map03", { { dx = 24, dy = 24, u = 0.75, v = 0.625, cu = 0.09375, cv = 0.375, w = 48, h = 48 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("map04_current"), "map03", { { dx = 16, dy = 30, u = 0.0, v = 0.1875, cu = 0.0625, cv = 0.3125, w = 32, h = 40 }, { dx = 16, dy = 30, u = 0.0625, v = 0.1875, cu = 0.0625, cv = 0.3125, w = 32, h = 40 }, { dx = 16, dy = 30, u = 0.125, v = 0.1875, cu = 0.0625, cv = 0.3125, w = 32, h = 40 }, { dx = 16, dy = 30, u = 0.1875, v = 0.1875, cu = 0.0625, cv = 0.3125, w = 32, h = 40 } }, 6)
