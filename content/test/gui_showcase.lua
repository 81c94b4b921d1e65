-- A window that shows every control class of the GUI toolkit with our skin and fonts, for tests
-- and for judging the look. Positions are design units (1024 x 768, origin bottom left).

local ink = { 0.29, 0.23, 0.16 }     -- text on the light panel
local teal = { 0.12, 0.45, 0.43 }
local amber = { 0.85, 0.50, 0.10 }

local function rect(x, y, w, h) return { x = x, y = y, w = w, h = h } end
local function border(x, y) return { x = x, y = y } end

-- Frames take their texture border in texture units: pixels / texture size.
local function skinFrame(ctrl, texture, r, b, uv, texW, texH)
    setCtrlTexture(ctrl, texture, 0)
    setCtrlFrame(ctrl, r, border(b, b), 0)
    setCtrlUVFrame(ctrl, uv, border(b / texW, b / texH), 0)
end

local function label(wnd, name, text, font, r, alignFlags)
    local l = createLabelCtrl(wnd, name)
    setCtrlFont(l, font, 0)
    setCtrlColor(l, ink[1], ink[2], ink[3], 0)
    setCtrlRect(l, r, 0)
    setCtrlAlign(l, alignFlags or (align.Left + align.Middle), 0)
    setCtrlText(l, text, 0)
    return l
end

local function button(wnd, name, text, r)
    local b = createButtonSysCtrl(wnd, name)
    setCtrlTexture(b, "gui_button", 0)
    -- Rows of 40 pixels in a 128-pixel texture; the top row is the normal face.
    setCtrlFrame(b, r, border(14, 14), 0)
    setCtrlUVFrame(b, rect(0, 0.6875, 1, 0.3125), border(14 / 128, 14 / 128), 0)
    setButtonSingleFrame(b, false)
    setCtrlFont(b, "tmpCalibriBold20", 0)
    setCtrlColor(b, 1, 1, 1, 0)
    setCtrlText(b, text, 0)
    return b
end

local function checkBox(wnd, name, text, x, y)
    local c = createCheckBoxSysCtrl(wnd, name)
    setCtrlTexture(c, "gui_checkbox", 0)
    setCtrlUVRect(c, rect(0, 0.5, 0.5, 0.5), 0)
    setCtrlRect(c, rect(x, y, 300, 32), 0)
    setCtrlFont(c, "tmpCalibriRegular18", 0)
    setCtrlColor(c, ink[1], ink[2], ink[3], 0)
    setCtrlText(c, "  " .. text, 0)
    return c
end

function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, false)

    -- A plain control: invisible, it only keeps its place in the window's list.
    createCtrl(wnd, "anchor")

    local panel = createFrameCtrl(wnd, "panel")
    skinFrame(panel, "gui_window", rect(112, 84, 800, 600), 24, rect(0, 0, 1, 1), 128, 128)
    drawFrameCtrlInnerRect(panel, true)

    local plate = createFrameCtrl(wnd, "titlePlate")
    skinFrame(plate, "gui_title", rect(362, 654, 300, 44), 14, rect(0, 0, 1, 1), 128, 32)
    local title = label(wnd, "title", "Control showcase", "tmpCalibriBold25", rect(362, 654, 300, 44),
        align.Center + align.Middle)
    setCtrlColor(title, 1, 1, 1, 0)
    ignoreCtrl(title, true)

    local head = createImageCtrl(wnd, "icon")
    setCtrlTexture(head, "icon_head", 0)
    setCtrlRect(head, rect(140, 566, 80, 80), 0)
    setCtrlUVRect(head, rect(0, 0, 1, 1), 0)

    local intro = createTextBoxSysCtrl(wnd, "intro")
    setCtrlFont(intro, "tmpCalibriRegular18", 0)
    setCtrlColor(intro, ink[1], ink[2], ink[3], 0)
    setCtrlRect(intro, rect(236, 560, 640, 84), 0)
    setCtrlAlign(intro, align.Left + align.Middle, 0)
    -- The resource icons keep their own colours: white switches the ink off around them.
    setCtrlText(intro, "Every control of the toolkit, drawn with the ^2e7d72ffquiet teal^^ skin. "
        .. "A level costs 120^ffffffff½^^ 40^ffffffff¼^^ 300^ffffffff¾^^ and 15^ffffffff‰^^ to clear.", 0)

    -- Left column: edit box, check boxes, slider, progress bar, link.
    label(wnd, "nameLabel", "Player name", "tmpCalibriBold20", rect(150, 520, 320, 30))
    local edit = createEditSysCtrl(wnd, "edName")
    skinFrame(edit, "gui_edit", rect(150, 472, 320, 44), 10, rect(0, 0, 1, 1), 64, 64)
    setCtrlFont(edit, "tmpCalibriRegular18", 0)
    setCtrlColor(edit, ink[1], ink[2], ink[3], 0)
    setEditCtrlMaxLength(edit, 24)
    setCtrlText(edit, "Marsh warden", 0)

    local sound = checkBox(wnd, "cbSound", "Sound effects", 150, 426)
    local windowed = checkBox(wnd, "cbWindowed", "Play in a window", 150, 388)
    showCtrl(sound, true)
    enableCtrl(windowed, true)

    label(wnd, "volumeLabel", "Volume", "tmpCalibriBold20", rect(150, 340, 320, 30))
    local volume = createSliderSysCtrl(wnd, "slVolume")
    setCtrlTexture(volume, "gui_slider", 0)
    -- Track: (0, 0, 96, 16) of the 128 x 128 texture; knob: (0, 32, 32, 32).
    setCtrlFrame(volume, rect(150, 312, 320, 16), border(8, 0), 0)
    setCtrlUVFrame(volume, rect(0, 0.875, 0.75, 0.125), border(8 / 128, 0), 0)
    setCtrlRect(volume, rect(150, 306, 28, 28), 0)
    setCtrlUVRect(volume, rect(0, 0.5, 0.25, 0.25), 0)
    setSliderCtrlMinMax(volume, 0, 100)

    label(wnd, "progressLabel", "Loading", "tmpCalibriBold20", rect(150, 262, 320, 30))
    local trough = createFrameCtrl(wnd, "progressBack")
    skinFrame(trough, "gui_progress", rect(150, 222, 320, 32), 14, rect(0, 0, 1, 0.5), 256, 64)
    local progress = createProgressBarSysCtrl(wnd, "progress")
    setCtrlTexture(progress, "gui_progress", 0)
    setCtrlRect(progress, rect(150, 222, 320, 32), 0)
    setCtrlUVRect(progress, rect(0, 0.5, 1, 0.5), 0)

    local link = createLinkSysCtrl(wnd, "lnkCredits")
    setCtrlFont(link, "tmpCalibriRegular18", 0)
    setCtrlRect(link, rect(150, 172, 320, 30), 0)
    setCtrlAlign(link, align.Left + align.Middle, 0)
    setCtrlColor(link, teal[1], teal[2], teal[3], 0)
    setCtrlColor(link, amber[1], amber[2], amber[3], 1)
    setCtrlText(link, "Show the credits", 0)

    -- Right column: list with a vertical slider, toolbar.
    label(wnd, "listLabel", "Profiles", "tmpCalibriBold20", rect(520, 520, 300, 30))
    local listBack = createFrameCtrl(wnd, "listBack")
    skinFrame(listBack, "gui_edit", rect(520, 300, 300, 214), 10, rect(0, 0, 1, 1), 64, 64)
    local list = createListSysCtrl(wnd, "lstProfiles")
    setCtrlRect(list, rect(528, 308, 284, 198), 0)
    setCtrlTexture(list, "gui_list", 0)
    setCtrlFrame(list, rect(0, 0, 284, 30), border(10, 10), 0)
    setCtrlUVFrame(list, rect(0, 0, 1, 1), border(10 / 64, 10 / 32), 0)
    setCtrlFont(list, "tmpCalibriRegular18", 0)
    setCtrlAlign(list, align.Left + align.Middle, 0)
    setCtrlColor(list, ink[1], ink[2], ink[3], 1)
    setCtrlColor(list, teal[1], teal[2], teal[3], 0)
    setListSysCtrlMultiselect(list, false)

    local scroll = createSliderSysCtrl(wnd, "slScroll")
    setSliderCtrlVertical(scroll, true)
    setCtrlTexture(scroll, "gui_slider", 0)
    -- Track: (64, 32, 16, 96) of the texture; the same knob.
    setCtrlFrame(scroll, rect(838, 300, 16, 214), border(0, 8), 0)
    setCtrlUVFrame(scroll, rect(0.5, 0, 0.125, 0.75), border(0, 8 / 128), 0)
    setCtrlRect(scroll, rect(832, 300, 28, 28), 0)
    setCtrlUVRect(scroll, rect(0, 0.5, 0.25, 0.25), 0)
    setSliderCtrlMinMax(scroll, 0, 10)

    label(wnd, "toolsLabel", "Tools", "tmpCalibriBold20", rect(520, 262, 300, 30))
    local toolsBack = createFrameCtrl(wnd, "toolsBack")
    skinFrame(toolsBack, "gui_edit", rect(520, 200, 300, 56), 10, rect(0, 0, 1, 1), 64, 64)
    local tools = createToolbarSysCtrl(wnd, "tbTools")
    setCtrlRect(tools, rect(528, 208, 284, 40), 0)
    setCtrlRect(tools, rect(0, 0, 40, 40), 8)

    -- Buttons along the bottom; "Help" shows the disabled state.
    local help = button(wnd, "btHelp", "Help", rect(150, 110, 150, 48))
    enableCtrl(help, false)
    button(wnd, "btOk", "OK", rect(520, 110, 170, 48))
    button(wnd, "btCancel", "Cancel", rect(710, 110, 170, 48))
end
