-- The garden's ground, sky and clouds: one entry over each whole texture, the position at the
-- centre.
-- Only the program publishes the resource functions; elsewhere the script does nothing.
if not createTextureInfoEx then return end
addTextureInfoExNodes(createTextureInfoEx("ach_base0"), "achieve000", { { dx = 512, dy = 256, u = 0.0, v = 0.0, cu = 1.0, cv = 1.0, w = 1024, h = 512 } }, 0)
