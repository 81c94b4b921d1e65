function FillWindow(w)
  local c = createLabelCtrl(w, "first")
  setCtrlText(c, "made before the stop")
  local co = coroutine.wrap(function() while true do end end)
  while true do pcall(co) end
end
