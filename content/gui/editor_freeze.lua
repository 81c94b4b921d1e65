-- The level editor's pick locks over the scene in editor mode: a checked box keeps its layer,
-- or its class of objects, from being picked. F or the command "_freeze" opens and closes it.
-- The texts are the developer's, in English only: no player ever sees this window.
local classes = {
    "road", "worker", "barrier", "build", "decor", "item", "base", "node", "avalanche",
    "map point", "helicopter", "heliport", "helicopter item", "person", "background",
    "garden item", "boat", "seaport", "boat item", "boat node", "decor ex", "tunnel",
    "parade walker", "medic", "hospital", "medic item",
}

local function box(wnd, name, text, x, y, w)
    local c = skin.checkBox(wnd, name, text, x, y)
    setCtrlRect(c, skin.rect(x, y, w, 26), 0)
    return c
end

function FillWindow(wnd)
    setWndActive(wnd, true)
    local r = skin.rect(92, 70, 840, 600)
    skin.panel(wnd, r, "Pick locks")
    skin.label(wnd, "lbLayers", "Layers", nil, skin.rect(122, 590, 200, 30))
    for layer = 0, 9 do
        box(wnd, "layer" .. layer, "layer " .. layer, 122, 554 - layer * 34, 200)
    end
    skin.label(wnd, "lbClasses", "Classes", nil, skin.rect(352, 590, 400, 30))
    for bit = 0, #classes - 1 do
        local column = math.floor(bit / 13)
        local row = bit % 13
        box(wnd, "mask" .. bit, classes[bit + 1], 352 + column * 280, 554 - row * 34, 260)
    end
    skin.button(wnd, "close", "Close", skin.rect(432, 90, 160, 50))
end
