function FillWindow(w)
  a = createTextureInfo("sheet")
  addTextureInfoNode4f(a, "grid", {x = 0, y = 0, w = 1, h = 0.5}, 4, 2)
  while true do end
end
pcall(debug and debug.sethook)
pcall(newproxy, true)
