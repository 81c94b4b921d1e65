-- The head-up display of a running level: the stock along the top left, the production clock
-- and the time bar, the task panel hanging from the top edge (the window function sizes it to
-- the goals), the achievement and bonus pop-ups and the pause button.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, false)
    local bar = createFrameCtrl(wnd, "stock_frame")
    skin.skinFrame(bar, "gui_window", skin.rect(8, 700, 368, 64), 16, skin.rect(0, 0, 1, 1), 128, 128)
    drawFrameCtrlInnerRect(bar, true)
    ignoreCtrl(bar, true)
    -- Each amount follows its resource's icon, the glyph the price hints use too. The icon is
    -- drawn in white, as the hints draw it: the ink would tint the coin and the can brown.
    local stock = { { "wood", "½" }, { "food", "¼" }, { "gold", "¾" }, { "gas", "‰" } }
    for i, s in ipairs(stock) do
        local x = 20 + 88 * (i - 1)
        local icon = skin.label(wnd, s[1] .. "_icon", s[2], "tmpCalibriBold20", skin.rect(x, 712, 28, 40))
        setCtrlColor(icon, 1, 1, 1, 0)
        skin.label(wnd, s[1], "", "tmpCalibriBold20", skin.rect(x + 30, 712, 58, 40))
    end
    -- The production clock: a disc of the time bar's filling over a well of its trough. The
    -- pie maps the disc inscribed in its picture rectangle, so that rectangle lies inside the
    -- filling's straight run (the bar's rounded ends and its trough half would show as shards).
    local well = createFrameCtrl(wnd, "minute_well")
    skin.skinFrame(well, "gui_progress", skin.rect(384, 704, 56, 56), 14, skin.rect(0, 0, 1, 0.5), 256, 64)
    drawFrameCtrlInnerRect(well, true)
    ignoreCtrl(well, true)
    local minute = createSectorCtrl(wnd, "minute")
    setCtrlTexture(minute, "gui_progress", 0)
    setCtrlRect(minute, skin.rect(390, 710, 44, 44), 0)
    setCtrlUVRect(minute, skin.rect(16 / 256, 36 / 64, 224 / 256, 24 / 64), 0)
    ignoreCtrl(minute, true)
    -- The time bar's filling (the top half of its picture) over its trough (the bottom half).
    local trough = createFrameCtrl(wnd, "time_trough")
    skin.skinFrame(trough, "gui_progress", skin.rect(446, 720, 154, 24), 12, skin.rect(0, 0, 1, 0.5), 256, 64)
    drawFrameCtrlInnerRect(trough, true)
    ignoreCtrl(trough, true)
    local time = createProgressBarSysCtrl(wnd, "time")
    setCtrlTexture(time, "gui_progress", 0)
    setCtrlRect(time, skin.rect(446, 720, 154, 24), 0)
    setCtrlUVRect(time, skin.rect(0, 0.5, 1, 0.5), 0)
    ignoreCtrl(time, true)
    -- Wide enough for the longest goal line with its count on one line: the panel grows by one
    -- line per goal. A met goal is struck through in bright green, which reads on a dark ground
    -- only: the panel is the window's picture in the skin's ink, its text in the window's cream.
    local frame = createFrameCtrl(wnd, "task_frame00")
    skin.skinFrame(frame, "gui_window", skin.rect(612, 640, 404, 131), 16, skin.rect(0, 0, 1, 1), 128, 128)
    setCtrlColor(frame, skin.ink[1], skin.ink[2], skin.ink[3], 0)
    drawFrameCtrlInnerRect(frame, true)
    ignoreCtrl(frame, true)
    local task = createTextBoxSysCtrl(wnd, "task")
    setCtrlFont(task, "tmpCalibriRegular18", 0)
    setCtrlColor(task, 0.97, 0.94, 0.88, 0)
    setCtrlRect(task, skin.rect(628, 660, 378, 96), 0)
    setCtrlAlign(task, align.Left + align.Top, 0)
    ignoreCtrl(task, true)
    -- A notification's rectangle is its plate's 440 x 72: the control puts the badge 33 units
    -- in from its left edge, where the plate's socket is, and the text from 64 units in. The
    -- running bonuses sit in a row under the clock and the time bar, beside the task panel.
    for i = 0, 2 do
        local a = createAchieveCtrl(wnd, "achieve" .. i)
        setCtrlRect(a, skin.rect(292, 120 + 90 * i, 440, 72), 0)
        local b = createBonusCtrl(wnd, "bonus" .. i)
        setCtrlRect(b, skin.rect(392 + 70 * i, 632, 64, 64), 0)
    end
    skin.button(wnd, "menu", "[LevelMenu]", skin.rect(904, 8, 112, 48))
end
