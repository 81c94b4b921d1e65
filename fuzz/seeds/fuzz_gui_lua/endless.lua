local b = createButtonSysCtrl(W, "half")
setCtrlText(b, "[Ok]")
while true do end
