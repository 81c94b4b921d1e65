-- Only the program publishes the resource functions; elsewhere the script does nothing.
if not createTextureInfoEx then return end
addTextureInfoExNodes(createTextureInfoEx("ach_cloud"), "achieve002", { { dx = 512, dy = 64, u = 0.0, v = 0.0, cu = 1.0, cv = 1.0, w = 1024, h = 128 } }, 0)
