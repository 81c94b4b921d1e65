-- Garden trees over the texture "achieve021"; the position is the foot of the trunk.
-- Only the program publishes the resource functions; elsewhere the script does nothing.
if not createTextureInfoEx then return end
addTextureInfoExNodes(createTextureInfoEx("ach_tree05"), "achieve021", { { dx = 65.0, dy = 0, u = 0.123047, v = 0.503906, cu = 0.253906, cv = 0.46875, w = 130, h = 240 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("ach_tree06"), "achieve021", { { dx = 80.0, dy = 0, u = 0.59375, v = 0.503906, cu = 0.3125, cv = 0.214844, w = 160, h = 110 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("ach_tree07"), "achieve021", { { dx = 55.0, dy = 0, u = 0.142578, v = 0.003906, cu = 0.214844, cv = 0.351562, w = 110, h = 180 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("ach_tree08"), "achieve021", { { dx = 70.0, dy = 0, u = 0.613281, v = 0.003906, cu = 0.273438, cv = 0.332031, w = 140, h = 170 } }, 0)
