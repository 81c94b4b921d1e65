-- Garden trees over the texture "achieve020"; the position is the foot of the trunk.
-- Only the program publishes the resource functions; elsewhere the script does nothing.
if not createTextureInfoEx then return end
addTextureInfoExNodes(createTextureInfoEx("ach_tree01"), "achieve020", { { dx = 100.0, dy = 0, u = 0.054688, v = 0.503906, cu = 0.390625, cv = 0.488281, w = 200, h = 250 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("ach_tree02"), "achieve020", { { dx = 75.0, dy = 0, u = 0.603516, v = 0.503906, cu = 0.292969, cv = 0.488281, w = 150, h = 250 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("ach_tree03"), "achieve020", { { dx = 90.0, dy = 0, u = 0.074219, v = 0.003906, cu = 0.351562, cv = 0.429688, w = 180, h = 220 } }, 0)
addTextureInfoExNodes(createTextureInfoEx("ach_tree04"), "achieve020", { { dx = 85.0, dy = 0, u = 0.583984, v = 0.003906, cu = 0.332031, cv = 0.390625, w = 170, h = 200 } }, 0)
